/*
 * Drives the jitter buffer by hand, with no clock, codec or audio: Insert plays the network and
 * each Pop plays one output frame falling due. Helpers turn every Pop into a short token, so a
 * test can compare a whole playback sequence as one string. The cases cover start delay,
 * reordering, loss, late and duplicate packets, the end of a spurt, overflow and wrap-around.
 * Since the buffer keeps its play position between calls, the order of Insert and Step calls
 * within a test matters.
 */
#include "platform/voicechat/VoiceJitterBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Action = VoiceJitterBuffer::Action;
using Arrival = VoiceJitterBuffer::Arrival;

// A packet whose one byte names its frame, so a Pop shows which packet it hands out.
std::vector<std::uint8_t> PacketOf(std::uint32_t sequence) {
    // Only the low byte survives, so frame 0xFFFFFFFF shows up as 255. The packet is never empty,
    // which the buffer would refuse as invalid.
    return {static_cast<std::uint8_t>(sequence & 0xFF)};
}

Arrival Insert(VoiceJitterBuffer& buffer, std::uint32_t sequence) {
    return buffer.Insert(sequence, PacketOf(sequence));
}

// What one Pop does, as "D5" (decode frame 5), "F5" (rebuild from 5's FEC), "C" or "-".
std::string Step(VoiceJitterBuffer& buffer) {
    const VoiceJitterBuffer::Next next = buffer.Pop();
    switch (next.action) {
    case Action::Silence:
        return "-";
    case Action::Conceal:
        return "C";
    case Action::Decode:
        return "D" + std::to_string(next.packet[0]);
    // Here the packet belongs to the following frame, so the same number appears again as a "D" on
    // the next step.
    case Action::DecodeFec:
        return "F" + std::to_string(next.packet[0]);
    }
    // Reached only if the action is none of the enumerators; it also gives every path a return
    // value.
    return "?";
}

std::string Steps(VoiceJitterBuffer& buffer, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? " " : "") + Step(buffer);
    return out;
}

TEST(VoiceJitterBufferTest, WaitsForTheTargetDelayThenPlaysInOrder) {
    VoiceJitterBuffer buffer({.targetFrames = 2, .maxFrames = 6, .concealLimit = 3});
    // Nothing has been played yet, so there is nothing to conceal from and the buffer answers with
    // silence.
    EXPECT_EQ(Step(buffer), "-");
    Insert(buffer, 10);
    EXPECT_EQ(Step(buffer), "-") << "one frame is less than the target delay";
    Insert(buffer, 11);
    // Playback starts at the lowest waiting number, here 10, so a stream need not begin at 0.
    EXPECT_EQ(Step(buffer), "D10");
    Insert(buffer, 12);
    EXPECT_EQ(Steps(buffer, 2), "D11 D12");
    EXPECT_TRUE(buffer.playing());
}

TEST(VoiceJitterBufferTest, ReordersFramesThatArriveOutOfOrder) {
    VoiceJitterBuffer buffer;
    // The first arrival, 3, must not fix the start of playback, or 0 to 2 would be late.
    for (std::uint32_t sequence : {3u, 1u, 2u, 0u})
        EXPECT_EQ(Insert(buffer, sequence), Arrival::Queued);
    EXPECT_EQ(Steps(buffer, 4), "D0 D1 D2 D3");
}

TEST(VoiceJitterBufferTest, RebuildsALostFrameFromTheNextOnesFecElseConceals) {
    VoiceJitterBuffer buffer({.targetFrames = 2, .maxFrames = 8, .concealLimit = 3});
    Insert(buffer, 0);
    Insert(buffer, 1);
    Insert(buffer, 3); // 2 lost, 3 carries its FEC
    Insert(buffer, 6); // 4 and 5 lost: 4 has nothing to be rebuilt from
    // Frame 2 is rebuilt from packet 3, which then plays as itself. At frame 4 the next packet, 5,
    // is missing too, so it is concealed. Frame 5 is rebuilt from 6. Rebuilt frames count as fec
    // and not as decoded, so decoded is 4: frames 0, 1, 3 and 6.
    EXPECT_EQ(Steps(buffer, 7), "D0 D1 F3 D3 C F6 D6");
    EXPECT_EQ(buffer.stats().fec, 2u);
    EXPECT_EQ(buffer.stats().concealed, 1u);
    EXPECT_EQ(buffer.stats().decoded, 4u);
}

TEST(VoiceJitterBufferTest, DropsLateAndDuplicateFrames) {
    VoiceJitterBuffer buffer;
    Insert(buffer, 0);
    Insert(buffer, 2);
    EXPECT_EQ(Insert(buffer, 2), Arrival::Duplicate);
    EXPECT_EQ(Steps(buffer, 2), "D0 F2"); // 1 was played (rebuilt) without its own packet
    EXPECT_EQ(Insert(buffer, 1), Arrival::Late);
    EXPECT_EQ(Insert(buffer, 0), Arrival::Late);
    // Lending its FEC to frame 1 did not use up packet 2, which still plays in its own turn.
    EXPECT_EQ(Steps(buffer, 1), "D2");
    EXPECT_EQ(buffer.stats().late, 2u);
    EXPECT_EQ(buffer.stats().duplicates, 1u);
}

TEST(VoiceJitterBufferTest, ConcealsTheEndOfASpurtThenFallsSilentAndRebuffersTheNext) {
    VoiceJitterBuffer buffer({.targetFrames = 2, .maxFrames = 6, .concealLimit = 3});
    Insert(buffer, 0);
    Insert(buffer, 1);
    // With a conceal limit of 3, the three frames after the last packet are concealed. The next
    // Pop gives silence and ends playback.
    EXPECT_EQ(Steps(buffer, 6), "D0 D1 C C C -");
    EXPECT_FALSE(buffer.playing());
    // The next spurt, frames later: it waits for the target delay again, from its own first frame.
    Insert(buffer, 40);
    EXPECT_EQ(Step(buffer), "-");
    Insert(buffer, 41);
    EXPECT_EQ(Steps(buffer, 2), "D40 D41");
}

TEST(VoiceJitterBufferTest, ASpurtMayGoOnFromTheFrameAfterTheLastOneReceived) {
    VoiceJitterBuffer buffer;
    Insert(buffer, 0);
    Insert(buffer, 1);
    EXPECT_EQ(Steps(buffer, 6), "D0 D1 C C C -");
    // Frames 2..4 were concealed, not received: a sender resuming at 2 is not late.
    EXPECT_EQ(Insert(buffer, 2), Arrival::Queued);
    EXPECT_EQ(Insert(buffer, 3), Arrival::Queued);
    EXPECT_EQ(Steps(buffer, 2), "D2 D3");
    // Frame 1 really was received and played, so it stays late even after the resumption.
    EXPECT_EQ(Insert(buffer, 1), Arrival::Late);
}

TEST(VoiceJitterBufferTest, SkipsTheOldestFramesWhenMoreThanTheMostDelayWaits) {
    VoiceJitterBuffer buffer({.targetFrames = 2, .maxFrames = 4, .concealLimit = 3});
    for (std::uint32_t sequence = 0; sequence < 7; ++sequence)
        Insert(buffer, sequence); // a burst after a stall
    // Seven frames wait but only four may, so 0, 1 and 2 are skipped and the newest four play.
    // This bounds the delay after a burst.
    EXPECT_EQ(Steps(buffer, 4), "D3 D4 D5 D6");
    EXPECT_EQ(buffer.stats().skipped, 3u);
}

TEST(VoiceJitterBufferTest, SequenceNumbersWrapAround) {
    VoiceJitterBuffer buffer;
    Insert(buffer, 0xFFFFFFFFu);
    Insert(buffer, 0);
    Insert(buffer, 1);
    // A plain numeric comparison would put 0 and 1 ahead of 0xFFFFFFFF. The order has to follow
    // the distance between numbers, which also makes 0xFFFFFFFE late although it is numerically
    // larger than 1.
    EXPECT_EQ(Steps(buffer, 3), "D255 D0 D1");
    EXPECT_EQ(Insert(buffer, 0xFFFFFFFEu), Arrival::Late);
}

TEST(VoiceJitterBufferTest, RefusesEmptyAndOversizedPackets) {
    VoiceJitterBuffer buffer;
    EXPECT_EQ(buffer.Insert(0, {}), Arrival::Invalid);
    const std::vector<std::uint8_t> huge(kMaxOpusPacketBytes + 1, 1);
    EXPECT_EQ(buffer.Insert(0, huge), Arrival::Invalid);
    // A refused packet leaves nothing behind in the queue.
    EXPECT_EQ(buffer.queuedCount(), 0u);
}

} // namespace
} // namespace orvane
