/*
 * Runs push-to-talk by muting and unmuting a broadcast trigger, with the later steps scheduled by
 * method name. A press enters through ActivateMic, which drops a pending CloseTransmission and
 * unmutes; a release enters through DeactivateMic, which closes at once or after the tail. Both
 * directions test _transmitting, so onTalkStarted and onTalkEnded alternate however often either
 * call repeats. The loop-back check runs apart from this and uses the audio source taken in Start.
 */
#include "voice/ServerData.h"

#include "platform/audio/AudioSource.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/voicechat/VoiceBroadcastTrigger.h"
#include "platform/voicechat/VoiceChat.h"
#include "voice/GameManager.h"
#include "voice/MicrophoneAndroidPermissions.h"
#include "voice/MicrophoneLoopback.h"

#include <stdexcept>

namespace orvane {

constexpr double kEnableVoiceDelay = 0.5;
// Longer than kEnableVoiceDelay, so that EnableVoice has switched the chat's object on before its
// player name is read.
constexpr double kGetVoicePlayerIdDelay = 1.0;

void ServerData::Start() {
    audioSource = GetComponent<AudioSource>();
    GetVoiceBroadCaster();
    Invoke("EnableVoice", kEnableVoiceDelay);
    Invoke("GetVoicePlayerId", kGetVoicePlayerIdDelay);
}

void ServerData::ActivateMic() {
    GameManager& manager = GameManager::Instance(scene());
    auto* permissions = manager.GetComponent<MicrophoneAndroidPermissions>();
    if (permissions == nullptr)
        throw std::runtime_error("the app-start object '" + manager.gameObject().name() +
                                 "' has no MicrophoneAndroidPermissions");
    permissions->CheckPermission();
    // A press within the previous release's tail continues that transmission.
    CancelInvoke("CloseTransmission");
    // The search runs only while the reference is empty, so a trigger that was not there at Start
    // can still be found by a later press.
    GetVoiceBroadCaster();
    if (!_vcBroadcaster)
        return;
    _vcBroadcaster->SetMute(Mute::No);
    // With a tail of 0.2 s, a press 0.1 s after the release finds _transmitting still true and
    // raises no second onTalkStarted.
    if (!_transmitting) {
        _transmitting = true;
        onTalkStarted.Invoke();
    }
}

void ServerData::DeactivateMic() {
    // Two releases in a row leave one pending close, timed from the later one.
    CancelInvoke("CloseTransmission");
    if (releaseTail > 0)
        Invoke("CloseTransmission", releaseTail);
    else
        CloseTransmission();
}

void ServerData::CloseTransmission() {
    GetVoiceBroadCaster();
    if (!_vcBroadcaster)
        return;
    _vcBroadcaster->SetMute(Mute::Yes);
    if (_transmitting) {
        _transmitting = false;
        onTalkEnded.Invoke();
    }
}

void ServerData::GetVoiceBroadCaster() {
    if (!_vcBroadcaster)
        _vcBroadcaster = scene().FindObjectOfType<VoiceBroadcastTrigger>();
}

void ServerData::EnableVoice() {
    if (voiceComms)
        voiceComms->gameObject().SetActive(true);
}

void ServerData::GetVoicePlayerId() {
    if (voiceComms)
        voicePlayerId = voiceComms->localPlayerName();
}

void ServerData::VoiceMicrophoneChecker() {
    // A repeated call replaces the running check, so two routines never drive the same
    // audioSource.
    StopCoroutine(_loopback);
    _loopback = StartCoroutine(MicrophoneLoopback(audioSource, LogPosition::No));
}

void ServerData::VoiceMicCheckerOff() {
    // A check still waiting for its first samples must not start playing afterwards.
    StopCoroutine(_loopback);
    audioSource->Stop();
}

const MessageTable& ServerData::Messages() const {
    static const auto table = MessageTable::Of<ServerData>({
        {"ActivateMic", &ServerData::ActivateMic},
        {"DeactivateMic", &ServerData::DeactivateMic},
        {"CloseTransmission", &ServerData::CloseTransmission},
        {"GetVoiceBroadCaster", &ServerData::GetVoiceBroadCaster},
        {"EnableVoice", &ServerData::EnableVoice},
        {"GetVoicePlayerId", &ServerData::GetVoicePlayerId},
        {"VoiceMicrophoneChecker", &ServerData::VoiceMicrophoneChecker},
        {"VoiceMicCheckerOff", &ServerData::VoiceMicCheckerOff},
    });
    return table;
}

} // namespace orvane
