/*
 * Plays a source as a chain of numbered sessions, at most one of them current. Play retires the
 * old session, opens the shared mailbox and audio output under a new id and starts a session that
 * feeds them; its reports return through a MainThreadBinding to OnReport, which sets the state.
 * Stop, Play, the destructor and the reports that end playback go through EndSession, which only
 * aborts; the join comes later, when the session leaves the retiring list.
 */
#include "platform/media/NetworkMediaPlayer.h"

#include "platform/device/Log.h"
#include "platform/device/Settings.h"
#include "platform/media/MediaModule.h"
#include "platform/media/UrlUserInfo.h"

#include <algorithm>

namespace orvane {

NetworkMediaPlayer::NetworkMediaPlayer(MainThreadQueue& queue, MediaAudioSink* audio, MediaTimeouts timeouts)
    : _queue(queue), _timeouts(timeouts), _shared(std::make_shared<Shared>(audio)) {}

NetworkMediaPlayer::~NetworkMediaPlayer() {
    EndSession(ClearPicture::Yes);
    _retiring.clear(); // joins
}

void NetworkMediaPlayer::SetSourcePath(std::string path) {
    _sourcePath = std::move(path);
}

void NetworkMediaPlayer::Play() {
    _loginRefused = false;
    EndSession(ClearPicture::No);
    JoinFinishedSessions();
    if (_sourcePath.empty()) {
        log::Error("NetworkMediaPlayer: no source to play");
        return;
    }
    // FFmpeg is loaded with the first video, not at start-up.
    std::string loadError;
    MediaSessionFactory* sessions = MediaModule::Factory(loadError);
    if (!sessions) {
        log::Error("NetworkMediaPlayer: {}", loadError);
        return;
    }
    // A password typed into an address by hand is not a registered setting: register it too.
    log::AddSecret(UrlPassword(_sourcePath));

    // The id goes up with each session, because an aborted one may still be posting to the same
    // mailbox and audio output. The first session gets 1.
    std::uint64_t id = ++_lastSession;
    _shared->state = MediaPlayerState::Opening;
    _shared->pictures.Open(id);
    _shared->audio.Open(id);
    _reports = std::make_unique<MainThreadBinding<NetworkMediaPlayer>>(_queue, *this);
    MediaSession::Outputs outputs{_shared->pictures, _shared->audio,
                                  _reports->Bind<MediaSessionReport>(&NetworkMediaPlayer::OnReport),
                                  _recordTo};
    const Settings& settings = Settings::Current();
    PictureSize largestPicture{static_cast<int>(settings.GetInt("media.maxPictureWidth")),
                               static_cast<int>(settings.GetInt("media.maxPictureHeight"))};
    // Each side is capped separately: settings of 1920 × 1080 with a limit of 1280 × 1440 give
    // 1280 × 1080.
    if (_pictureLimit) {
        largestPicture.width = std::min(largestPicture.width, _pictureLimit->width);
        largestPicture.height = std::min(largestPicture.height, _pictureLimit->height);
    }
    _current = sessions->Start(id, _sourcePath, _timeouts, largestPicture, std::move(outputs));
}

void NetworkMediaPlayer::Stop(ClearPicture clear) {
    EndSession(clear);
    JoinFinishedSessions();
}

void NetworkMediaPlayer::Mute(bool muted) {
    _shared->audio.SetMuted(muted);
}

bool NetworkMediaPlayer::IsMuted() const {
    return _shared->audio.Muted();
}

void NetworkMediaPlayer::EndSession(ClearPicture clear) {
    _reports.reset(); // the ended session's reports still on their way are skipped
    _shared->state = MediaPlayerState::Stopped;
    _shared->pictures.Close(clear);
    _shared->audio.Close();
    if (_current) {
        _current->Abort();
        // Destroying the session here would join its thread and could block the main thread, so it
        // is parked until JoinFinishedSessions finds it finished.
        _retiring.push_back(std::move(_current));
    }
}

void NetworkMediaPlayer::OnReport(MediaSessionReport report) {
    MediaPlayerState next = MediaPlayerState::Stopped;
    switch (report) {
    case MediaSessionReport::FirstPicture:
        next = MediaPlayerState::Playing;
        break;
    case MediaSessionReport::Ended:
        // The last picture of a file stays, as in any player; a broken stream's does not, so a
        // frozen picture is never taken for a live one.
        EndSession(ClearPicture::No);
        break;
    case MediaSessionReport::LoginRefused:
        // Set before the callback below, so a listener told of Stopped can already ask
        // LoginRefused.
        _loginRefused = true;
        [[fallthrough]];
    case MediaSessionReport::Failed:
        EndSession(ClearPicture::Yes);
        break;
    }
    // Stored before the callback, which may itself call Play or Stop: a later store would
    // overwrite the state they set.
    _shared->state = next;
    if (onStateChanged)
        onStateChanged(next);
}

void NetworkMediaPlayer::JoinFinishedSessions() {
    // Erasing destroys the session and so joins its thread; taking only finished ones keeps that
    // wait short.
    std::erase_if(_retiring,
                  [](const std::unique_ptr<MediaSession>& session) { return session->Finished(); });
}

} // namespace orvane
