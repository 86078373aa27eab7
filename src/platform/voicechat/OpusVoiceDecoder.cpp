/*
 * Turns Opus packets into blocks of samples of one fixed length. Decode, DecodeFec and Conceal
 * differ only in the packet and the FEC flag they give to Run, which makes the Opus call and puts
 * silence in place of a result it cannot use. All three advance the same decoder state, so calls
 * must follow the order of the stream.
 */
#include "platform/voicechat/OpusVoiceDecoder.h"

#include "platform/voicechat/VoiceFormat.h"

#include <algorithm>
#include <cassert>
#include <opus.h>
#include <stdexcept>
#include <string>

namespace orvane {

OpusVoiceDecoder::OpusVoiceDecoder() {
    int error = OPUS_OK;
    _decoder = opus_decoder_create(kVoiceFrequency, 1, &error);
    if (error != OPUS_OK || _decoder == nullptr)
        throw std::runtime_error(std::string("Opus decoder: ") + opus_strerror(error));
}

OpusVoiceDecoder::~OpusVoiceDecoder() {
    opus_decoder_destroy(_decoder);
}

bool OpusVoiceDecoder::Decode(std::span<const std::uint8_t> packet, std::span<float> out) {
    return Run(packet, out, 0);
}

bool OpusVoiceDecoder::DecodeFec(std::span<const std::uint8_t> nextPacket, std::span<float> out) {
    return Run(nextPacket, out, 1);
}

bool OpusVoiceDecoder::Conceal(std::span<float> out) {
    return Run({}, out, 0);
}

void OpusVoiceDecoder::Reset() {
    opus_decoder_ctl(_decoder, OPUS_RESET_STATE);
}

bool OpusVoiceDecoder::Run(std::span<const std::uint8_t> packet, std::span<float> out, int fec) {
    assert(out.size() >= kVoiceFrameSamples);
    // Opus takes a null packet of length 0 as a lost frame, so an empty packet given to Decode is
    // concealed too.
    const int decoded = opus_decode_float(_decoder, packet.empty() ? nullptr : packet.data(),
                                          static_cast<opus_int32>(packet.size()), out.data(),
                                          static_cast<int>(kVoiceFrameSamples), fec);
    // Opus returns a sample count, or a negative code on error; this one comparison catches both
    // errors and short frames.
    if (decoded == static_cast<int>(kVoiceFrameSamples))
        return true;
    // A packet of another duration or a corrupt one: play silence for this frame.
    ++_failures;
    std::fill_n(out.begin(), kVoiceFrameSamples, 0.0f);
    return false;
}

} // namespace orvane
