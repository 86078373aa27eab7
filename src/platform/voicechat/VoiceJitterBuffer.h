#pragma once

#include "platform/voicechat/VoiceFormat.h"

#include <array>
#include <cstdint>
#include <span>

namespace orvane {

// The frames of one speaker between the network and the playout, in sequence order. The network
// side inserts packets as they come (out of order, duplicated, late, or never); the playout asks
// for the next 20 ms frame with Pop and is told what to do with it:
//
//   Decode     the frame arrived: decode `packet`
//   DecodeFec  the frame is missing but the next one is here: rebuild it from `packet`'s FEC
//   Conceal    the frame is missing: let the decoder conceal it
//   Silence    not playing: nothing is buffered (between talk spurts) or the buffer is filling
//
// A talk spurt starts playing once it spans `targetFrames` frames, which absorbs that much jitter.
// Frames that arrive after their turn (sequence at or before the last one played) are dropped as
// late. When the buffer runs dry, up to `concealLimit` frames are concealed (the voice fades out
// smoothly) and then it stops playing until the next spurt fills it again; that spurt may go on
// from the frame after the last one received. When more than
// `maxFrames` are waiting (a burst after a network stall) the oldest are skipped, so the delay
// never grows. Sequence numbers compare by serial arithmetic, so they may wrap.
//
// Not synchronised: its owner locks. The packet a Pop returns stays valid until the next Insert.
//
//   buffer.Insert(packet.sequence, packet.opus);      // network side
//   auto next = buffer.Pop();                         // playout, once per 20 ms of audio
//   if (next.action == VoiceJitterBuffer::Action::Decode) decoder.Decode(next.packet, pcm);
class VoiceJitterBuffer {
public:
    static constexpr size_t kCapacity = 16;

    struct Options {
        int targetFrames = 2;
        int maxFrames = 6;
        int concealLimit = 3;
    };
    enum class Arrival { Queued, Late, Duplicate, Invalid };
    enum class Action { Silence, Decode, DecodeFec, Conceal };
    struct Next {
        Action action = Action::Silence;
        std::span<const std::uint8_t> packet;
    };
    struct Stats {
        std::uint64_t decoded = 0;
        std::uint64_t fec = 0;
        std::uint64_t concealed = 0;
        std::uint64_t late = 0;
        std::uint64_t duplicates = 0;
        std::uint64_t skipped = 0;
    };

    VoiceJitterBuffer() : VoiceJitterBuffer(Options{}) {}
    // The options are clamped to 1 <= targetFrames <= maxFrames < kCapacity, concealLimit >= 1.
    explicit VoiceJitterBuffer(Options options);

    // Invalid: an empty packet or one above kMaxOpusPacketBytes.
    Arrival Insert(std::uint32_t sequence, std::span<const std::uint8_t> packet);
    Next Pop();
    // Empties the buffer and forgets the last frame played (a new speaker on the same stream).
    void Reset();

    bool playing() const { return _playing; }
    size_t queuedCount() const;
    const Stats& stats() const { return _stats; }

private:
    struct Slot {
        bool full = false;
        std::uint32_t sequence = 0;
        std::uint16_t size = 0;
        std::array<std::uint8_t, kMaxOpusPacketBytes> data{};
    };

    Slot& SlotOf(std::uint32_t sequence) { return _slots[sequence % kCapacity]; }
    const Slot* Find(std::uint32_t sequence) const;
    // The oldest and newest buffered sequence numbers; false when empty.
    bool Span(std::uint32_t& oldest, std::uint32_t& newest) const;
    void DropBefore(std::uint32_t sequence);

    Options _options;
    std::array<Slot, kCapacity> _slots{};
    bool _playing = false;
    std::uint32_t _next = 0;
    bool _havePlayed = false;
    std::uint32_t _lastPlayed = 0;
    std::uint32_t _lastReceived = 0; // the last frame played from its own packet
    int _dryConceals = 0;
    Stats _stats;
};

} // namespace orvane
