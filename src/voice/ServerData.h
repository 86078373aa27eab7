#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/UiEvent.h"

#include <optional>
#include <string>

namespace orvane {

class AudioSource;
class VoiceBroadcastTrigger;
class VoiceChat;

// The voice holder: switches the voice chat on shortly after start, learns this remote's voice
// player id (reported to the controller), and opens and closes the microphone's transmission for
// push-to-talk. Also runs the microphone loop-back check.
//
// On its first frame: takes the audio player of its own object, finds the broadcast trigger, and
// schedules EnableVoice (0.5 s later: switches voiceComms's object on) and GetVoicePlayerId (1.0 s
// later: copies the chat's local player name). Without voiceComms neither does anything.
// ActivateMic makes sure the record-audio permission has been asked for (through the app-start
// object's MicrophoneAndroidPermissions; without one it stops there with an error line) and
// unmutes the trigger at once; DeactivateMic mutes it `releaseTail` seconds later
// (CloseTransmission), so the end of the last word still goes out, and a press within the tail
// keeps the transmission open. Without a trigger neither changes the transmission.
//
// Main thread only.
class ServerData : public Component {
public:
    Ref<VoiceBroadcastTrigger> _vcBroadcaster;
    Ref<VoiceChat> voiceComms;
    // This remote's voice player id; absent until it is learnt.
    std::optional<std::string> voicePlayerId;
    Ref<AudioSource> audioSource;
    // Seconds the transmission stays open after DeactivateMic, so that the last word is not
    // clipped; 0 closes it at the release.
    double releaseTail = 0.2;
    // The transmission opened (a press while closed) and closed again (the end of a release's
    // tail); a press within the tail opens nothing new.
    UiEvent<> onTalkStarted;
    UiEvent<> onTalkEnded;

    void Start() override;

    void ActivateMic();
    void DeactivateMic();
    // Mutes the trigger: the end of a release's tail.
    void CloseTransmission();
    void GetVoiceBroadCaster();
    void EnableVoice();
    void GetVoicePlayerId();
    void VoiceMicrophoneChecker();
    void VoiceMicCheckerOff();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(_vcBroadcaster);
        visit(voiceComms);
        visit(audioSource);
    }

private:
    RoutineHandle _loopback;
    bool _transmitting = false;
};

} // namespace orvane
