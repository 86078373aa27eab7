// Decodes a legacy packet; a packet that decodes must survive encoding and decoding again
// unchanged, and reading each call's arguments may only ever fail with LegacyReadError.
#include "platform/legacynet/LegacyMessageCodec.h"
#include "platform/legacynet/LegacyReadError.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyWriter.h"

#include <cstdlib>

namespace {

// The argument shapes the layer's receivers read: strings, string arrays, packed ints, bools.
void ReadArguments(std::span<const std::uint8_t> arguments) {
    orvane::LegacyReader reader(arguments);
    try {
        while (reader.Remaining() != 0) {
            switch (reader.ReadByte() % 4) {
            case 0:
                reader.ReadString();
                break;
            case 1:
                reader.ReadStringArray();
                break;
            case 2:
                reader.ReadInt();
                break;
            default:
                reader.ReadBool();
                break;
            }
        }
    } catch (const orvane::LegacyReadError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::LegacyFrame;
    orvane::NetResult<std::vector<LegacyFrame>> frames = orvane::LegacyMessageCodec::Decode({data, size});
    if (!frames)
        return 0;
    orvane::LegacyWriter writer;
    for (const LegacyFrame& frame : *frames) {
        if (const auto* message = std::get_if<orvane::LegacyMessage>(&frame)) {
            ReadArguments(message->arguments);
            orvane::LegacyMessageCodec::Encode(*message, writer);
        } else {
            orvane::LegacyMessageCodec::Encode(std::get<std::vector<orvane::LegacyScript>>(frame), writer);
        }
    }
    orvane::NetResult<std::vector<LegacyFrame>> again = orvane::LegacyMessageCodec::Decode(writer.Data());
    if (!again || *again != *frames)
        std::abort();
    return 0;
}
