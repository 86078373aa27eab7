/*
 * Pins the legacy wire form of single values and the hash that makes call ids. LegacyWriter
 * produces the bytes and LegacyReader takes them back; the parameterized tests check both
 * directions and that no byte is left unread. The limit tests go one step past what a count can
 * hold and expect an exception with nothing written. The reader tests feed it broken blocks and
 * compare the error text. The hash tests tie ids to the UTF-16 units of a name built from class,
 * kind and call.
 */
#include "platform/legacynet/LegacyCallId.h"
#include "platform/legacynet/LegacyReadError.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyWriteError.h"
#include "platform/legacynet/LegacyWriter.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the callback on a fresh writer and returns a copy of its bytes, as the writer itself ends
// with this function.
Bytes Written(const std::function<void(LegacyWriter&)>& write) {
    LegacyWriter writer;
    write(writer);
    return {writer.Data().begin(), writer.Data().end()};
}

struct PackedCase {
    std::uint32_t value;
    Bytes bytes;
};

class PackedUInt32Test : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedUInt32Test, WritesTheFormOfItsRangeAndReadsItBack) {
    const PackedCase& c = GetParam();
    EXPECT_EQ(Written([&](LegacyWriter& w) { w.WritePackedUInt32(c.value); }), c.bytes);
    LegacyReader reader(c.bytes);
    EXPECT_EQ(reader.ReadPackedUInt32(), c.value);
    // Reading the right value is not enough: a byte left over would shift whatever follows it in a
    // message.
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Each pair sits on either side of a change of form. Up to 240 the value is its own byte. Up to
// 2287 it is 240 + 256 * (lead - 241) + next byte, so {248, 255} gives 240 + 1792 + 255 = 2287.
// Lead 249 carries the value less 2288 in two bytes, up to 2288 + 65535 = 67823. Leads 250 and 251
// carry the plain value in three and four bytes, low byte first: 67824 is 0x0108F0.
INSTANTIATE_TEST_SUITE_P(RangeEdges, PackedUInt32Test,
                         ::testing::Values(PackedCase{0, {0}}, PackedCase{240, {240}},
                                           PackedCase{241, {241, 1}}, PackedCase{2287, {248, 255}},
                                           PackedCase{2288, {249, 0, 0}}, PackedCase{67823, {249, 255, 255}},
                                           PackedCase{67824, {250, 0xF0, 0x08, 0x01}},
                                           PackedCase{16777215, {250, 0xFF, 0xFF, 0xFF}},
                                           PackedCase{16777216, {251, 0, 0, 0, 1}},
                                           PackedCase{0xFFFFFFFF, {251, 0xFF, 0xFF, 0xFF, 0xFF}},
                                           // The id of NetworkFileSync's CmdFilesReceived.
                                           PackedCase{1341353683, {251, 211, 110, 243, 79}}));

struct ValueCase {
    const char* name;
    std::function<void(LegacyWriter&)> write;
    Bytes bytes;
    // Reads the value and checks it in one step, so that cases of different types fit one struct.
    std::function<void(LegacyReader&)> readAndCheck;
    // GoogleTest finds this by argument-dependent lookup and prints the name of a failing case
    // instead of the raw bytes of the struct.
    friend void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }
};

class LegacyValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(LegacyValueTest, WritesTheBytesAndReadsThemBack) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(Written(c.write), c.bytes);
    LegacyReader reader(c.bytes);
    c.readAndCheck(reader);
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Strings and arrays start with a two-byte count, low byte first, and a string's count is in UTF-8
// bytes. An absent string or array is written as count 0, so the reader cannot tell it from an
// empty one. A negative int is packed by its unsigned bit pattern: -1 becomes 0xFFFFFFFF and takes
// the longest form.
INSTANTIATE_TEST_SUITE_P(
    Values, LegacyValueTest,
    ::testing::Values(ValueCase{"String",
                                [](LegacyWriter& w) { w.WriteString("ab"); },
                                {0x02, 0x00, 'a', 'b'},
                                [](LegacyReader& r) { EXPECT_EQ(r.ReadString(), "ab"); }},
                      ValueCase{"AbsentStringReadsEmpty",
                                [](LegacyWriter& w) { w.WriteString(std::nullopt); },
                                {0x00, 0x00},
                                [](LegacyReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
                      ValueCase{"StringCountsUtf8Bytes",
                                [](LegacyWriter& w) { w.WriteString("\xC3\xA9"); },
                                {0x02, 0x00, 0xC3, 0xA9},
                                [](LegacyReader& r) { EXPECT_EQ(r.ReadString(), "\xC3\xA9"); }},
                      ValueCase{"AbsentArrayReadsEmpty",
                                [](LegacyWriter& w) { w.WriteStringArray(std::nullopt); },
                                {0x00, 0x00},
                                [](LegacyReader& r) { EXPECT_TRUE(r.ReadStringArray().empty()); }},
                      ValueCase{"Array",
                                [](LegacyWriter& w) {
                                    // The outer count is 2 elements, not bytes. Each element then
                                    // has its own count, so "a" takes three bytes and the empty
                                    // string two.
                                    const std::vector<std::string> texts = {"a", ""};
                                    w.WriteStringArray(texts);
                                },
                                {0x02, 0x00, 0x01, 0x00, 'a', 0x00, 0x00},
                                [](LegacyReader& r) {
                                    EXPECT_THAT(r.ReadStringArray(), ::testing::ElementsAre("a", ""));
                                }},
                      ValueCase{"BoolTrue",
                                [](LegacyWriter& w) { w.WriteBool(true); },
                                {0x01},
                                [](LegacyReader& r) { EXPECT_TRUE(r.ReadBool()); }},
                      ValueCase{"NegativeIntTakesFiveBytes",
                                [](LegacyWriter& w) { w.WriteInt(-1); },
                                {251, 0xFF, 0xFF, 0xFF, 0xFF},
                                [](LegacyReader& r) { EXPECT_EQ(r.ReadInt(), -1); }},
                      ValueCase{"PortZeroTakesOneByte",
                                [](LegacyWriter& w) { w.WriteInt(0); },
                                {0x00},
                                [](LegacyReader& r) { EXPECT_EQ(r.ReadInt(), 0); }}));

TEST(LegacyWireLimitsTest, TooLongStringIsRefusedWithItsLengthInCharacters) {
    struct Case {
        std::string text;
        const char* error;
    };
    std::string accented;
    // The limit applies to bytes but the error reports characters. This text has half as many
    // characters as the other case and the same 32768 bytes, so a check by characters would let it
    // through.
    for (int i = 0; i < 16384; ++i)
        accented += "\xC3\xA9"; // 16384 characters, 32768 UTF-8 bytes
    const Case cases[] = {
        {std::string(32768, 'x'), "Serialize(string) too long: 32768"},
        {accented, "Serialize(string) too long: 16384"},
    };
    for (const Case& c : cases) {
        LegacyWriter writer;
        // Caught by hand because the message is compared as well as the type. ADD_FAILURE does not
        // leave the test, so the size is checked either way.
        try {
            writer.WriteString(c.text);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const LegacyWriteError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_EQ(writer.Size(), 0u);
    }
    // The longest string allowed: 32767 bytes and the two of the count.
    EXPECT_EQ(Written([](LegacyWriter& w) { w.WriteString(std::string(32767, 'x')); }).size(), 32769u);
}

TEST(LegacyWireLimitsTest, ArrayOfMoreThan65535ElementsIsRefusedNotWrapped) {
    LegacyWriter writer;
    // In a 16-bit count 65536 would wrap to 0, and the reader would take the elements for whatever
    // comes next.
    const std::vector<std::string> tooMany(65536);
    EXPECT_THROW(writer.WriteStringArray(tooMany), LegacyWriteError);
    EXPECT_EQ(writer.Size(), 0u);

    const std::vector<std::string> most(65535);
    writer.WriteStringArray(most);
    LegacyReader reader(writer.Data());
    EXPECT_EQ(reader.ReadStringArray().size(), 65535u);
}

TEST(LegacyWireLimitsTest, ArrayWithATooLongElementWritesNothing) {
    LegacyWriter writer;
    // The first element is valid, so the check below shows that neither the count nor "fine" stays
    // behind when a later element is refused.
    const std::vector<std::string> texts = {"fine", std::string(40000, 'x')};
    EXPECT_THROW(writer.WriteStringArray(texts), LegacyWriteError);
    EXPECT_EQ(writer.Size(), 0u);
}

TEST(LegacyReaderTest, RefusesWhatTheFormDoesNotAllow) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(LegacyReader&)> read;
        const char* error;
    };
    // The blocks are built so that one rule refuses them. The oversized string counts come without
    // any characters, yet the error must name the count and not the early end. Lead byte 252 is
    // followed by eight bytes, so a lack of data is not the reason. An array of 65535 elements
    // needs at least two bytes for each, and the block has two left, so the count itself is
    // refused.
    const Case cases[] = {
        {"StringCount32768",
         {0x00, 0x80},
         [](LegacyReader& r) { r.ReadString(); },
         "ReadString() too long: 32768"},
        {"StringCount65535",
         {0xFF, 0xFF},
         [](LegacyReader& r) { r.ReadString(); },
         "ReadString() too long: 65535"},
        {"StringEndsEarly", {0x03, 0x00, 'a'}, [](LegacyReader& r) { r.ReadString(); }, "ends early"},
        {"PackedEndsEarly", {251, 1, 2}, [](LegacyReader& r) { r.ReadPackedUInt32(); }, "ends early"},
        {"PackedLeadByte252",
         {252, 0, 0, 0, 0, 0, 0, 0, 0},
         [](LegacyReader& r) { r.ReadPackedUInt32(); },
         "lead byte 252"},
        {"ArrayCountBeyondTheBlock",
         {0xFF, 0xFF, 0x00, 0x00},
         [](LegacyReader& r) { r.ReadStringArray(); },
         "65535 elements"},
        {"EmptyBlock", {}, [](LegacyReader& r) { r.ReadBool(); }, "ends early"},
    };
    for (const Case& c : cases) {
        LegacyReader reader(c.bytes);
        try {
            c.read(reader);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LegacyReadError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.error)) << c.name;
        }
    }
}

TEST(LegacyCallIdTest, HashesTheUtf16CodeUnitsOfClassKindAndCall) {
    EXPECT_EQ(LegacyCallId::Hash(""), 0);
    // Each step multiplies by 31 and adds the next unit: (97 * 31 + 98) * 31 + 99 = 96354.
    EXPECT_EQ(LegacyCallId::Hash("abc"), 96354);
    // U+1F600 counts as its two surrogates, D83D and DE00.
    EXPECT_EQ(LegacyCallId::Hash("\xF0\x9F\x98\x80"), static_cast<std::int32_t>(0xD83Du * 31u + 0xDE00u));
    // The kind is part of the hashed name, so a command and a client call of the same name hash
    // different text.
    EXPECT_EQ(LegacyCallId::Of("A", LegacyCallKind::Command, "B"), LegacyCallId::Hash("A:Cmd:B"));
    EXPECT_EQ(LegacyCallId::Of("A", LegacyCallKind::ClientCall, "B"), LegacyCallId::Hash("A:Rpc:B"));
}

} // namespace
} // namespace orvane
