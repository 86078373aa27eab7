/*
 * Wraps the media player so that the scene hears when playback starts, is stopped or ends by
 * itself. The state handler set in the constructor remembers whether the current stream has shown
 * a picture and uses that to classify an end nobody asked for. Play and Stop reset the outcome, so
 * it describes only the latest stream.
 */
#include "liveview/NetworkVideoPlayer.h"

#include "platform/runtime/MainThreadQueue.h"

namespace orvane {

NetworkVideoPlayer::NetworkVideoPlayer(MainThreadQueue& queue, std::shared_ptr<MediaAudioSink> audio,
                                       MediaTimeouts timeouts)
    : _audio(std::move(audio)), _player(queue, _audio.get(), timeouts) {
    // The worker's reports only: Play and Stop set the outcome themselves.
    _player.onStateChanged = [this](MediaPlayerState state) {
        if (state == MediaPlayerState::Playing)
            _showedPicture = true;
        else if (state == MediaPlayerState::Stopped &&
                 _player.SourcePath().find("://") != std::string::npos) {
            // An earlier picture outranks a refused login: Playing then Stopped gives BrokeOff,
            // Stopped alone gives LoginRefused or NeverOpened.
            _lastEnd = _showedPicture           ? StreamEnd::BrokeOff
                       : _player.LoginRefused() ? StreamEnd::LoginRefused
                                                : StreamEnd::NeverOpened;
            onEnd.Invoke(_lastEnd);
        }
    };
}

std::string StreamEndText(const std::string& headset, StreamEnd end) {
    switch (end) {
    case StreamEnd::None:
        return "";
    case StreamEnd::NeverOpened:
        return headset + " does not answer";
    case StreamEnd::LoginRefused:
        return headset + " refused the device-portal login";
    case StreamEnd::BrokeOff:
        break;
    }
    return headset + "'s stream broke off";
}

void NetworkVideoPlayer::Play() {
    ++_playCount;
    _showedPicture = false;
    _lastEnd = StreamEnd::None;
    const std::string recording = recordingFile ? recordingFile() : std::string();
    _player.SetRecordTo(recording);
    _player.Play();
    onPlay.Invoke(recording);
}

void NetworkVideoPlayer::Stop(ClearPicture clear) {
    // Read before the player stops, so that a Stop on an idle player fires no onStop, yet still
    // passes `clear` on.
    const bool wasOn = _player.State() != MediaPlayerState::Stopped;
    _lastEnd = StreamEnd::None;
    _player.Stop(clear);
    if (wasOn)
        onStop.Invoke();
}

} // namespace orvane
