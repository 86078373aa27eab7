#pragma once

#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace orvane {

// A bounded queue of samples between one producer and one consumer thread. When a write does not
// fit, the oldest samples are dropped to make room, so the consumer always hears the newest audio
// and a stalled consumer costs bounded memory. Items are whole frames of `frameSize` samples:
// a write keeps only its newest whole frames, drops are counted in frames.
//
// Any thread; the lock is held only for the copy.
//
//   AudioRing ring(2, 48000);            // one second of stereo
//   ring.Write(decoded);                 // decoder thread
//   ring.Read(block);                    // audio thread
class AudioRing {
public:
    AudioRing(size_t frameSize, size_t capacityFrames);

    // Appends the whole frames of `samples`; returns the number of frames dropped (old frames
    // pushed out, or the start of a write longer than the capacity).
    size_t Write(std::span<const float> samples);
    // Moves up to out.size() / frameSize frames into `out`; returns the frames read.
    size_t Read(std::span<float> out);

    size_t QueuedFrames() const;
    size_t CapacityFrames() const { return _capacityFrames; }
    size_t FrameSize() const { return _frameSize; }
    void Clear();

private:
    void CopyIn(const float* from, size_t frames);
    void CopyOut(float* to, size_t frames);

    const size_t _frameSize;
    const size_t _capacityFrames;
    mutable std::mutex _mutex;
    std::vector<float> _buffer;
    size_t _readFrame = 0;
    size_t _queuedFrames = 0;
};

} // namespace orvane
