#pragma once

#include "platform/audio/AudioFormat.h"

#include <array>
#include <mutex>
#include <span>

struct kiss_fftr_state;

namespace orvane {

// The spectrum of the output mix, channel 0, as a table of kSpectrumSize (256) magnitudes.
//
// Definition. Take the newest N = 512 mixed samples x[0..N) of channel 0 (48 kHz; silence before
// the first block), rectangular window (no weighting), and their discrete Fourier transform
// X[k] = sum x[n] e^(-2 pi i k n / N). Then
//   value[0] = |X[0]| / N              (the mean: a constant level d reads |d|)
//   value[k] = 2 |X[k]| / N, 1 <= k < 256
// so a sine of amplitude a at exactly bin k's frequency k * 93.75 Hz reads a at bin k (a tone
// between bins spreads over its neighbours). Values are >= 0 and at most 2; silence reads 0
// everywhere.
//
// Feed runs on the audio thread; GetSpectrumData on one reading thread (the main thread). They
// share only the sample history, under a lock held for a 2 KiB copy.
class OutputSpectrum {
public:
    static constexpr size_t kTransformSize = 2 * kSpectrumSize;

    OutputSpectrum();
    ~OutputSpectrum();
    OutputSpectrum(const OutputSpectrum&) = delete;
    OutputSpectrum& operator=(const OutputSpectrum&) = delete;

    // Audio thread: appends channel 0 of an interleaved stereo block to the history.
    void Feed(std::span<const float> stereo);
    // Fills `values` with the spectrum of the newest kTransformSize samples, as defined above.
    void GetSpectrumData(std::span<float, kSpectrumSize> values);

private:
    std::mutex _mutex;
    std::array<float, kTransformSize> _history{};
    size_t _next = 0; // oldest sample of the history, where the next one goes

    kiss_fftr_state* _fft;
    std::array<float, kTransformSize> _window{};
};

} // namespace orvane
