/*
 * Starts the loop-back coroutine once with position logging, and keeps no handle to it.
 */
#include "voice/VoiceTest.h"

#include "platform/audio/AudioSource.h"
#include "platform/ui/RequiredComponent.h"
#include "voice/MicrophoneLoopback.h"

namespace orvane {

void VoiceTest::Start() {
    StartCoroutine(MicrophoneLoopback(&RequiredComponent<AudioSource>(*this), LogPosition::Yes));
}

} // namespace orvane
