// Reads a block as a sequence of values whose types the block's own first bytes choose, so every
// reader path meets hostile lengths and counts.
#include "platform/net/NetworkReadError.h"
#include "platform/net/NetworkReader.h"

#include <cstddef>
#include <cstdint>

// Byte 0 sets how many values to read, from 1 to 8, and that many following bytes choose their
// types; the rest is what the reader sees. A first byte of 10 gives 10 % 8 + 1 = 3 values, so
// bytes 1 to 3 choose types and the payload starts at byte 4.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t plan = data[0] % 8 + 1;
    // Without this check the unsigned payload length below would wrap around to a huge number.
    if (size < 1 + plan)
        return 0;
    orvane::NetworkReader reader(std::span(data + 1 + plan, size - 1 - plan));
    try {
        for (std::size_t i = 0; i < plan; ++i) {
            switch (data[1 + i] % 8) {
            case 0:
                reader.ReadBool();
                break;
            case 1:
                reader.ReadInt();
                break;
            case 2:
                reader.ReadFloat();
                break;
            case 3:
                reader.ReadString();
                break;
            case 4:
                reader.ReadByteArray();
                break;
            case 5:
                reader.ReadStringArray();
                break;
            case 6:
                reader.ReadMask();
                break;
            default:
                reader.ReadUInt();
                break;
            }
        }
        // Only the reader's own error counts as an ordinary rejection; another exception type
        // would escape and end the run.
        reader.ExpectEnd("block");
    } catch (const orvane::NetworkReadError&) {
    }
    return 0;
}
