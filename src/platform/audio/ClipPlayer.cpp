/*
 * Plays a clip into stereo blocks, stepping through it with a fractional read position. Play, Stop
 * and SetLoop change the shared state under the mutex that Render holds for its whole block, so a
 * change takes effect between blocks. Playback also ends inside Render, when a one-shot clip runs
 * out.
 */
#include "platform/audio/ClipPlayer.h"

#include "platform/audio/AudioFormat.h"

#include <cmath>

namespace orvane {

void ClipPlayer::Play(std::shared_ptr<AudioClip> clip, Looping loop) {
    std::lock_guard lock(_mutex);
    _clip = std::move(clip);
    _position = 0;
    _loop = loop == Looping::Yes;
    // A null clip leaves the player stopped, which lets Render dereference _clip without a check.
    _playing.store(_clip != nullptr, std::memory_order_release);
}

void ClipPlayer::Stop() {
    std::lock_guard lock(_mutex);
    _playing.store(false, std::memory_order_release);
}

void ClipPlayer::SetLoop(Looping loop) {
    std::lock_guard lock(_mutex);
    _loop = loop == Looping::Yes;
}

size_t ClipPlayer::Render(std::span<float> out) {
    std::lock_guard lock(_mutex);
    if (!_playing.load(std::memory_order_relaxed))
        return 0;
    const AudioClip& clip = *_clip;
    const size_t frames = out.size() / kOutputChannels;
    const auto length = static_cast<size_t>(clip.samples());
    const auto channels = static_cast<size_t>(clip.channels());
    const size_t right = channels > 1 ? 1 : 0;
    // Clip frames per output frame: a 24000 Hz clip advances by 0.5, a 96000 Hz clip by 2.
    const double step = static_cast<double>(clip.frequency()) / kOutputFrequency;
    size_t rendered = 0;
    clip.Read([&](std::span<const float> data) {
        for (; rendered < frames; ++rendered) {
            if (_position >= static_cast<double>(length)) {
                if (!_loop) {
                    _playing.store(false, std::memory_order_release);
                    break;
                }
                // Keeping the remainder avoids a timing jump at the loop: with 100 frames,
                // position 100.5 continues at 0.5.
                _position = std::fmod(_position, static_cast<double>(length));
            }
            const auto i0 = static_cast<size_t>(_position);
            const auto frac = static_cast<float>(_position - static_cast<double>(i0));
            // The frame after the last is the first when looping; a one-shot clip holds its last.
            const size_t i1 = i0 + 1 < length ? i0 + 1 : (_loop ? 0 : i0);
            for (size_t c = 0; c < kOutputChannels; ++c) {
                const size_t channel = c == 0 ? 0 : right;
                const float a = data[i0 * channels + channel];
                const float b = data[i1 * channels + channel];
                // Position 2.25 gives three quarters of frame 2 plus one quarter of frame 3.
                out[rendered * kOutputChannels + c] = a + (b - a) * frac;
            }
            _position += step;
        }
    });
    return rendered;
}

} // namespace orvane
