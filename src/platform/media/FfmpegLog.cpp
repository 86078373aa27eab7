#include "platform/media/FfmpegLog.h"

#include "platform/device/Log.h"
#include "platform/media/UrlUserInfo.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <string>

namespace orvane {
namespace {

std::optional<log::Level> OurLevel(int ffmpegLevel) {
    if (ffmpegLevel <= AV_LOG_ERROR)
        return log::Level::Warning;
    if (ffmpegLevel <= AV_LOG_WARNING)
        return log::Level::Debug;
    if (ffmpegLevel <= AV_LOG_VERBOSE)
        return log::Level::Verbose;
    return std::nullopt;
}

void Callback(void* object, int ffmpegLevel, const char* format, va_list arguments) {
    std::optional<log::Level> level = OurLevel(ffmpegLevel);
    if (!level || !log::Enabled(*level))
        return;
    // FFmpeg may print one line in several calls; each thread collects its pieces up to the newline.
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(object, ffmpegLevel, format, arguments, piece, sizeof piece, &printPrefix);
    pending += piece;
    constexpr size_t kLongestLine = 4096; // a line that never ends is written in parts
    if (pending.size() < kLongestLine && (pending.empty() || pending.back() != '\n'))
        return;
    if (pending.back() == '\n')
        pending.pop_back();
    log::Write(*level, "ffmpeg: " + StripUrlUserInfo(pending));
    pending.clear();
}

} // namespace

void FfmpegLog::Install() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        av_log_set_level(AV_LOG_VERBOSE);
        av_log_set_callback(Callback);
    });
}

} // namespace orvane
