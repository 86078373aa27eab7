/*
 * Holds one mute flag and, after each SetMute, enable or disable, has the scene's voice chats work
 * out again whether to transmit.
 */
#include "platform/voicechat/VoiceBroadcastTrigger.h"

#include "platform/runtime/Scene.h"
#include "platform/voicechat/VoiceChat.h"

namespace orvane {

void VoiceBroadcastTrigger::SetMute(Mute mute) {
    // Stored before the chats are told, because RefreshTransmission reads it back.
    _muted = mute == Mute::Yes;
    TellVoiceChats();
}

void VoiceBroadcastTrigger::OnEnable() {
    TellVoiceChats();
}

void VoiceBroadcastTrigger::OnDisable() {
    TellVoiceChats();
}

void VoiceBroadcastTrigger::TellVoiceChats() {
    for (VoiceChat* chat : scene().FindObjectsOfType<VoiceChat>())
        chat->RefreshTransmission();
}

} // namespace orvane
