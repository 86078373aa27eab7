/*
 * Turns one speaker's packets into interleaved stereo samples. Receive files packets in the jitter
 * buffer, and Render pulls frames out through NextFrame, which lets the buffer choose how each one
 * is made. _framePosition carries the unread rest of a frame from one Render to the next, and the
 * mutex guards all of this shared state.
 */
#include "platform/voicechat/SpeakerPlayout.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cmath>

namespace orvane {

SpeakerPlayout::SpeakerPlayout(VoiceJitterBuffer::Options options) : _buffer(options) {}

VoiceJitterBuffer::Arrival SpeakerPlayout::Receive(const VoicePacket& packet) {
    std::lock_guard lock(_mutex);
    // The flag makes the first packet start a stream even when its speaker id equals the initial
    // 0.
    if (!_haveSpeaker || packet.speakerId != _speakerId) {
        _haveSpeaker = true;
        _speakerId = packet.speakerId;
        _buffer.Reset();
        _decoder.Reset();
        // Marks the current frame as used up, so the rest of the previous speaker's frame is not
        // played.
        _framePosition = kVoiceFrameSamples;
    }
    return _buffer.Insert(packet.sequence, packet.opus);
}

size_t SpeakerPlayout::Render(std::span<float> out) {
    std::lock_guard lock(_mutex);
    const size_t frames = out.size() / kOutputChannels;
    size_t written = 0;
    while (written < frames) {
        if (_framePosition == kVoiceFrameSamples) {
            if (!NextFrame())
                break;
            _framePosition = 0;
        }
        // With 960-sample frames and blocks of 512, the first call takes 512 samples; the second
        // takes the remaining 448, fetches a new frame and takes 64 from it.
        const size_t count = std::min(frames - written, kVoiceFrameSamples - _framePosition);
        for (size_t i = 0; i < count; ++i) {
            const float sample = _frame[_framePosition + i];
            out[2 * (written + i)] = out[2 * (written + i) + 1] = sample;
        }
        written += count;
        _framePosition += count;
    }
    return written;
}

bool SpeakerPlayout::NextFrame() {
    const VoiceJitterBuffer::Next next = _buffer.Pop();
    switch (next.action) {
    case VoiceJitterBuffer::Action::Silence:
        // _framePosition stays at the end of the frame, so the next Render asks the buffer again.
        return false;
    case VoiceJitterBuffer::Action::Decode:
        _decoder.Decode(next.packet, _frame);
        break;
    case VoiceJitterBuffer::Action::DecodeFec:
        _decoder.DecodeFec(next.packet, _frame);
        break;
    case VoiceJitterBuffer::Action::Conceal:
        _decoder.Conceal(_frame);
        break;
    }
    for (float sample : _frame)
        _peak = std::max(_peak, std::abs(sample));
    return true;
}

std::uint64_t SpeakerPlayout::speakerId() const {
    std::lock_guard lock(_mutex);
    return _speakerId;
}

SpeakerPlayout::Stats SpeakerPlayout::stats() const {
    std::lock_guard lock(_mutex);
    return {_buffer.stats(), _peak, _decoder.failures()};
}

} // namespace orvane
