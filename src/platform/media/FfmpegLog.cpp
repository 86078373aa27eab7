#include "platform/media/FfmpegLog.h"

#include "platform/device/Log.h"
#include "platform/device/LogRateLimit.h"
#include "platform/media/UrlUserInfo.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace orvane {
namespace {

// This thread's session's abort flag, while a QuietAfterAbort lives.
thread_local const std::atomic<bool>* quietAfter = nullptr;

std::optional<log::Level> OurLevel(int ffmpegLevel) {
    if (ffmpegLevel <= AV_LOG_ERROR)
        return log::Level::Warning;
    if (ffmpegLevel <= AV_LOG_WARNING)
        return log::Level::Debug;
    if (ffmpegLevel <= AV_LOG_VERBOSE)
        return log::Level::Verbose;
    return std::nullopt;
}

// One limiter per kind of line. The kinds are FFmpeg's format strings, a bounded set.
class KindLimiters {
public:
    // Makes the log's sinks first, so they outlive the limiters, which may write a summary when
    // they are destroyed at exit.
    KindLimiters() { log::Redact({}); }

    log::LogRateLimit& Of(std::string_view kind) {
        std::lock_guard lock(_mutex);
        auto found = _limiters.find(kind);
        if (found == _limiters.end()) {
            std::string_view shown = kind.substr(0, kind.find_last_not_of('\n') + 1);
            found = _limiters
                        .emplace(std::string(kind), std::make_unique<log::LogRateLimit>(
                                                        fmt::format("ffmpeg lines like \"{}\"", shown)))
                        .first;
        }
        return *found->second;
    }

private:
    std::mutex _mutex;
    std::map<std::string, std::unique_ptr<log::LogRateLimit>, std::less<>> _limiters;
};

KindLimiters& Limiters() {
    static KindLimiters limiters;
    return limiters;
}

void Callback(void* object, int ffmpegLevel, const char* format, va_list arguments) {
    std::optional<log::Level> level = OurLevel(ffmpegLevel);
    if (!level || !log::Enabled(*level))
        return;
    // FFmpeg may print one line in several calls; each thread collects its pieces up to the newline.
    // The format of the first piece names the line's kind.
    thread_local std::string pending;
    thread_local std::string kind;
    thread_local int printPrefix = 1;
    if (quietAfter && quietAfter->load()) {
        pending.clear();
        printPrefix = 1;
        return;
    }
    if (pending.empty())
        kind = format;
    char piece[1024];
    av_log_format_line2(object, ffmpegLevel, format, arguments, piece, sizeof piece, &printPrefix);
    pending += piece;
    constexpr size_t kLongestLine = 4096; // a line that never ends is written in parts
    if (pending.size() < kLongestLine && (pending.empty() || pending.back() != '\n'))
        return;
    if (pending.back() == '\n')
        pending.pop_back();
    Limiters().Of(kind).Write(*level, "ffmpeg: {}", StripUrlUserInfo(pending));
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

FfmpegLog::QuietAfterAbort::QuietAfterAbort(const std::atomic<bool>& aborted) {
    quietAfter = &aborted;
}

FfmpegLog::QuietAfterAbort::~QuietAfterAbort() {
    quietAfter = nullptr;
}

} // namespace orvane
