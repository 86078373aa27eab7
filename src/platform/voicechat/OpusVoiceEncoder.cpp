/*
 * Compresses speech frames of one fixed length into Opus packets. The constructor creates the
 * encoder and sets its options once, then Encode makes one packet from each frame. Opus carries
 * state from frame to frame, so frames must come in stream order, with Reset between separate
 * stretches of speech.
 */
#include "platform/voicechat/OpusVoiceEncoder.h"

#include "platform/device/Log.h"
#include "platform/voicechat/VoiceFormat.h"

#include <opus.h>
#include <stdexcept>

namespace orvane {

OpusVoiceEncoder::OpusVoiceEncoder() {
    int error = OPUS_OK;
    _encoder = opus_encoder_create(kVoiceFrequency, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || _encoder == nullptr)
        throw std::runtime_error(std::string("Opus encoder: ") + opus_strerror(error));
    opus_encoder_ctl(_encoder, OPUS_SET_BITRATE(kBitrate));
    opus_encoder_ctl(_encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    // Opus adds FEC data only when the expected loss is above zero as well, so this option needs
    // the next one.
    opus_encoder_ctl(_encoder, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(_encoder, OPUS_SET_PACKET_LOSS_PERC(kExpectedLossPercent));
    opus_encoder_ctl(_encoder, OPUS_SET_DTX(0));
}

OpusVoiceEncoder::~OpusVoiceEncoder() {
    opus_encoder_destroy(_encoder);
}

std::vector<std::uint8_t> OpusVoiceEncoder::Encode(std::span<const float> frame) {
    // Opus itself would accept some other lengths, such as 480 samples, but OpusVoiceDecoder
    // counts a packet of another length as a failure.
    if (frame.size() != kVoiceFrameSamples) {
        log::Error("Opus encoder: a frame of {} samples, expected {}.", frame.size(), kVoiceFrameSamples);
        return {};
    }
    std::vector<std::uint8_t> packet(kMaxOpusPacketBytes);
    const opus_int32 bytes = opus_encode_float(_encoder, frame.data(), static_cast<int>(frame.size()),
                                               packet.data(), static_cast<opus_int32>(packet.size()));
    if (bytes < 0) {
        log::Error("Opus encoder: {}.", opus_strerror(bytes));
        return {};
    }
    packet.resize(static_cast<size_t>(bytes));
    return packet;
}

void OpusVoiceEncoder::Reset() {
    opus_encoder_ctl(_encoder, OPUS_RESET_STATE);
}

} // namespace orvane
