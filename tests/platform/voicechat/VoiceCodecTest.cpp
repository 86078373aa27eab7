// The send and receive paths without devices: samples -> VoiceSender -> packets -> SpeakerPlayout
// -> rendered output, compared with what went in.
#include "platform/voicechat/OpusVoiceDecoder.h"
#include "platform/voicechat/SpeakerPlayout.h"
#include "platform/voicechat/VoicePacket.h"
#include "platform/voicechat/VoiceSender.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Something voice-like: two partials under a slow swell, at most 0.6.
std::vector<float> Voiced(size_t samples) {
    std::vector<float> out(samples);
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kVoiceFrequency;
        const double swell = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t);
        out[i] = static_cast<float>(swell * (0.4 * std::sin(2 * std::numbers::pi * 220 * t) +
                                             0.2 * std::sin(2 * std::numbers::pi * 660 * t)));
    }
    return out;
}

std::vector<Bytes> Encode(const std::vector<float>& samples, size_t block) {
    std::vector<Bytes> packets;
    VoiceSender sender(0xC0FFEE, [&](Bytes packet) { packets.push_back(std::move(packet)); });
    for (size_t at = 0; at < samples.size(); at += block)
        sender.Feed(std::span(samples).subspan(at, std::min(block, samples.size() - at)));
    return packets;
}

// The best normalised correlation of `out` against `in` over lags 0..maxLag (codec delay).
double BestCorrelation(const std::vector<float>& in, const std::vector<float>& out, size_t maxLag) {
    double best = 0;
    for (size_t lag = 0; lag <= maxLag; ++lag) {
        double dot = 0, a = 0, b = 0;
        for (size_t i = 0; i + lag < out.size() && i < in.size(); ++i) {
            dot += in[i] * out[i + lag];
            a += in[i] * in[i];
            b += out[i + lag] * out[i + lag];
        }
        if (a > 0 && b > 0)
            best = std::max(best, dot / std::sqrt(a * b));
    }
    return best;
}

// Plays the packets through a SpeakerPlayout as a device would: one packet in, 20 ms rendered
// out, then a few more blocks to drain it. Returns channel 0 of what was rendered.
std::vector<float> PlayOut(SpeakerPlayout& playout, const std::vector<Bytes>& packets,
                           const std::vector<bool>& lost = {}) {
    std::vector<float> heard;
    std::vector<float> block(kVoiceFrameSamples * 2);
    const auto render = [&] {
        std::fill(block.begin(), block.end(), 0.0f);
        const size_t frames = playout.Render(block);
        for (size_t i = 0; i < frames; ++i) {
            EXPECT_EQ(block[2 * i], block[2 * i + 1]) << "a voice is heard on both channels";
            heard.push_back(block[2 * i]);
        }
    };
    for (size_t i = 0; i < packets.size(); ++i) {
        if (i >= lost.size() || !lost[i])
            playout.Receive(*VoicePacket::Parse(packets[i]));
        render();
    }
    for (int i = 0; i < 4; ++i)
        render();
    return heard;
}

TEST(VoiceCodecTest, SenderCutsAnyBlocksInto20MsFramesNumberedInOrder) {
    const std::vector<float> samples = Voiced(kVoiceFrequency); // 1 s
    const std::vector<Bytes> packets = Encode(samples, 441);    // blocks that straddle frames
    ASSERT_EQ(packets.size(), 50u);
    for (size_t i = 0; i < packets.size(); ++i) {
        const auto packet = VoicePacket::Parse(packets[i]);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->sequence, i);
        EXPECT_EQ(packet->speakerId, 0xC0FFEEu);
        // Speech at 24 kbit/s: about 60 bytes a frame, far below the network's datagram size.
        EXPECT_LT(packet->opus.size(), 200u);
    }
}

TEST(VoiceCodecTest, SequenceNumbersCountTheTimeSkippedBetweenSpurts) {
    std::vector<Bytes> packets;
    VoiceSender sender(1, [&](Bytes packet) { packets.push_back(std::move(packet)); });
    const std::vector<float> frame = Voiced(kVoiceFrameSamples);
    sender.Feed(frame);                       // slot 0
    sender.Feed(std::span(frame).first(500)); // a partial frame, dropped by the mute
    sender.Skip(9 * kVoiceFrameSamples);      // muted for 9 frames' time
    sender.StartSpurt();
    sender.Feed(frame);
    sender.Feed(frame);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(VoicePacket::Parse(packets[0])->sequence, 0u);
    EXPECT_EQ(VoicePacket::Parse(packets[1])->sequence, 10u); // began at sample 960 + 500 + 8640
    EXPECT_EQ(VoicePacket::Parse(packets[2])->sequence, 11u);
}

TEST(VoiceCodecTest, OpusRoundTripPlaysBackTheSameSignal) {
    const std::vector<float> samples = Voiced(kVoiceFrequency);
    SpeakerPlayout playout;
    const std::vector<float> heard = PlayOut(playout, Encode(samples, 512));
    // Everything comes out: 50 frames plus the concealed tail.
    EXPECT_GE(heard.size(), samples.size());
    EXPECT_GT(BestCorrelation(samples, heard, 1000), 0.9);
    const auto stats = playout.stats();
    EXPECT_EQ(stats.buffer.decoded, 50u);
    EXPECT_EQ(stats.decodeFailures, 0u);
    EXPECT_GT(stats.peak, 0.3f);
}

TEST(VoiceCodecTest, LostFramesAreRebuiltFromFecOrConcealedWithoutAGap) {
    const std::vector<float> samples = Voiced(kVoiceFrequency);
    std::vector<bool> lost(50, false);
    lost[10] = true;            // the next packet carries its FEC
    lost[30] = lost[31] = true; // 30 is concealed, 31 rebuilt from 32
    SpeakerPlayout playout;
    const std::vector<float> heard = PlayOut(playout, Encode(samples, 960), lost);
    const auto stats = playout.stats();
    EXPECT_EQ(stats.buffer.fec, 2u);
    EXPECT_EQ(stats.buffer.concealed, 4u) << "frame 30, and the three frames of the fading tail";
    EXPECT_GE(heard.size(), samples.size());
    EXPECT_GT(BestCorrelation(samples, heard, 1000), 0.8);
}

TEST(VoiceCodecTest, CorruptPacketsPlaySilenceAndAreCounted) {
    OpusVoiceDecoder decoder;
    std::vector<float> pcm(kVoiceFrameSamples, 1.0f);
    // A TOC byte for a 60 ms frame: longer than one 20 ms output frame.
    EXPECT_FALSE(decoder.Decode(Bytes{0x1B, 0x00, 0x00}, pcm));
    EXPECT_EQ(decoder.failures(), 1u);
    for (float sample : pcm)
        ASSERT_EQ(sample, 0.0f);
}

} // namespace
} // namespace orvane
