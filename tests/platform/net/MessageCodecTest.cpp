/*
 * Pins the wire format of the link's messages from three sides: encoding then decoding gives the
 * same message back, chosen frames match bytes written out by hand, and malformed frames are
 * refused. Frames start with a type byte, and numbers are little-endian. The direct encoders for
 * calls and voice are held to the same bytes as the message-based encoder, so a receiver cannot
 * tell which one was used.
 */
#include "platform/net/MessageCodec.h"

#include "platform/net/NetworkWriter.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes out, since the writer is gone when the function returns.
Bytes Encoded(const NetworkMessage& message) {
    NetworkWriter writer;
    MessageCodec::Encode(message, writer);
    return {writer.Data().begin(), writer.Data().end()};
}

TEST(MessageCodecTest, EveryMessageSurvivesTheRoundTrip) {
    // The list includes the edge values: an empty block next to a full one, a negative call id, a
    // call without arguments and a voice message left at its defaults.
    const NetworkMessage messages[] = {
        ReadyMessage{},
        AddPlayerMessage{},
        SpawnMessage{"Player", 42, true, true, {Bytes(9, 0), Bytes{}}},
        DestroyMessage{42},
        StateChangeMessage{42, {{0, Bytes{1, 2}}, {3, Bytes{}}}},
        CommandMessage{{42, 0, -1554645072, Bytes{0x04, 0x00, 0x42, 0x6F, 0x62, 0x01}}},
        ClientCallMessage{{7, 1, 1617823392, Bytes{}}},
        ErrorMessage{"unknown template"},
        VoiceMessage{3, Bytes{9, 8, 7}},
        VoiceMessage{},
    };
    for (const NetworkMessage& message : messages) {
        const Bytes frame = Encoded(message);
        NetResult<NetworkMessage, NetworkReadError> decoded = MessageCodec::Decode(frame);
        ASSERT_TRUE(decoded) << decoded.Error().what();
        // The first byte of a frame is its type, which names the failing message in the output.
        EXPECT_EQ(decoded.Value(), message) << "type " << int(frame[0]);
    }
}

TEST(MessageCodecTest, CommandFrameIsLaidOutAsDocumented) {
    const Bytes frame = Encoded(CommandMessage{{0x01020304, 1, -2, Bytes{0xAA}}});
    // A block's length field holds the length plus one: the single byte 0xAA is written as 2, and
    // an empty block would be 1. That leaves 0 to mean an absent block. The call id -2 appears in
    // two's complement as FE FF FF FF.
    const Bytes expected{0x06,                   // command
                         0x04, 0x03, 0x02, 0x01, // net id
                         0x01, 0x00, 0x00, 0x00, // component index
                         0xFE, 0xFF, 0xFF, 0xFF, // call id
                         0x02, 0x00, 0x00, 0x00, 0xAA};
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(ChannelOf(MessageType::Command), Channel::Reliable);
    EXPECT_EQ(ChannelOf(MessageType::Voice), Channel::Unreliable);
}

TEST(MessageCodecTest, CallAndVoiceFramesWrittenFromABorrowedBlockMatchTheMessages) {
    const Bytes arguments{0x04, 0x00, 0x42, 0x6F, 0x62, 0x01};
    NetworkWriter command;
    MessageCodec::EncodeCall(RemoteCallKind::Command, {42, 1, -7}, arguments, command);
    EXPECT_EQ(Bytes(command.Data().begin(), command.Data().end()),
              Encoded(CommandMessage{{42, 1, -7, arguments}}));
    NetworkWriter call;
    MessageCodec::EncodeCall(RemoteCallKind::ClientCall, {42, 1, -7}, arguments, call);
    EXPECT_EQ(Bytes(call.Data().begin(), call.Data().end()),
              Encoded(ClientCallMessage{{42, 1, -7, arguments}}));
    NetworkWriter voice;
    MessageCodec::EncodeVoice(0x01020304, Bytes{0xAA, 0xBB}, voice);
    // Voice data has no length field: after the type and the four-byte speaker id, the rest of the
    // frame is the sound.
    const Bytes expected{0x09, 0x04, 0x03, 0x02, 0x01, 0xAA, 0xBB};
    EXPECT_EQ(Bytes(voice.Data().begin(), voice.Data().end()), expected);
    EXPECT_EQ(Encoded(VoiceMessage{0x01020304, Bytes{0xAA, 0xBB}}), expected);
}

TEST(MessageCodecTest, SpawnFrameIsLaidOutAsDocumented) {
    const Bytes frame = Encoded(SpawnMessage{"P", 5, true, false, {Bytes{0x00}}});
    // Text follows the same plus-one rule with a two-byte field, so "P" is written as 2, 0, 0x50.
    // The component's single zero byte likewise gets the length 2.
    const Bytes expected{0x03, 0x02, 0x00, 0x50, // spawn, template "P"
                         0x05, 0x00, 0x00, 0x00, // net id
                         0x01, 0x00,             // owner, not local player
                         0x01, 0x00, 0x00, 0x00, // one component
                         0x02, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(frame, expected);
}

TEST(MessageCodecTest, RefusesMalformedFrames) {
    struct Case {
        const char* name;
        Bytes frame;
    };
    // Each frame breaks one rule. In ClientCallArgumentsOverrun the length field 9 promises 8
    // bytes and one follows; StateChangeCountBeyondFrame announces two entries but carries one.
    // The spawn counts are -1 and 0x7FFFFFFF, which must be refused rather than used as a size.
    const Case cases[] = {
        {"Empty", {}},
        {"UnknownType", {0x00}},
        {"TypeAboveRange", {0x0A}},
        {"ReadyWithTrailingByte", {0x01, 0x00}},
        {"DestroyCut", {0x04, 0x01, 0x00}},
        {"CommandWithoutArguments", {0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"CommandWithAbsentArguments", {0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ClientCallArgumentsOverrun", {0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09, 0, 0, 0, 0xAA}},
        {"SpawnAbsentTemplate", {0x03, 0x00, 0x00, 5, 0, 0, 0, 1, 1, 0, 0, 0, 0}},
        {"SpawnNegativeComponentCount", {0x03, 0x01, 0x00, 5, 0, 0, 0, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"SpawnHugeComponentCount", {0x03, 0x01, 0x00, 5, 0, 0, 0, 1, 1, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"StateChangeCountBeyondFrame", {0x05, 1, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"ErrorAbsentText", {0x08, 0x00, 0x00}},
        {"VoiceWithoutSpeaker", {0x09, 0x01, 0x02}},
    };
    for (const Case& c : cases) {
        NetResult<NetworkMessage, NetworkReadError> decoded = MessageCodec::Decode(c.frame);
        EXPECT_FALSE(decoded) << c.name;
    }
}

} // namespace
} // namespace orvane
