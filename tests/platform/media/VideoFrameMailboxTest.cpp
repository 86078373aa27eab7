#include "platform/media/VideoFrameMailbox.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

std::shared_ptr<VideoFrame> Frame(int width) {
    auto frame = std::make_shared<VideoFrame>();
    frame->width = width;
    return frame;
}

TEST(VideoFrameMailboxTest, KeepsOnlyTheNewestPictureOfTheCurrentSession) {
    VideoFrameMailbox mailbox;
    EXPECT_EQ(mailbox.Latest().frame, nullptr);
    mailbox.Open(1);
    mailbox.Post(1, Frame(10));
    auto replaced = mailbox.Post(1, Frame(20));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->width, 10); // handed back for reuse, never queued
    VideoFrameMailbox::Picture shown = mailbox.Latest();
    ASSERT_NE(shown.frame, nullptr);
    EXPECT_EQ(shown.frame->width, 20);

    // A session that was switched away from cannot bring its pictures back.
    mailbox.Close(ClearPicture::No);
    mailbox.Open(2);
    auto refused = mailbox.Post(1, Frame(30));
    EXPECT_EQ(refused->width, 30);
    EXPECT_EQ(mailbox.Latest().frame->width, 20);
    EXPECT_EQ(mailbox.Latest().sequence, shown.sequence);

    mailbox.Close(ClearPicture::Yes);
    VideoFrameMailbox::Picture cleared = mailbox.Latest();
    EXPECT_EQ(cleared.frame, nullptr);
    EXPECT_NE(cleared.sequence, shown.sequence); // the renderer sees the change and blanks
    mailbox.Post(2, Frame(40));
    EXPECT_EQ(mailbox.Latest().frame, nullptr); // closed until the next Open
}

} // namespace
} // namespace orvane
