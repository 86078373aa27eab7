/*
 * Queues pushed samples in a bounded ring that Render drains, reading stereo straight into the
 * output and doubling mono through a scratch buffer.
 */
#include "platform/audio/PcmStreamSource.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace orvane {

// Room for the device's usual block, so the audio thread does not allocate in steady state.
constexpr size_t kTypicalBlockFrames = 4096;

// The capacity is rounded to whole frames and is at least 1; 0.5 s at 48 kHz gives 24000.
PcmStreamSource::PcmStreamSource(int channels, double capacitySeconds)
    : _ring(static_cast<size_t>(channels),
            std::max<size_t>(1, static_cast<size_t>(std::lround(capacitySeconds * kOutputFrequency)))),
      _mono(kTypicalBlockFrames) {
    assert(channels == 1 || channels == kOutputChannels);
}

size_t PcmStreamSource::Push(std::span<const float> interleaved) {
    const size_t dropped = _ring.Write(interleaved);
    if (dropped > 0)
        _dropped.fetch_add(dropped, std::memory_order_relaxed);
    return dropped;
}

size_t PcmStreamSource::Render(std::span<float> out) {
    const size_t frames = out.size() / kOutputChannels;
    if (Channels() == kOutputChannels)
        return _ring.Read(out.first(frames * kOutputChannels));
    // The buffer grows for a larger block and keeps that size, so later blocks of that size do not
    // allocate.
    if (_mono.size() < frames)
        _mono.resize(frames);
    const size_t read = _ring.Read(std::span(_mono).first(frames));
    for (size_t i = 0; i < read; ++i)
        out[2 * i] = out[2 * i + 1] = _mono[i];
    return read;
}

} // namespace orvane
