/*
 * Fixes the byte layout of the values sent over the network, in both directions. One table pairs
 * each value with its exact bytes, which the writer must produce and the reader must consume to
 * the last one. A second table holds damaged blocks, which the reader must refuse while naming the
 * offset of the faulty item. The separate tests cover the limits on string length and the leniency
 * for bools.
 */
#include "platform/net/NetworkReadError.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriteError.h"
#include "platform/net/NetworkWriter.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the given writes on a fresh writer and returns a copy of its bytes, since the writer itself
// ends with the function.
Bytes Written(const std::function<void(NetworkWriter&)>& write) {
    NetworkWriter writer;
    write(writer);
    return {writer.Data().begin(), writer.Data().end()};
}

struct EncodingCase {
    const char* name;
    std::function<void(NetworkWriter&)> write;
    Bytes bytes;
    // Reads the value back and checks it; the block must then be exhausted.
    std::function<void(NetworkReader&)> readAndCheck;
    // GoogleTest finds this function by argument lookup and prints the case's name in its
    // messages, where it would otherwise dump the raw object.
    friend void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }
};

class WireEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(WireEncodingTest, WritesTheBytesAndReadsThemBack) {
    const EncodingCase& c = GetParam();
    EXPECT_EQ(Written(c.write), c.bytes);
    NetworkReader reader(c.bytes);
    c.readAndCheck(reader);
    // Catches a reader that returns the right value but takes too few bytes, which would shift
    // every value after it.
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Numbers are little-endian. Strings and byte arrays store their length plus one, so that 0 can
// mean absent and 1 empty: "ab" has the prefix 3, in two bytes for strings and four for byte
// arrays. String arrays differ: their four-byte count is stored as it is, and absent is -1. The
// lambda at the end turns the case names into test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Encodings, WireEncodingTest,
    ::testing::Values(
        EncodingCase{"BoolTrue",
                     [](NetworkWriter& w) { w.WriteBool(true); },
                     {0x01},
                     [](NetworkReader& r) { EXPECT_TRUE(r.ReadBool()); }},
        EncodingCase{"BoolFalse",
                     [](NetworkWriter& w) { w.WriteBool(false); },
                     {0x00},
                     [](NetworkReader& r) { EXPECT_FALSE(r.ReadBool()); }},
        EncodingCase{"IntNegative",
                     [](NetworkWriter& w) { w.WriteInt(-2); },
                     {0xFE, 0xFF, 0xFF, 0xFF},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadInt(), -2); }},
        EncodingCase{"IntLittleEndian",
                     [](NetworkWriter& w) { w.WriteInt(0x01020304); },
                     {0x04, 0x03, 0x02, 0x01},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadInt(), 0x01020304); }},
        EncodingCase{"UIntHighBit",
                     [](NetworkWriter& w) { w.WriteUInt(0x80000001u); },
                     {0x01, 0x00, 0x00, 0x80},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadUInt(), 0x80000001u); }},
        EncodingCase{"FloatOne",
                     [](NetworkWriter& w) { w.WriteFloat(1.0f); },
                     {0x00, 0x00, 0x80, 0x3F},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadFloat(), 1.0f); }},
        EncodingCase{"FloatNegativeHalf",
                     [](NetworkWriter& w) { w.WriteFloat(-0.5f); },
                     {0x00, 0x00, 0x00, 0xBF},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadFloat(), -0.5f); }},
        EncodingCase{"StringAb",
                     [](NetworkWriter& w) { w.WriteString("ab"); },
                     {0x03, 0x00, 0x61, 0x62},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadString(), "ab"); }},
        EncodingCase{"StringEmpty",
                     [](NetworkWriter& w) { w.WriteString(""); },
                     {0x01, 0x00},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        EncodingCase{"StringAbsent",
                     [](NetworkWriter& w) { w.WriteString(std::nullopt); },
                     {0x00, 0x00},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadString(), std::nullopt); }},
        EncodingCase{"StringUtf8",
                     [](NetworkWriter& w) { w.WriteString("\xC3\xA9"); },
                     {0x03, 0x00, 0xC3, 0xA9},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadString(), "\xC3\xA9"); }},
        EncodingCase{"ByteArrayAbsent",
                     [](NetworkWriter& w) { w.WriteByteArray(std::nullopt); },
                     {0x00, 0x00, 0x00, 0x00},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadByteArray(), std::nullopt); }},
        EncodingCase{"ByteArrayEmpty",
                     [](NetworkWriter& w) { w.WriteByteArray(Bytes{}); },
                     {0x01, 0x00, 0x00, 0x00},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadByteArray(), Bytes{}); }},
        EncodingCase{"ByteArrayOneByte",
                     [](NetworkWriter& w) { w.WriteByteArray(Bytes{0xAA}); },
                     {0x02, 0x00, 0x00, 0x00, 0xAA},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadByteArray(), Bytes{0xAA}); }},
        EncodingCase{"StringArrayAbsent",
                     [](NetworkWriter& w) { w.WriteStringArray(std::nullopt); },
                     {0xFF, 0xFF, 0xFF, 0xFF},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadStringArray(), std::nullopt); }},
        EncodingCase{"StringArrayEmpty",
                     [](NetworkWriter& w) { w.WriteStringArray(std::vector<std::string>{}); },
                     {0x00, 0x00, 0x00, 0x00},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadStringArray(), StringArray{}); }},
        EncodingCase{"StringArrayOfA",
                     [](NetworkWriter& w) { w.WriteStringArray(std::vector<std::string>{"a"}); },
                     {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x61},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadStringArray(), StringArray{"a"}); }},
        EncodingCase{"MaskHighBits",
                     [](NetworkWriter& w) { w.WriteMask(0x8000000000000100ull); },
                     {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadMask(), 0x8000000000000100ull); }},
        EncodingCase{"LongNegative",
                     [](NetworkWriter& w) { w.WriteLong(-1); },
                     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                     [](NetworkReader& r) { EXPECT_EQ(r.ReadLong(), -1); }},
        EncodingCase{"SetActivePatientArguments",
                     [](NetworkWriter& w) {
                         // Arguments follow each other with no tags or separators, so the reader
                         // must ask for the same types in the same order.
                         w.WriteString("Bob");
                         w.WriteBool(true);
                     },
                     {0x04, 0x00, 0x42, 0x6F, 0x62, 0x01},
                     [](NetworkReader& r) {
                         EXPECT_EQ(r.ReadString(), "Bob");
                         EXPECT_TRUE(r.ReadBool());
                     }},
        EncodingCase{"RemoteConnectedArguments", [](NetworkWriter&) {}, {}, [](NetworkReader&) {}}),
    [](const ::testing::TestParamInfo<EncodingCase>& param) { return param.param.name; });

// The writer produces only 0 and 1 in the cases above; the reader is more lenient and treats 2 as
// true as well.
TEST(WireEncodingTest, ReaderTakesAnyNonzeroByteAsTrue) {
    const Bytes block{0x02};
    NetworkReader reader(block);
    EXPECT_TRUE(reader.ReadBool());
}

TEST(WireEncodingTest, LongestStringIsWrittenAndReadBack) {
    const std::string longest(NetworkWriter::kMaxStringBytes, 'x');
    const Bytes bytes = Written([&](NetworkWriter& w) { w.WriteString(longest); });
    // The text itself plus its two-byte prefix.
    ASSERT_EQ(bytes.size(), 2 + longest.size());
    // The prefix is 0x8000 = 32768, which is the length plus one, so the longest text has 32767
    // bytes.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x80); // length 32768
    NetworkReader reader(bytes);
    EXPECT_EQ(reader.ReadString(), longest);
}

TEST(WireEncodingTest, WriterRefusesTooLongTextsAndLeavesTheBufferAlone) {
    const std::string tooLong(NetworkWriter::kMaxStringBytes + 1, 'x');
    NetworkWriter writer;
    // One byte is written first, so that the size check at the end can tell an untouched buffer
    // from one that was cleared.
    writer.WriteBool(true);
    EXPECT_THROW(writer.WriteString(tooLong), NetworkWriteError);
    // The valid "ok" comes before the entry that is too long, so neither the count nor the first
    // entry may remain in the buffer after the throw.
    EXPECT_THROW(writer.WriteStringArray(std::vector<std::string>{"ok", tooLong}), NetworkWriteError);
    EXPECT_EQ(writer.Size(), 1u);
}

struct RefusalCase {
    const char* name;
    Bytes block;
    std::function<void(NetworkReader&)> read;
    // Where the item that could not be read begins, counted from the start of the block, and not
    // where the bytes ran out: an int cut to three bytes is reported at 0.
    std::size_t offset;
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class ReaderRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ReaderRefusalTest, ThrowsNetworkReadErrorAtTheFaultyItem) {
    const RefusalCase& c = GetParam();
    NetworkReader reader(c.block);
    // Only NetworkReadError is caught; any other exception leaves the test body and fails the
    // test. FAIL() returns without throwing, so it does not end up in the handler.
    try {
        c.read(reader);
        FAIL() << "the block was accepted";
    } catch (const NetworkReadError& error) {
        EXPECT_EQ(error.Offset(), c.offset) << error.what();
    }
}

// The offsets show which part is at fault. A string with a bad prefix fails at 0, one whose text
// is cut fails at 2, after the prefix. The seven-byte mask fails at 4, since its first four bytes
// are read as one item. A byte array count that is too large is reported at 4, where the data
// should be, but a string array count at 0: 16 entries need at least 32 bytes for their prefixes
// and only two are left. The count -2 is refused because only -1 stands for absent.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ReaderRefusalTest,
    ::testing::Values(
        RefusalCase{"EmptyBlockBool", {}, [](NetworkReader& r) { r.ReadBool(); }, 0},
        RefusalCase{"ShortInt", {0x01, 0x02, 0x03}, [](NetworkReader& r) { r.ReadInt(); }, 0},
        RefusalCase{"ShortMask", {0, 0, 0, 0, 0, 0, 0}, [](NetworkReader& r) { r.ReadMask(); }, 4},
        RefusalCase{"StringEndsEarly", {0x04, 0x00, 0x42, 0x6F}, [](NetworkReader& r) { r.ReadString(); }, 2},
        RefusalCase{"StringLengthAbove32768", Bytes{0x01, 0x80} /* 32769 */,
                    [](NetworkReader& r) { r.ReadString(); }, 0},
        RefusalCase{"StringLengthPrefixCut", {0x01}, [](NetworkReader& r) { r.ReadString(); }, 0},
        RefusalCase{"ByteArrayCountTooLarge",
                    {0x05, 0x00, 0x00, 0x00, 0xAA},
                    [](NetworkReader& r) { r.ReadByteArray(); },
                    4},
        RefusalCase{
            "ByteArrayHugeCount", {0xFF, 0xFF, 0xFF, 0xFF}, [](NetworkReader& r) { r.ReadByteArray(); }, 4},
        RefusalCase{"StringArrayCountTooLarge",
                    {0x10, 0x00, 0x00, 0x00, 0x01, 0x00},
                    [](NetworkReader& r) { r.ReadStringArray(); },
                    0},
        RefusalCase{"StringArrayNegativeCount",
                    {0xFE, 0xFF, 0xFF, 0xFF},
                    [](NetworkReader& r) { r.ReadStringArray(); },
                    0},
        RefusalCase{"StringArrayEntryCut",
                    {0x01, 0x00, 0x00, 0x00, 0x05, 0x00},
                    [](NetworkReader& r) { r.ReadStringArray(); },
                    6},
        RefusalCase{"SecondArgumentMissing",
                    {0x04, 0x00, 0x42, 0x6F, 0x62},
                    [](NetworkReader& r) {
                        // Succeeds and uses up all five bytes, two of prefix and three of text, so
                        // the bool after it fails at offset 5.
                        r.ReadString();
                        r.ReadBool();
                    },
                    5},
        RefusalCase{"LeftOver",
                    {0x01, 0x02},
                    [](NetworkReader& r) {
                        r.ReadBool();
                        // One byte is read and one is left, so the check for the end reports
                        // offset 1, the first unread byte.
                        r.ExpectEnd("block");
                    },
                    1}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

} // namespace
} // namespace orvane
