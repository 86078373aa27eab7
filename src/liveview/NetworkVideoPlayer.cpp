/*
 * Wires the player to the main thread's queue through a posting function that holds the queue by
 * reference; _audio is initialised first because the player receives its raw pointer.
 */
#include "liveview/NetworkVideoPlayer.h"

#include "platform/runtime/MainThreadQueue.h"

namespace orvane {

NetworkVideoPlayer::NetworkVideoPlayer(MainThreadQueue& queue, std::shared_ptr<MediaAudioSink> audio,
                                       MediaTimeouts timeouts)
    : _audio(std::move(audio)),
      _player([&queue](std::function<void()> task) { queue.Post(std::move(task)); }, _audio.get(), timeouts) {
}

} // namespace orvane
