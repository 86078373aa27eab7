/*
 * Checks the spectrum computed from the mixed output. Stereo blocks are fed in directly or by way
 * of a mixer, and GetSpectrumData then turns the newest kTransformSize frames of channel 0 into
 * one amplitude per bin. The signals are sines placed on known bins, a constant level and silence,
 * so the expected amplitudes can be calculated exactly. Spectrum() and Peak() read the result and
 * find its strongest bin.
 */
#include "platform/audio/OutputSpectrum.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/PcmStreamSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace orvane {
namespace {

// The distance between neighbouring bins: 48000 / 512 = 93.75, so bin k stands for k * 93.75 Hz.
constexpr double kBinHz = static_cast<double>(kOutputFrequency) / OutputSpectrum::kTransformSize; // 93.75

// Interleaved stereo: `left` on channel 0, `right` on channel 1.
std::vector<float> Stereo(size_t frames, auto left, auto right) {
    std::vector<float> out(frames * kOutputChannels);
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<float>(left(i));
        out[2 * i + 1] = static_cast<float>(right(i));
    }
    return out;
}

auto Sine(double amplitude, double hz) {
    return [=](size_t i) {
        // The phase offset of 0.4 keeps the tone from starting at a zero crossing, so its
        // amplitude has to be found whatever the phase.
        return amplitude *
               std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kOutputFrequency + 0.4);
    };
}
auto Zero() {
    return [](size_t) { return 0.0; };
}

std::array<float, kSpectrumSize> Spectrum(OutputSpectrum& spectrum) {
    std::array<float, kSpectrumSize> values;
    // No amplitude is negative, so a bin that was left unwritten shows up as -1.
    values.fill(-1);
    spectrum.GetSpectrumData(values);
    return values;
}

size_t Peak(const std::array<float, kSpectrumSize>& values) {
    return static_cast<size_t>(std::max_element(values.begin(), values.end()) - values.begin());
}

TEST(OutputSpectrum, SilenceIsZeroEverywhereSoTheLogOfValuePlusTenIsLnTen) {
    OutputSpectrum spectrum;
    const auto before = Spectrum(spectrum);              // nothing fed yet
    // 700 frames are more than one transform, so the window is completely filled, and the result
    // is still zero because channel 1 isn't analysed.
    spectrum.Feed(Stereo(700, Zero(), Sine(0.9, 1000))); // sound only on channel 1
    const auto after = Spectrum(spectrum);
    for (size_t k = 0; k < kSpectrumSize; ++k) {
        EXPECT_EQ(before[k], 0.0f) << k;
        EXPECT_EQ(after[k], 0.0f) << k;
    }
    EXPECT_NEAR(std::fabs(std::log(after[0] + 10.0f)), 2.302585f, 1e-6);
}

TEST(OutputSpectrum, ToneOnABinReadsItsAmplitudeThere) {
    // A tone on a bin completes a whole number of cycles in one transform, for example 10 cycles
    // in 512 frames for bin 10. That is why its energy stays in that bin and the others stay near
    // zero.
    for (size_t bin : {1u, 10u, 64u, 255u}) {
        OutputSpectrum spectrum;
        spectrum.Feed(
            Stereo(OutputSpectrum::kTransformSize, Sine(0.5, static_cast<double>(bin) * kBinHz), Zero()));
        const auto values = Spectrum(spectrum);
        EXPECT_EQ(Peak(values), bin);
        EXPECT_NEAR(values[bin], 0.5f, 1e-4) << bin;
        for (size_t k = 0; k < kSpectrumSize; ++k) {
            if (k != bin) {
                EXPECT_LT(values[k], 1e-4) << bin << " leaks into " << k;
            }
        }
    }
}

TEST(OutputSpectrum, ConstantLevelReadsAtBinZero) {
    OutputSpectrum spectrum;
    // The level is negative but reads as 0.25, since the spectrum gives magnitudes without sign.
    spectrum.Feed(Stereo(
        OutputSpectrum::kTransformSize, [](size_t) { return -0.25; }, Zero()));
    const auto values = Spectrum(spectrum);
    EXPECT_NEAR(values[0], 0.25f, 1e-6);
    EXPECT_LT(*std::max_element(values.begin() + 1, values.end()), 1e-5);
}

TEST(OutputSpectrum, UsesTheNewestSamplesOfTheMix) {
    AudioMixer mixer;
    auto source = std::make_shared<PcmStreamSource>(2, 1.0);
    mixer.Add(source);
    const double hz = 1000; // between bins 10 and 11, nearer 11
    // Both parts together are 5120 frames and fit in the one-second source, so nothing is dropped
    // before mixing.
    source->Push(Stereo(4096, Sine(0.7, 3000), Zero()));
    source->Push(Stereo(1024, Sine(0.3, hz), Zero()));
    std::vector<float> block(4096 * kOutputChannels);
    mixer.Mix(block); // the 3 kHz part
    // 600 frames of the second tone are more than the 512 of a transform, so they push the first
    // tone out of the window completely.
    mixer.Mix(std::span(block).first(600 * kOutputChannels));
    const auto values = Spectrum(mixer.spectrum());
    // 1000 / 93.75 is about 10.67, which rounds to bin 11. The earlier tone would sit at 3000 /
    // 93.75 = 32 exactly, the bin checked next.
    EXPECT_EQ(Peak(values), static_cast<size_t>(std::lround(hz / kBinHz)));
    EXPECT_LT(values[32], 0.05f); // 3 kHz is gone from the window
}

} // namespace
} // namespace orvane
