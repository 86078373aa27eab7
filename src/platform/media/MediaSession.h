#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One playback of one source on its own thread: opens it, demuxes, decodes, posts pictures to the
// mailbox and sound to the audio output (both tagged with the session's id), and reports how it
// goes. Owned by NetworkMediaPlayer; one session per Play. The FFmpeg-backed implementation lives
// in a module loaded on the first Play (see MediaModule); this header knows nothing of FFmpeg.
//
// Only MP4 streams over http:// or https:// and MP4 or FLV files are played; no redirect is
// followed. Pictures larger than `largestPicture` (the settings media.maxPictureWidth and
// media.maxPictureHeight), in the header or later, fail the session before anything is sized for
// them.
//
// A network source is treated as live: opened with minimal probing and no input buffering, its
// pictures shown at their own pace from the first one on (a fragment that brings many frames at
// once is spread over its length; the player catches up with the live edge in one jump when it
// falls well behind, see FramePacer), a read that brings nothing for the stall timeout (or an open
// that takes longer than the open timeout) ends it as failed, and so does the end of the stream.
// A local file plays at the pace of its timestamps, to its end.
//
// Abort() may be called from any thread and returns at once; the thread notices within FFmpeg's
// interrupt polling (about 0.1 s) even when blocked in a network read, and then reports nothing
// more. The destructor aborts and joins.
namespace orvane {

class VideoFrameMailbox;
class MediaAudioOutput;

struct MediaTimeouts {
    std::chrono::milliseconds open{5000};
    std::chrono::milliseconds stall{3000};
};

// In pixels.
struct PictureSize {
    int width = 0;
    int height = 0;

    bool FitsIn(PictureSize largest) const { return width <= largest.width && height <= largest.height; }
};

enum class MediaSessionReport {
    FirstPicture, // the first picture (or, without video, the first sound) is out
    Ended,        // a file played to its end
    Failed,       // could not open, broke off or stalled; the error line is already written
    LoginRefused  // the portal refused the login (HTTP 401); the error line is already written
};

class MediaSession {
public:
    struct Outputs {
        VideoFrameMailbox& pictures;
        MediaAudioOutput& audio;
        std::function<void(MediaSessionReport)> report; // called on the session's threads
        // A copy of the stream's packets, not decoded again, goes to this fragmented MP4 (see
        // StreamRecorder); empty: none. A file that cannot be made costs a warning, not the play.
        std::string recordTo;
    };

    virtual ~MediaSession() = default;

    virtual void Abort() = 0;
    virtual bool Finished() const = 0;
};

// Starts sessions; the module's entry point hands out one that lives as long as the process.
class MediaSessionFactory {
public:
    virtual std::unique_ptr<MediaSession> Start(std::uint64_t id, std::string source, MediaTimeouts timeouts,
                                                PictureSize largestPicture,
                                                MediaSession::Outputs outputs) = 0;

protected:
    ~MediaSessionFactory() = default;
};

} // namespace orvane
