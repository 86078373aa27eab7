#include "PlaySource.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(PlaySourceTest, AddsThePortalLoginOnlyWhereNoneIsGiven) {
    const DevicePortalCredentials login{"admin", "p@ss:w/rd"};
    struct Case {
        const char* source;
        const char* opened;
    };
    for (Case c : {
             Case{"http://10.0.0.5/api/holographic/stream/live_med.mp4?holo=true",
                  "http://admin:p%40ss%3Aw%2Frd@10.0.0.5/api/holographic/stream/live_med.mp4?holo=true"},
             Case{"https://10.0.0.5:8443", "https://admin:p%40ss%3Aw%2Frd@10.0.0.5:8443"},
             Case{"http://other:secret@10.0.0.5/x", "http://other:secret@10.0.0.5/x"},
             // An '@' after the host belongs to the path or query, not to a login.
             Case{"http://10.0.0.5/a@b?c=d@e", "http://admin:p%40ss%3Aw%2Frd@10.0.0.5/a@b?c=d@e"},
             Case{"assets/TestVideos/testvid1.flv", "assets/TestVideos/testvid1.flv"},
             Case{"rtsp://10.0.0.5/live", "rtsp://10.0.0.5/live"},
         }) {
        EXPECT_EQ(PlaySource::WithPortalCredentials(c.source, login), c.opened) << c.source;
    }
}

TEST(PlaySourceTest, LeavesTheAddressAloneWithoutBothSettings) {
    EXPECT_EQ(PlaySource::WithPortalCredentials("http://10.0.0.5/x", {"admin", std::nullopt}),
              "http://10.0.0.5/x");
    EXPECT_EQ(PlaySource::WithPortalCredentials("http://10.0.0.5/x", {}), "http://10.0.0.5/x");
    EXPECT_EQ(PlaySource::WithPortalCredentials("http://10.0.0.5/x", {"", ""}), "http://:@10.0.0.5/x");
}

} // namespace
} // namespace orvane
