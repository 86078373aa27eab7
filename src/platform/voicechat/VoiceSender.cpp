/*
 * Collects samples in _frame until 960 are there, encodes them and passes the packet to the sink.
 * _samplesSeen is the clock behind the sequence numbers, and both Feed and Skip advance it.
 */
#include "platform/voicechat/VoiceSender.h"

#include "platform/voicechat/VoicePacket.h"

#include <algorithm>

namespace orvane {

VoiceSender::VoiceSender(std::uint64_t speakerId, Sink sink)
    : _speakerId(speakerId), _sink(std::move(sink)) {}

void VoiceSender::Feed(std::span<const float> samples) {
    while (!samples.empty()) {
        const size_t count = std::min(samples.size(), kVoiceFrameSamples - _filled);
        // The start is noted before the count moves on. After Skip(1000) a frame starts at 1000
        // and gets sequence 1.
        if (_filled == 0)
            _frameStart = _samplesSeen;
        std::copy_n(samples.begin(), count, _frame.begin() + static_cast<std::ptrdiff_t>(_filled));
        _filled += count;
        _samplesSeen += count;
        samples = samples.subspan(count);
        if (_filled < kVoiceFrameSamples)
            return;
        _filled = 0;
        const std::vector<std::uint8_t> opus = _encoder.Encode(_frame);
        // Frames start at least a frame apart, so each falls in a later slot than the one before.
        const auto sequence = static_cast<std::uint32_t>(_frameStart / kVoiceFrameSamples);
        if (!opus.empty())
            _sink(VoicePacket::Encode(sequence, _speakerId, opus));
    }
}

void VoiceSender::StartSpurt() {
    // _samplesSeen is left alone, so numbering continues across spurts.
    _filled = 0;
    _encoder.Reset();
}

} // namespace orvane
