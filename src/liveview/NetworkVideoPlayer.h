#pragma once

#include "liveview/VideoPlayer.h"
#include "platform/media/MediaAudioSink.h"
#include "platform/media/NetworkMediaPlayer.h"
#include "platform/ui/UiEvent.h"

#include <cstdint>
#include <memory>

namespace orvane {

class MainThreadQueue;

// How the last stream ended by itself: it never showed a picture (the headset did not answer), its
// portal refused the login, or it broke off after it had shown one. None while one plays, after Play and
// Stop, and after a local file played to its end.
enum class StreamEnd { None, NeverOpened, LoginRefused, BrokeOff };

// What the operator is told of a stream of `headset` that ended so: "Bay 1 does not answer", "Bay 1
// refused the device-portal login", "Bay 1's stream broke off"; empty for None.
std::string StreamEndText(const std::string& headset, StreamEnd end);

// The scene's media player: a NetworkMediaPlayer whose worker reports reach the scene through the
// MainThreadQueue, with its sound in `audio` (none: silent). The renderer reads `Pictures()`; the
// view shows a spinner while `State()` is Opening. Destroying the component stops playback.
//
// Main thread, except Pictures() (any thread). The queue must outlive the component.
//
//   auto& player = object.AddComponent<NetworkVideoPlayer>(queue,
//   std::make_shared<MediaAudioStream>(output)); object.SetTag(VideoPlayer::kTag);
class NetworkVideoPlayer final : public VideoPlayer {
public:
    explicit NetworkVideoPlayer(MainThreadQueue& queue, std::shared_ptr<MediaAudioSink> audio = nullptr,
                                MediaTimeouts timeouts = {});

    void SetSourcePath(std::string path) override { _player.SetSourcePath(std::move(path)); }
    const std::string& SourcePath() const override { return _player.SourcePath(); }
    void Play() override;
    void Stop(ClearPicture clear) override;
    bool IsPlaying() const override { return _player.IsPlaying(); }
    void Mute(bool muted) override { _player.Mute(muted); }
    bool IsMuted() const override { return _player.IsMuted(); }

    // From the next Play on, no picture larger than `largest` (see NetworkMediaPlayer).
    void LimitPictures(PictureSize largest) { _player.LimitPictures(largest); }
    MediaPlayerState State() const { return _player.State(); }
    StreamEnd LastEnd() const { return _lastEnd; }
    // How many times Play was called: tells a new play from the last, however fast it ended.
    std::uint64_t playCount() const { return _playCount; }

    // Asked at each Play for the MP4 file its stream is also copied to; none, or empty: no copy.
    std::function<std::string()> recordingFile;
    // A Play began (with the recording's file, or empty); a Stop ended one that was opening or
    // playing; a stream ended by itself (never opened, login refused, broke off).
    UiEvent<const std::string&> onPlay;
    UiEvent<> onStop;
    UiEvent<StreamEnd> onEnd;
    const VideoFrameMailbox& Pictures() const { return _player.Pictures(); }

    void OnDestroy() override { _player.Stop(ClearPicture::Yes); }

private:
    std::shared_ptr<MediaAudioSink> _audio; // outlives the player, which pushes into it
    NetworkMediaPlayer _player;
    bool _showedPicture = false; // by the stream now playing
    StreamEnd _lastEnd = StreamEnd::None;
    std::uint64_t _playCount = 0;
};

} // namespace orvane
