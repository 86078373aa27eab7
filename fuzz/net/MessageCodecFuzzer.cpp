// Decodes a frame; a message that decodes must survive encoding and decoding again unchanged.
#include "platform/net/MessageCodec.h"
#include "platform/net/NetworkWriter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> frame(data, size);
    orvane::NetResult<orvane::NetworkMessage, orvane::NetworkReadError> message =
        orvane::MessageCodec::Decode(frame);
    if (!message)
        return 0;
    orvane::NetworkWriter writer;
    orvane::MessageCodec::Encode(*message, writer);
    orvane::NetResult<orvane::NetworkMessage, orvane::NetworkReadError> again =
        orvane::MessageCodec::Decode(writer.Data());
    if (!again || *again != *message)
        std::abort();
    return 0;
}
