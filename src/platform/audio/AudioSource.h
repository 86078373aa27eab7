#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/runtime/Component.h"

#include <memory>

namespace orvane {

class AudioOutput;
class ClipPlayer;

// The audio player of a scene object: plays `clip` through the shared AudioOutput's mixer, once or
// looping, at `volume`, silenced while `mute`. Changes to loop, volume and mute apply on the next
// frame (or the next Play). Playback stops when the component is disabled or destroyed; a
// one-shot clip stops by itself at its end, which isPlaying then reports.
//
// Main thread only; the samples are rendered on the audio thread.
//
//   auto& source = object.AddComponent<AudioSource>();
//   source.clip = Microphone::Start("", Looping::Yes, 100, 44100);
//   source.loop = true;
//   source.Play();
class AudioSource final : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;
    bool mute = false;

    AudioSource() = default;
    // A copy takes the settings, not the playback.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Plays the clip from its start (restarting it if already playing). Without a clip: a
    // warning, nothing plays.
    void Play();
    void Stop();
    bool isPlaying() const;

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ApplySettings();
    void Leave();

    std::shared_ptr<AudioOutput> _output;
    std::shared_ptr<ClipPlayer> _player;
};

} // namespace orvane
