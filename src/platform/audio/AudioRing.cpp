/*
 * Queues frames in a circular buffer described by a read position and a count; the write position
 * is derived from both. Write discards old frames before copying, and Read copies before
 * advancing, each under the lock that CopyIn and CopyOut rely on their caller to hold.
 */
#include "platform/audio/AudioRing.h"

#include <algorithm>
#include <cassert>

namespace orvane {

AudioRing::AudioRing(size_t frameSize, size_t capacityFrames)
    : _frameSize(frameSize), _capacityFrames(capacityFrames), _buffer(frameSize * capacityFrames) {
    // Both must be nonzero: frame counts divide by one, and positions are taken modulo the other.
    assert(frameSize > 0 && capacityFrames > 0);
}

size_t AudioRing::Write(std::span<const float> samples) {
    // Samples after the last whole frame are ignored and not counted as dropped.
    size_t frames = samples.size() / _frameSize;
    const float* from = samples.data();
    size_t dropped = 0;
    if (frames > _capacityFrames) {
        dropped = frames - _capacityFrames;
        from += dropped * _frameSize;
        frames = _capacityFrames;
    }
    std::lock_guard lock(_mutex);
    // With capacity 4 and 3 queued, writing 2 gives overflow 1: the oldest frame is skipped, 2
    // remain, and the count ends at 4.
    const size_t overflow =
        (_queuedFrames + frames > _capacityFrames) ? _queuedFrames + frames - _capacityFrames : 0;
    _readFrame = (_readFrame + overflow) % _capacityFrames;
    _queuedFrames -= overflow;
    // Must run before the count grows, because CopyIn finds the write position from it.
    CopyIn(from, frames);
    _queuedFrames += frames;
    return dropped + overflow;
}

size_t AudioRing::Read(std::span<float> out) {
    std::lock_guard lock(_mutex);
    const size_t frames = std::min(out.size() / _frameSize, _queuedFrames);
    CopyOut(out.data(), frames);
    _readFrame = (_readFrame + frames) % _capacityFrames;
    _queuedFrames -= frames;
    return frames;
}

void AudioRing::CopyIn(const float* from, size_t frames) {
    const size_t writeFrame = (_readFrame + _queuedFrames) % _capacityFrames;
    const size_t first = std::min(frames, _capacityFrames - writeFrame);
    std::copy_n(from, first * _frameSize, _buffer.begin() + static_cast<ptrdiff_t>(writeFrame * _frameSize));
    std::copy_n(from + first * _frameSize, (frames - first) * _frameSize, _buffer.begin());
}

void AudioRing::CopyOut(float* to, size_t frames) {
    const size_t first = std::min(frames, _capacityFrames - _readFrame);
    const auto start = _buffer.begin() + static_cast<ptrdiff_t>(_readFrame * _frameSize);
    std::copy_n(start, first * _frameSize, to);
    std::copy_n(_buffer.begin(), (frames - first) * _frameSize, to + first * _frameSize);
}

size_t AudioRing::QueuedFrames() const {
    std::lock_guard lock(_mutex);
    return _queuedFrames;
}

void AudioRing::Clear() {
    std::lock_guard lock(_mutex);
    // The old samples stay in the buffer but can no longer be read.
    _readFrame = 0;
    _queuedFrames = 0;
}

} // namespace orvane
