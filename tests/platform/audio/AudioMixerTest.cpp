/*
 * Checks how the mixer combines sources and how a pushed PCM stream behaves inside it. Sources are
 * registered with Add, and a call to Mix renders them, applies volume and mute, sums the result
 * and bends it through Limit into the range -1 to 1. ConstantSource makes the expected sums easy
 * to work out by hand, while PcmStreamSource brings in queueing, mono input and overflow. Buffers
 * are interleaved stereo, so frame n has its left sample at 2n and its right sample at 2n + 1.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PcmStreamSource.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace orvane {
namespace {

// Renders a constant left/right pair for at most `frames` frames per block.
class ConstantSource final : public MixerSource {
public:
    // The default of about a million frames is far above the block sizes used here, so such a
    // source fills the whole block.
    ConstantSource(float left, float right, size_t frames = 1 << 20)
        : _left(left), _right(right), _frames(frames) {}
    size_t Render(std::span<float> out) override {
        // A source may deliver less than was asked for. With a limit of 10 and a block of 64
        // frames it writes 10 and returns 10, and the samples after them stay untouched.
        const size_t frames = std::min(out.size() / kOutputChannels, _frames);
        for (size_t i = 0; i < frames; ++i) {
            out[2 * i] = _left;
            out[2 * i + 1] = _right;
        }
        return frames;
    }

private:
    float _left, _right;
    size_t _frames;
};

std::vector<float> MixBlock(AudioMixer& mixer, size_t frames = 64) {
    // Filled with a loud value so that a mixer which adds to the buffer, or leaves part of it
    // alone, is noticed.
    std::vector<float> out(frames * kOutputChannels, 123.0f);
    mixer.Mix(out);
    return out;
}

// `expected` is the left channel; the right channel is its negative, because the sources are built
// with opposite signs.
struct TwoSources {
    const char* name;
    float a, b;
    float volumeA, volumeB;
    Mute muteB;
    float expected;
};

// GoogleTest finds this through argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const TwoSources& c, std::ostream* os) {
    *os << c.name;
}

class MixingTwoSources : public ::testing::TestWithParam<TwoSources> {};

TEST_P(MixingTwoSources, GivesTheLimitedSumOfTheAudibleSourcesTimesTheirVolumes) {
    const TwoSources& c = GetParam();
    AudioMixer mixer;
    auto a = std::make_shared<ConstantSource>(c.a, -c.a);
    auto b = std::make_shared<ConstantSource>(c.b, -c.b);
    a->SetVolume(c.volumeA);
    b->SetVolume(c.volumeB);
    b->SetMute(c.muteB);
    mixer.Add(a);
    mixer.Add(b);
    const auto out = MixBlock(mixer);
    EXPECT_FLOAT_EQ(out[0], c.expected);
    EXPECT_FLOAT_EQ(out[1], -c.expected);
    // The left sample of the last frame, which shows that the whole block was mixed and not just
    // its start.
    EXPECT_FLOAT_EQ(out[out.size() - 2], c.expected);
}

// Volumes scale before summing: 0.6 * 0.5 + 0.2 * 0.25 = 0.35. A volume of 4 counts as 1, so 0.3 +
// 0.2 = 0.5. The knee case takes its expected value from Limit itself and so checks that the mix
// goes through it; the curve is tested separately below.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixingTwoSources,
    ::testing::Values(TwoSources{"Sum", 0.25f, 0.5f, 1, 1, Mute::No, 0.75f},
                      TwoSources{"Volumes", 0.6f, 0.2f, 0.5f, 0.25f, Mute::No, 0.35f},
                      TwoSources{"VolumeAboveOneIsClamped", 0.3f, 0.2f, 4, 1, Mute::No, 0.5f},
                      TwoSources{"Muted", 0.25f, 0.5f, 1, 1, Mute::Yes, 0.25f},
                      TwoSources{"OverTheKneeIsBent", 0.6f, 0.6f, 1, 1, Mute::No, AudioMixer::Limit(1.2f)},
                      TwoSources{"LoudSumNeverExceedsFullScale", 8, 8, 1, 1, Mute::No, 1.0f}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AudioMixer, ClippingProtectionIsBoundedSmoothAndMonotonic) {
    EXPECT_FLOAT_EQ(AudioMixer::Limit(AudioMixer::kLimiterKnee), AudioMixer::kLimiterKnee);
    EXPECT_FLOAT_EQ(AudioMixer::Limit(-0.5f), -0.5f);
    // NaN becomes silence and infinity becomes full scale, so a broken sample from a source
    // doesn't reach the output as it is.
    EXPECT_EQ(AudioMixer::Limit(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(AudioMixer::Limit(std::numeric_limits<float>::infinity()), 1.0f);
    float previous = AudioMixer::Limit(0.0f);
    // The walk crosses the knee and goes well past full scale. A rise of at most 0.0101 per step
    // of 0.01 keeps the slope at about 1 or less.
    for (float x = 0.01f; x < 4.0f; x += 0.01f) {
        const float y = AudioMixer::Limit(x);
        EXPECT_GE(y, previous) << x;
        EXPECT_LE(y, 1.0f) << x;
        EXPECT_LE(y - previous, 0.0101f) << x; // no jump at the knee
        EXPECT_FLOAT_EQ(AudioMixer::Limit(-x), -y);
        previous = y;
    }
}

TEST(AudioMixer, ShortSourcesLeaveSilenceAndRemovedSourcesAreNotHeard) {
    AudioMixer mixer;
    auto shortSource = std::make_shared<ConstantSource>(0.5f, 0.5f, 10);
    auto steady = std::make_shared<ConstantSource>(0.1f, 0.1f);
    mixer.Add(shortSource);
    mixer.Add(steady);
    // Adding the same source again has no effect. If it were rendered twice, frame 9 below would
    // read 0.7 instead of 0.6.
    mixer.Add(steady);
    EXPECT_EQ(mixer.SourceCount(), 2u);
    auto out = MixBlock(mixer);
    // Frame 9 is the last one the short source fills, 0.5 + 0.1; from frame 10 on just the steady
    // source is left.
    EXPECT_FLOAT_EQ(out[2 * 9], 0.6f);
    EXPECT_FLOAT_EQ(out[2 * 10], 0.1f);
    mixer.Remove(steady.get());
    out = MixBlock(mixer);
    EXPECT_FLOAT_EQ(out[2 * 9], 0.5f);
    EXPECT_EQ(out[2 * 10], 0.0f);
}

TEST(PcmStreamSource, MonoIsHeardOnBothChannelsAndAMutedStreamKeepsMoving) {
    AudioMixer mixer;
    auto voice = std::make_shared<PcmStreamSource>(1, 0.01); // 480 frames
    mixer.Add(voice);
    const std::vector<float> pcm{0.1f, 0.2f, 0.3f};
    voice->Push(pcm);
    auto out = MixBlock(mixer, 4);
    // Three mono frames are queued and four are asked for, so the last frame is silent.
    EXPECT_EQ(out, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0, 0}));

    voice->Push(pcm);
    voice->SetMute(Mute::Yes);
    out = MixBlock(mixer, 4);
    EXPECT_EQ(out, std::vector<float>(8, 0.0f));
    // Muted audio is still consumed, so a stream that is unmuted later continues at the current
    // moment and not with old sound.
    EXPECT_EQ(voice->QueuedFrames(), 0u);
}

TEST(PcmStreamSource, OverflowDropsTheOldestAudio) {
    AudioMixer mixer;
    auto media = std::make_shared<PcmStreamSource>(2, 2.0 / kOutputFrequency); // two frames
    mixer.Add(media);
    // Three stereo frames go into room for two. The oldest, 1 and -1, is discarded, and the return
    // value is the number of frames lost.
    EXPECT_EQ(media->Push(std::vector<float>{1, -1, 2, -2, 3, -3}), 1u);
    EXPECT_EQ(media->DroppedFrames(), 1u);
    const auto out = MixBlock(mixer, 2);
    // 2 and 3 lie beyond full scale, so the surviving frames come out of the mix limited, still in
    // order.
    EXPECT_EQ(out, (std::vector<float>{AudioMixer::Limit(2), -AudioMixer::Limit(2), AudioMixer::Limit(3),
                                       -AudioMixer::Limit(3)}));
}

} // namespace
} // namespace orvane
