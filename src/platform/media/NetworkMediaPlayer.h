#pragma once

#include "platform/media/ClearPicture.h"
#include "platform/media/MediaAudioOutput.h"
#include "platform/media/MediaSession.h"
#include "platform/media/VideoFrameMailbox.h"
#include "platform/runtime/MainThreadBinding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Plays a file path or a network address (an endless HTTP fragmented MP4 of a headset, a local
// FLV): FFmpeg demuxes and decodes on a worker thread, the newest picture waits in `Pictures()`
// for the renderer, the sound goes to the MediaAudioSink given at construction (none: silent).
// FFmpeg lives in a module loaded on the first Play (MediaModule); if it cannot be loaded, Play
// fails like a source that cannot be opened (Stopped, one error line) and the next Play tries again.
//
// Main thread only, except `Pictures()`, which the renderer may read from any thread.
//
// "Playing" is the player's own state, changed only on the main thread: `Play` makes it true at
// once (while the source is still opening), `Stop` makes it false at once. It also turns false when
// the worker reports, through the MainThreadQueue given at construction, that a file played to its end or
// that a stream could not be opened, broke off or stalled (an error line is written; it never
// holds the address's user name or password). So two calls in a row always see the same answer,
// and a Stop followed by a Play switches streams without waiting for the old one to close.
//
// Stop returns at once, even while the worker is blocked in a network read: the old session is
// told to abort and is joined later (at the next Play or Stop, or in the destructor).
//
// Each Play reads the largest picture size to play from the settings (media.maxPictureWidth,
// media.maxPictureHeight), or the smaller LimitPictures size; a stream of larger pictures fails
// like a broken one.
//
//   NetworkMediaPlayer player(queue, &mixer);
//   player.onStateChanged = [](MediaPlayerState state) { spinner.SetActive(state ==
//   MediaPlayerState::Opening); }; player.SetSourcePath(SideLoadController::GetPlaybackPath());
//   player.Play();
//   ...
//   player.Stop(ClearPicture::Yes);
namespace orvane {

enum class MediaPlayerState {
    Stopped,
    Opening, // Play was called; no picture yet (IsPlaying is already true)
    Playing  // the first picture (or, without video, the first sound) is out
};

class NetworkMediaPlayer {
public:
    // The worker's reports reach the player through `queue`, which must outlive it.
    explicit NetworkMediaPlayer(MainThreadQueue& queue, MediaAudioSink* audio = nullptr,
                                MediaTimeouts timeouts = {});
    ~NetworkMediaPlayer();
    NetworkMediaPlayer(const NetworkMediaPlayer&) = delete;
    NetworkMediaPlayer& operator=(const NetworkMediaPlayer&) = delete;

    // Stored for the next Play; changes nothing that plays now.
    void SetSourcePath(std::string path);
    // The MP4 file the next Play also copies its stream to (empty: none).
    void SetRecordTo(std::string file) { _recordTo = std::move(file); }
    const std::string& SourcePath() const { return _sourcePath; }

    // Opens the stored source and plays it, stopping (without clearing) what played before.
    // An empty source fails at once with an error line.
    void Play();
    void Stop(ClearPicture clear);
    bool IsPlaying() const { return _shared->state != MediaPlayerState::Stopped; }
    MediaPlayerState State() const { return _shared->state; }
    // Whether the last playback ended because the portal refused the login; false from each Play.
    bool LoginRefused() const { return _loginRefused; }

    // From the next Play on, no picture larger than `largest` either (a small view's stream).
    void LimitPictures(PictureSize largest) { _pictureLimit = largest; }

    // Kept across Stop and Play.
    void Mute(bool muted);
    bool IsMuted() const;

    const VideoFrameMailbox& Pictures() const { return _shared->pictures; }

    // Called on the main thread when the worker changes the state (first picture, end, failure);
    // not for the changes Play and Stop make themselves.
    std::function<void(MediaPlayerState)> onStateChanged;

private:
    // What the sessions' threads reach; outlives the player until the last session is joined.
    struct Shared {
        explicit Shared(MediaAudioSink* sink) : audio(sink) {}
        VideoFrameMailbox pictures;
        MediaAudioOutput audio;
        MediaPlayerState state = MediaPlayerState::Stopped; // main thread
    };

    void EndSession(ClearPicture clear);
    void OnReport(MediaSessionReport report);
    void JoinFinishedSessions();

    MainThreadQueue& _queue;
    // The current session's way back to the main thread: dropped when it ends, so its late reports
    // are skipped.
    std::unique_ptr<MainThreadBinding<NetworkMediaPlayer>> _reports;
    MediaTimeouts _timeouts;
    std::shared_ptr<Shared> _shared;
    std::string _sourcePath;
    std::string _recordTo;
    std::uint64_t _lastSession = 0;
    bool _loginRefused = false;
    std::optional<PictureSize> _pictureLimit;
    std::unique_ptr<MediaSession> _current;
    std::vector<std::unique_ptr<MediaSession>> _retiring; // aborted, still winding down
};

} // namespace orvane
