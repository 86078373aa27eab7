// The entry point of the orvane_media_ffmpeg module, which MediaModule loads on the first Play.

#include "platform/media/FfmpegLog.h"
#include "platform/media/FfmpegMediaSession.h"
#include "platform/media/MediaModule.h"

namespace orvane {
namespace {

class FfmpegSessionFactory final : public MediaSessionFactory {
public:
    std::unique_ptr<MediaSession> Start(std::uint64_t id, std::string source, MediaTimeouts timeouts,
                                        PictureSize largestPicture, MediaSession::Outputs outputs) override {
        return std::make_unique<FfmpegMediaSession>(id, std::move(source), timeouts, largestPicture,
                                                    std::move(outputs));
    }
};

} // namespace
} // namespace orvane

extern "C" orvane::MediaSessionFactory* orvane_media_ffmpeg_factory() {
    // FFmpeg's own log goes through ours (redacted) before FFmpeg is used at all.
    orvane::FfmpegLog::Install();
    static orvane::FfmpegSessionFactory factory;
    return &factory;
}
