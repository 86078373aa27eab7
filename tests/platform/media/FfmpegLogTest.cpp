#include "platform/media/FfmpegLog.h"

#include "platform/device/Log.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

namespace orvane {
namespace {

TEST(FfmpegLogTest, LinesArriveWholeWithoutUserInformation) {
    FfmpegLog::Install();
    log::Capture capture;
    av_log(nullptr, AV_LOG_ERROR, "Opening 'http://admin:Hidden-Pass-1@10.0.0.5/api/live.mp4' ");
    av_log(nullptr, AV_LOG_ERROR, "failed: %d\n", 401);
    av_log(nullptr, AV_LOG_WARNING, "a warning\n");
    av_log(nullptr, AV_LOG_DEBUG, "debug chatter\n");

    std::vector<std::string> warnings = capture.Lines(log::Level::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "ffmpeg: Opening 'http://***@10.0.0.5/api/live.mp4' failed: 401");
    EXPECT_TRUE(capture.Contains(log::Level::Debug, "ffmpeg: a warning"));
    EXPECT_FALSE(capture.Contains(log::Level::Debug, "chatter"));
    EXPECT_FALSE(capture.Contains(log::Level::Verbose, "chatter"));
}

} // namespace
} // namespace orvane
