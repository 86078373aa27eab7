#include "platform/media/UrlUserInfo.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(UrlUserInfoTest, StripsTheUserInformationOfEveryUrl) {
    struct Case {
        const char* text;
        const char* stripped;
    };
    for (Case c : {
             Case{"http://admin:pw@10.0.0.5/api/x.mp4?holo=true", "http://***@10.0.0.5/api/x.mp4?holo=true"},
             Case{"Opening 'http://u:p@h:80/a' for reading", "Opening 'http://***@h:80/a' for reading"},
             Case{"a http://u:p@h/ b https://v:q@k/", "a http://***@h/ b https://***@k/"},
             // Device-portal addresses are built unescaped: a password may hold "@" and "/".
             Case{"http://u:p@ss/w@rd@host/api", "http://***@host/api"},
             Case{"http://host/api?next=a@b", "http://host/api?next=a@b"},
             Case{"http://:@host/", "http://***@host/"},
             Case{"no url here", "no url here"},
             Case{"://@", "://***@"},
             Case{"", ""},
         }) {
        EXPECT_EQ(StripUrlUserInfo(c.text), c.stripped) << c.text;
    }
}

TEST(UrlUserInfoTest, FindsThePassword) {
    EXPECT_EQ(UrlPassword("http://admin:s3cret@10.0.0.5/api"), "s3cret");
    EXPECT_EQ(UrlPassword("http://admin:p@ss@10.0.0.5/api"), "p@ss");
    EXPECT_EQ(UrlPassword("http://admin@10.0.0.5/api"), "");
    EXPECT_EQ(UrlPassword("/home/op/TestVideos/testvid5.flv"), "");
}

} // namespace
} // namespace orvane
