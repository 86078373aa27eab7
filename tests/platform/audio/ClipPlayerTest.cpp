/*
 * Checks clips as sample storage and the player that turns them into stereo output. Clip() builds
 * an AudioClip from raw samples, Play hands it to the player with a looping choice, and repeated
 * Render calls advance through it. Render returns the number of frames produced, which falls short
 * of the request once a clip without looping ends. The player converts mono to stereo and the
 * clip's rate to the output rate.
 */
#include "platform/audio/ClipPlayer.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFormat.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvane {
namespace {

std::shared_ptr<AudioClip> Clip(const std::vector<float>& data, int channels, int frequency) {
    // Create takes its length in frames, so the sample count is divided by the channels: four
    // stereo samples are two frames.
    auto clip = AudioClip::Create("test", static_cast<int>(data.size()) / channels, channels, frequency);
    clip->SetData(data, 0);
    return clip;
}

std::vector<float> Render(ClipPlayer& player, size_t frames, size_t* rendered = nullptr) {
    // Zeroed beforehand, so frames that the player doesn't write read as silence.
    std::vector<float> out(frames * kOutputChannels, 0.0f);
    const size_t n = player.Render(out);
    if (rendered)
        *rendered = n;
    return out;
}

TEST(AudioClip, ReadsAndWritesWrapAndRefuseOutOfRangeInput) {
    auto clip = AudioClip::Create("c", 4, 2, 8000);
    ASSERT_TRUE(clip);
    // Four frames at 8000 per second last 0.0005 s; the number of channels doesn't enter into it.
    EXPECT_FLOAT_EQ(clip->length(), 0.0005f);
    EXPECT_TRUE(clip->SetData(std::vector<float>{1, 2, 3, 4, 5, 6}, 3)); // frame 3, then frames 0 and 1
    std::vector<float> all(8);
    EXPECT_TRUE(clip->GetData(all, 0));
    EXPECT_EQ(all, (std::vector<float>{3, 4, 5, 6, 0, 0, 1, 2}));
    std::vector<float> wrapped(4);
    // Starts at the last frame and wraps: frame 3 holds 1 and 2, and frame 0 holds 3 and 4.
    EXPECT_TRUE(clip->GetData(wrapped, 3));
    EXPECT_EQ(wrapped, (std::vector<float>{1, 2, 3, 4}));

    std::vector<float> tooLong(10);
    // Ten samples are five frames, more than the clip's four. Wrapping is allowed, but a request
    // longer than the clip is refused.
    EXPECT_FALSE(clip->GetData(tooLong, 0));
    // Valid offsets run from 0 to 3, so 4 is already out of range.
    EXPECT_FALSE(clip->GetData(wrapped, 4));
    EXPECT_FALSE(clip->SetData(wrapped, -1));
    // Create gives an empty pointer when the length, the channel count or the frequency is zero.
    EXPECT_FALSE(AudioClip::Create("c", 0, 1, 8000));
    EXPECT_FALSE(AudioClip::Create("c", 10, 0, 8000));
    EXPECT_FALSE(AudioClip::Create("c", 10, 1, 0));
}

TEST(ClipPlayer, PlaysAClipAtTheOutputRateExactlyOnceThenStops) {
    ClipPlayer player;
    player.Play(Clip({0.1f, 0.2f, 0.3f}, 1, kOutputFrequency), Looping::No);
    EXPECT_TRUE(player.IsPlaying());
    size_t rendered = 0;
    const auto out = Render(player, 5, &rendered);
    EXPECT_EQ(rendered, 3u);
    EXPECT_EQ(out, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0, 0, 0, 0}));
    EXPECT_FALSE(player.IsPlaying());
    Render(player, 5, &rendered);
    EXPECT_EQ(rendered, 0u);
}

TEST(ClipPlayer, LoopsAStereoClipUntilStopped) {
    ClipPlayer player;
    player.Play(Clip({1, -1, 2, -2}, 2, kOutputFrequency), Looping::Yes);
    EXPECT_EQ(Render(player, 3), (std::vector<float>{1, -1, 2, -2, 1, -1}));
    // The position carries over between calls. Three frames of a two-frame clip end at frame 1, so
    // this block begins with 2 and -2.
    EXPECT_EQ(Render(player, 2), (std::vector<float>{2, -2, 1, -1}));
    player.SetLoop(Looping::No); // ends at the clip's end
    // Five frames were rendered, which leaves the position at frame 1. One more frame plays and
    // the clip ends there instead of wrapping.
    EXPECT_EQ(Render(player, 2), (std::vector<float>{2, -2, 0, 0}));
    EXPECT_FALSE(player.IsPlaying());

    player.Play(Clip({1, -1, 2, -2}, 2, kOutputFrequency), Looping::Yes);
    player.Stop();
    // Starts at 1 so that the zero checked below has to come from Render.
    size_t rendered = 1;
    Render(player, 2, &rendered);
    EXPECT_EQ(rendered, 0u);
}

TEST(ClipPlayer, ResamplesASlowerClipByLinearInterpolation) {
    ClipPlayer player;
    // At a quarter of the output rate each output frame advances the clip by 0.25. Output frame 5
    // is at position 1.25 and reads 0.4 + 0.25 * (0.8 - 0.4) = 0.5.
    player.Play(Clip({0, 0.4f, 0.8f}, 1, kOutputFrequency / 4), Looping::No);
    size_t rendered = 0;
    const auto out = Render(player, 16, &rendered);
    EXPECT_EQ(rendered, 12u); // three clip frames, four output frames each
    // After the last clip frame there is nothing to interpolate towards, so 0.8 is held for its
    // remaining output frames.
    const std::vector<float> left{0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.8f, 0.8f, 0.8f};
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_NEAR(out[2 * i], left[i], 1e-6) << i;
}

} // namespace
} // namespace orvane
