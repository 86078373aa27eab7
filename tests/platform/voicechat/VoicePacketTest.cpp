/*
 * Pins the byte layout of a voice packet by encoding known values, comparing the bytes and parsing
 * them back. It also checks which inputs Parse turns down, and how a speaker id is written as a
 * player name.
 */
#include "platform/voicechat/VoicePacket.h"

#include "platform/voicechat/VoiceFormat.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(VoicePacketTest, HeaderIsFormatSequenceAndSpeakerLittleEndianThenOpus) {
    const Bytes opus{0xAA, 0xBB};
    const Bytes bytes = VoicePacket::Encode(0x01020304, 0x1122334455667788, opus);
    // One format byte, four sequence bytes and eight speaker bytes make a 13-byte header before
    // the Opus data.
    EXPECT_EQ(bytes, (Bytes{0x01, 0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                            0xAA, 0xBB}));
    const auto packet = VoicePacket::Parse(bytes);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->sequence, 0x01020304u);
    EXPECT_EQ(packet->speakerId, 0x1122334455667788u);
    EXPECT_EQ(Bytes(packet->opus.begin(), packet->opus.end()), opus);
    EXPECT_EQ(VoicePlayerName(0x1122334455667788), "1122334455667788");
    // The name is always 16 lowercase hex digits, padded with zeros on the left.
    EXPECT_EQ(VoicePlayerName(0xAB), "00000000000000ab");
}

TEST(VoicePacketTest, RefusesWhatIsNotOneOfOurPackets) {
    const Bytes good = VoicePacket::Encode(1, 2, Bytes{0x7F});
    Bytes otherFormat = good;
    otherFormat[0] = 2;
    const Bytes headerOnly(good.begin(), good.begin() + VoicePacket::kHeaderBytes);
    // Encode does not enforce the size limit; Parse does. One byte over the limit is refused here,
    // and exactly the limit is accepted below.
    const Bytes oversized = VoicePacket::Encode(1, 2, Bytes(kMaxOpusPacketBytes + 1, 0x7F));
    for (const Bytes& bad : {Bytes{}, Bytes{0x01, 0x02}, otherFormat, headerOnly, oversized})
        EXPECT_FALSE(VoicePacket::Parse(bad)) << bad.size() << " bytes";
    EXPECT_TRUE(VoicePacket::Parse(VoicePacket::Encode(1, 2, Bytes(kMaxOpusPacketBytes, 0x7F))));
}

} // namespace
} // namespace orvane
