#include "liveview/NetworkVideoPlayer.h"

#include "platform/runtime/MainThreadQueue.h"

namespace orvane {

NetworkVideoPlayer::NetworkVideoPlayer(MainThreadQueue& queue, std::shared_ptr<MediaAudioSink> audio,
                                       MediaTimeouts timeouts)
    : _audio(std::move(audio)),
      _player(queue, _audio.get(), timeouts) {
    // The worker's reports only: Play and Stop set the outcome themselves.
    _player.onStateChanged = [this](MediaPlayerState state) {
        if (state == MediaPlayerState::Playing)
            _showedPicture = true;
        else if (state == MediaPlayerState::Stopped && _player.SourcePath().find("://") != std::string::npos)
            _lastEnd = _showedPicture           ? StreamEnd::BrokeOff
                       : _player.LoginRefused() ? StreamEnd::LoginRefused
                                                : StreamEnd::NeverOpened;
    };
}

void NetworkVideoPlayer::Play() {
    ++_playCount;
    _showedPicture = false;
    _lastEnd = StreamEnd::None;
    _player.Play();
}

void NetworkVideoPlayer::Stop(ClearPicture clear) {
    _lastEnd = StreamEnd::None;
    _player.Stop(clear);
}

} // namespace orvane
