/*
 * Runs as a coroutine that opens the microphone, hands its clip to the player, then yields once
 * per frame until samples arrive or the deadline passes.
 */
#include "voice/MicrophoneLoopback.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/device/Log.h"
#include "platform/runtime/Scene.h"

namespace orvane {

Routine MicrophoneLoopback(Ref<AudioSource> player, LogPosition logPosition) {
    const std::string device; // the default microphone
    std::shared_ptr<AudioClip> clip =
        Microphone::Start(device, Looping::Yes, kLoopbackClipSeconds, kLoopbackFrequency);
    if (!clip)
        co_return;
    player->clip = clip;
    player->loop = true;

    Scene& scene = player->scene();
    const double giveUpAt = scene.time() + kFirstSamplesTimeout;
    while (Microphone::GetPosition(device) <= 0 && scene.time() < giveUpAt)
        co_await NextFrame{};
    // Read again because the loop also ends on the deadline: the position, not the clock, decides
    // between playing and the error line.
    const int position = Microphone::GetPosition(device);
    if (position <= 0) {
        log::Error("Microphone loop-back: no samples from the microphone after {} s; not playing.",
                   kFirstSamplesTimeout);
        co_return;
    }
    if (logPosition == LogPosition::Yes)
        log::Debug("start playing... position is {}", position);
    player->Play();
}

} // namespace orvane
