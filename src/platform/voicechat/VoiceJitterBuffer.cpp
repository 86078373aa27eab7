/*
 * Holds one speaker's frames in sixteen slots picked by sequence number modulo kCapacity, so
 * arrivals need no sorting. Insert files packets and Pop takes one sequence number per call,
 * whether or not its packet came. The two meet in the slots' full flags and in _lastPlayed, which
 * decides what is too late to queue.
 */
#include "platform/voicechat/VoiceJitterBuffer.h"

#include <algorithm>
#include <cstring>

namespace orvane {
namespace {

// a - b in serial arithmetic: positive when a comes after b.
std::int32_t Distance(std::uint32_t a, std::uint32_t b) {
    // Unsigned subtraction wraps, so 2 against 0xFFFFFFFE gives 4. The sign is only right for
    // numbers less than 2^31 apart.
    return static_cast<std::int32_t>(a - b);
}

} // namespace

VoiceJitterBuffer::VoiceJitterBuffer(Options options) : _options(options) {
    constexpr int kMostWaiting = static_cast<int>(kCapacity) - 1;
    // maxFrames is settled first because it is the upper bound for targetFrames: 20 and 18 both
    // end up as 15.
    _options.maxFrames = std::clamp(_options.maxFrames, 1, kMostWaiting);
    _options.targetFrames = std::clamp(_options.targetFrames, 1, _options.maxFrames);
    _options.concealLimit = std::max(_options.concealLimit, 1);
}

VoiceJitterBuffer::Arrival VoiceJitterBuffer::Insert(std::uint32_t sequence,
                                                     std::span<const std::uint8_t> packet) {
    if (packet.empty() || packet.size() > kMaxOpusPacketBytes)
        return Arrival::Invalid;
    // Until a first frame has been played there is no mark to compare with, and a packet of any
    // number may start the buffer.
    if (_havePlayed && Distance(sequence, _lastPlayed) <= 0) {
        ++_stats.late;
        return Arrival::Late;
    }
    Slot& slot = SlotOf(sequence);
    if (slot.full && slot.sequence == sequence) {
        ++_stats.duplicates;
        return Arrival::Duplicate;
    }
    // Whatever held the slot is kCapacity frames older than this one: too old to play anyway.
    slot.full = true;
    slot.sequence = sequence;
    slot.size = static_cast<std::uint16_t>(packet.size());
    std::memcpy(slot.data.data(), packet.data(), packet.size());
    // Keep the window of buffered frames inside the slots: drop what fell out of it.
    std::uint32_t oldest = 0;
    std::uint32_t newest = 0;
    // With 10 buffered and 30 arriving the distance is 20, so what lies before 15 goes and the
    // window is 15 to 30.
    if (Span(oldest, newest) && Distance(newest, oldest) >= static_cast<std::int32_t>(kCapacity))
        DropBefore(newest - static_cast<std::uint32_t>(kCapacity) + 1);
    return Arrival::Queued;
}

VoiceJitterBuffer::Next VoiceJitterBuffer::Pop() {
    std::uint32_t oldest = 0;
    std::uint32_t newest = 0;
    const bool any = Span(oldest, newest);
    if (!_playing) {
        // The span counts holes too: 5 and 7 alone make three frames.
        if (!any || Distance(newest, oldest) + 1 < _options.targetFrames)
            return {};
        _playing = true;
        _next = oldest;
        _lastReceived = oldest - 1;
        _dryConceals = 0;
    }
    // With maxFrames 6, _next 10 and newest 20, play resumes at 15 and skipped grows by 5,
    // counting numbers that never arrived as well.
    if (any && Distance(newest, _next) + 1 > _options.maxFrames) {
        const std::uint32_t resume = newest - static_cast<std::uint32_t>(_options.maxFrames) + 1;
        _stats.skipped += static_cast<std::uint64_t>(Distance(resume, _next));
        DropBefore(resume);
        _next = resume;
    }

    Next next;
    if (const Slot* slot = Find(_next)) {
        next = {Action::Decode, std::span(slot->data.data(), slot->size)};
        // Only the flag is cleared. The bytes stay in the slot, which keeps the returned span
        // readable until an Insert writes there.
        SlotOf(_next).full = false;
        ++_stats.decoded;
        _dryConceals = 0;
        _lastReceived = _next;
    } else if (const Slot* following = Find(_next + 1)) {
        next = {Action::DecodeFec, std::span(following->data.data(), following->size)};
        ++_stats.fec;
    } else {
        next = {Action::Conceal, {}};
        ++_stats.concealed;
    }
    _havePlayed = true;
    _lastPlayed = _next++;

    // The counter moves only when nothing at all is queued; a gap with later frames behind it does
    // not end the spurt.
    if (next.action != Action::Decode && queuedCount() == 0 && ++_dryConceals >= _options.concealLimit) {
        // The spurt has ended. The frames concealed after its last packet were never sent, so
        // the next spurt may begin with their numbers (a sender whose numbers do not tell time).
        _playing = false;
        // If 20 was decoded last and 21 to 23 were concealed, the mark returns from 23 to 20 and a
        // new 21 is accepted.
        _lastPlayed = _lastReceived;
    }
    return next;
}

void VoiceJitterBuffer::Reset() {
    for (Slot& slot : _slots)
        slot.full = false;
    // _next and _lastPlayed may keep old values: the first is set again when play starts, the
    // second is read only once _havePlayed is true. The stats carry on.
    _playing = false;
    _havePlayed = false;
    _dryConceals = 0;
}

size_t VoiceJitterBuffer::queuedCount() const {
    return static_cast<size_t>(
        std::count_if(_slots.begin(), _slots.end(), [](const Slot& s) { return s.full; }));
}

const VoiceJitterBuffer::Slot* VoiceJitterBuffer::Find(std::uint32_t sequence) const {
    const Slot& slot = _slots[sequence % kCapacity];
    // The number must match as well, because frames sixteen apart share a slot.
    return slot.full && slot.sequence == sequence ? &slot : nullptr;
}

bool VoiceJitterBuffer::Span(std::uint32_t& oldest, std::uint32_t& newest) const {
    bool any = false;
    for (const Slot& slot : _slots) {
        if (!slot.full)
            continue;
        if (!any || Distance(slot.sequence, oldest) < 0)
            oldest = slot.sequence;
        if (!any || Distance(slot.sequence, newest) > 0)
            newest = slot.sequence;
        any = true;
    }
    return any;
}

void VoiceJitterBuffer::DropBefore(std::uint32_t sequence) {
    for (Slot& slot : _slots)
        if (slot.full && Distance(slot.sequence, sequence) < 0)
            slot.full = false;
}

} // namespace orvane
