#pragma once

#include "platform/audio/MixerSource.h"
#include "platform/runtime/Component.h"

namespace orvane {

// The gate of the local microphone's transmission: while every live trigger of the scene is muted
// (or there is none), nothing of the microphone is sent; while one is live and not muted, the
// scene's VoiceChat, when on, sends what it captures. A trigger starts muted, so nothing leaves
// the device before the talk control is held. Changing the flag, or switching the trigger on or
// off, takes effect at once (the chat is told).
//
// Main thread only.
//
//   trigger.SetMute(Mute::No);    // talk control held
//   trigger.SetMute(Mute::Yes);   // released
class VoiceBroadcastTrigger final : public Component {
public:
    bool isMuted() const { return _muted; }
    void SetMute(Mute mute);

    void OnEnable() override;
    void OnDisable() override;

private:
    void TellVoiceChats();

    bool _muted = true;
};

} // namespace orvane
