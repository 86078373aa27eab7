/*
 * Collects channel 0 in a ring and turns it into magnitudes with a real FFT on request. Feed and
 * GetSpectrumData share the ring under the mutex, but the transform runs after unlocking, so the
 * feeding thread waits only for a copy.
 */
#include "platform/audio/OutputSpectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <kiss_fftr.h>
#include <new>

namespace orvane {

OutputSpectrum::OutputSpectrum() : _fft(kiss_fftr_alloc(kTransformSize, 0, nullptr, nullptr)) {
    if (!_fft)
        throw std::bad_alloc();
}

OutputSpectrum::~OutputSpectrum() {
    kiss_fftr_free(_fft);
}

void OutputSpectrum::Feed(std::span<const float> stereo) {
    const size_t frames = stereo.size() / kOutputChannels;
    // Only the newest kTransformSize frames of a long block matter.
    const size_t skip = frames > kTransformSize ? frames - kTransformSize : 0;
    std::lock_guard lock(_mutex);
    for (size_t i = skip; i < frames; ++i) {
        _history[_next] = stereo[i * kOutputChannels];
        _next = (_next + 1) % kTransformSize;
    }
}

void OutputSpectrum::GetSpectrumData(std::span<float, kSpectrumSize> values) {
    {
        std::lock_guard lock(_mutex);
        // Puts the ring in time order: with _next at 100, entries 100..511 come first and 0..99
        // fill the last 100 places.
        const auto oldest = _history.begin() + static_cast<ptrdiff_t>(_next);
        std::copy(oldest, _history.end(), _window.begin());
        std::copy(_history.begin(), oldest, _window.end() - (oldest - _history.begin()));
    }
    std::array<kiss_fft_cpx, kTransformSize / 2 + 1> bins;
    kiss_fftr(_fft, _window.data(), bins.data());
    constexpr float kScale = 2.0f / kTransformSize;
    for (size_t k = 0; k < kSpectrumSize; ++k)
        values[k] = std::hypot(bins[k].r, bins[k].i) * kScale;
    // The other bins count double for their mirrored negative frequency; bin 0 has none.
    values[0] *= 0.5f;
}

} // namespace orvane
