/*
 * Pins the byte layout of legacy messages and the comparison of script tables between peers. A
 * message is a two-byte payload length, a two-byte type, both low byte first, and then the
 * payload; several may follow one another in a packet. Encode appends to a writer that may already
 * hold messages, and Decode turns a packet into a list of frames or an error. The tests cover
 * exact bytes, a round trip, malformed input and the largest length that fits.
 */
#include "platform/legacynet/LegacyMessageCodec.h"

#include "platform/legacynet/LegacyScriptTable.h"
#include "platform/legacynet/LegacyWriteError.h"
#include "platform/legacynet/LegacyWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encoded(const LegacyMessage& message) {
    LegacyWriter writer;
    LegacyMessageCodec::Encode(message, writer);
    return {writer.Data().begin(), writer.Data().end()};
}

TEST(LegacyMessageCodecTest, LaysOutLengthTypeIdNetIdAndArguments) {
    // A command with id 1341353683 (five bytes) for net id 240 (one byte) and the bool true.
    const LegacyMessage command{LegacyMessageType::Command, 1341353683, 240, {0x01}};
    // The length counts the payload without the four header bytes: 5 for the id, 1 for the net id
    // and 1 for the argument make 7.
    EXPECT_EQ(Encoded(command), (Bytes{0x07, 0x00, 0x05, 0x00, 251, 211, 110, 243, 79, 240, 0x01}));

    // A client call for net id 2288 (three bytes) with no arguments.
    const LegacyMessage clientCall{LegacyMessageType::ClientCall, 5, 2288, {}};
    // The payload is 1 byte of id and 3 of net id, so the length is 4 although nothing follows the
    // net id.
    EXPECT_EQ(Encoded(clientCall), (Bytes{0x04, 0x00, 0x02, 0x00, 0x05, 249, 0x00, 0x00}));
}

TEST(LegacyMessageCodecTest, APacketOfSeveralMessagesDecodesInOrder) {
    const std::vector<LegacyScript> scripts = {{"NetworkFileSync", 0}, {"Other", 1}};
    // The largest id takes the five-byte packed form and 241 is the first net id to need two
    // bytes, so decoding has to find field ends of differing width. The arguments are the string
    // "hi" with its two-byte count.
    const LegacyMessage first{LegacyMessageType::ClientCall, 0xFFFFFFFF, 241, {0x02, 0x00, 'h', 'i'}};
    const LegacyMessage second{LegacyMessageType::Command, 7, 0, {}};
    LegacyWriter writer;
    LegacyMessageCodec::Encode(scripts, writer);
    LegacyMessageCodec::Encode(first, writer);
    LegacyMessageCodec::Encode(second, writer);

    NetResult<std::vector<LegacyFrame>> frames = LegacyMessageCodec::Decode(writer.Data());
    ASSERT_TRUE(frames) << frames.Error();
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_EQ(std::get<std::vector<LegacyScript>>((*frames)[0]), scripts);
    EXPECT_EQ(std::get<LegacyMessage>((*frames)[1]), first);
    EXPECT_EQ(std::get<LegacyMessage>((*frames)[2]), second);
}

TEST(LegacyMessageCodecTest, RefusesMalformedPackets) {
    struct Case {
        const char* name;
        Bytes packet;
        const char* error;
    };
    // The error text tells apart refusals that look alike. A script table with count 5 and no
    // entries is reported by its count, while one with count 0 and a spare byte has something left
    // over. In the last case a complete command comes first, and the half header after it still
    // makes Decode fail for the whole packet.
    const Case cases[] = {
        {"Empty", {}, "empty"},
        {"HeaderCut", {0x02, 0x00, 0x05}, "ends early"},
        {"LengthPastTheEnd", {0x05, 0x00, 0x05, 0x00, 0x01, 0x01}, "ends early"},
        {"UnknownType", {0x02, 0x00, 0x09, 0x00, 0x01, 0x01}, "unknown legacy message type 9"},
        {"CallWithoutNetId", {0x01, 0x00, 0x05, 0x00, 0x01}, "ends early"},
        {"ScriptTableLongerThanItsMessage", {0x01, 0x00, 0x0E, 0x00, 0x05}, "script table of 5 entries"},
        {"ScriptTableWithBytesLeftOver", {0x02, 0x00, 0x0E, 0x00, 0x00, 0xAA}, "left over"},
        {"TrailingHalfHeader", {0x02, 0x00, 0x05, 0x00, 0x01, 0x01, 0x00}, "ends early"},
    };
    for (const Case& c : cases) {
        NetResult<std::vector<LegacyFrame>> frames = LegacyMessageCodec::Decode(c.packet);
        ASSERT_FALSE(frames) << c.name;
        EXPECT_THAT(frames.Error(), ::testing::HasSubstr(c.error)) << c.name;
    }
}

TEST(LegacyMessageCodecTest, AMessageTooLongForItsLengthIsRefusedAndLeavesNothing) {
    LegacyWriter writer;
    // With a message already in the writer, the size check shows that a refused one adds nothing
    // and that what was there before is not cleared.
    LegacyMessageCodec::Encode(LegacyMessage{LegacyMessageType::Command, 1, 1, {}}, writer);
    const std::size_t before = writer.Size();
    // Id 1 and net id 1 take a byte each, so the payload is 65534 + 2 = 65536, one more than a
    // 16-bit length can hold. With 65533 argument bytes it is exactly 65535.
    const LegacyMessage huge{LegacyMessageType::Command, 1, 1, Bytes(65534, 0)};
    EXPECT_THROW(LegacyMessageCodec::Encode(huge, writer), LegacyWriteError);
    EXPECT_EQ(writer.Size(), before);

    const LegacyMessage largest{LegacyMessageType::Command, 1, 1, Bytes(65533, 0)};
    EXPECT_EQ(Encoded(largest).size(), 4u + 65535u);
}

TEST(LegacyScriptTableTest, NamesEveryDifferenceToThePeersTable) {
    LegacyScriptTable table;
    table.Register("NetworkFileSync", 0);
    table.Register("Vitals", 0);
    // Registering the same script on the same channel again is accepted. Another channel for a
    // known name throws, and the comparison below shows that Vitals stays on channel 0.
    table.Register("NetworkFileSync", 0);
    EXPECT_THROW(table.Register("Vitals", 1), std::logic_error);
    EXPECT_THAT(table.Differences(std::vector<LegacyScript>{{"NetworkFileSync", 0}, {"Vitals", 0}}),
                ::testing::IsEmpty());
    // Scripts of this side are reported first, missing or on another channel, followed by those
    // that only the peer has.
    EXPECT_THAT(table.Differences(std::vector<LegacyScript>{{"Vitals", 1}, {"Chat", 0}}),
                ::testing::ElementsAre("NetworkFileSync (channel 0) is missing on the peer",
                                       "Vitals uses channel 0 here and 1 on the peer",
                                       "Chat (channel 0) is unknown here"));
}

} // namespace
} // namespace orvane
