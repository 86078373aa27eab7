/*
 * Drives a ClipPlayer in the shared output's mixer from a component's public settings. The first
 * Play creates the player and adds it; Stop keeps it there for reuse, and Leave takes it out.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/ClipPlayer.h"
#include "platform/device/Log.h"
#include "platform/runtime/GameObject.h"

namespace orvane {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip(other.clip), loop(other.loop), volume(other.volume), mute(other.mute) {}

AudioSource::~AudioSource() {
    Leave();
}

void AudioSource::Play() {
    if (!clip) {
        log::Warning("AudioSource on {}: Play without a clip", gameObject().name());
        return;
    }
    if (!_player) {
        // Holding this output lets Leave remove the player from the mixer it joined, even if the
        // shared output has been replaced.
        _output = AudioOutput::Shared();
        _player = std::make_shared<ClipPlayer>();
        _output->mixer().Add(_player);
    }
    // Applied first so that playback does not begin with old volume or mute values.
    ApplySettings();
    _player->Play(clip, loop ? Looping::Yes : Looping::No);
}

void AudioSource::Stop() {
    if (_player)
        _player->Stop();
}

bool AudioSource::isPlaying() const {
    return _player && _player->IsPlaying();
}

void AudioSource::Update() {
    if (_player)
        ApplySettings();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Leave();
}

void AudioSource::ApplySettings() {
    _player->SetLoop(loop ? Looping::Yes : Looping::No);
    _player->SetVolume(volume);
    _player->SetMute(mute ? Mute::Yes : Mute::No);
}

// Runs from both OnDestroy and the destructor; the empty player makes the second call do nothing.
void AudioSource::Leave() {
    if (!_player)
        return;
    _output->mixer().Remove(_player.get());
    _player.reset();
    _output.reset();
}

} // namespace orvane
