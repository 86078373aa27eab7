/*
 * Checks Sha256Hex against known digests of generated alphabet text, at input lengths where the
 * padding is about to need, or has just needed, another block.
 */
#include "platform/device/Sha256.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// "abcd...zabc..." of the given length, against sha256sum. The lengths straddle the padding
// boundaries (55/56 bytes: one or two final blocks) and the block size.
std::string Alphabet(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

TEST(Sha256Test, MatchesReferenceDigestsAcrossBlockBoundaries) {
    // Padding adds one marker byte and an eight-byte length, so 55 + 9 = 64 fills one block
    // exactly while 56 + 9 = 65 spills into a second. 119 + 9 = 128 is the same edge one block
    // later.
    const std::pair<size_t, const char*> cases[] = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {1, "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"},
        {3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {55, "595615dbe4f0f407ae397d08b4c2cb870cb9b0e11937416f950c5160acf9c005"},
        {56, "784f623b787495078e93ff28a25b581df0584055a7e71d8cd90c454716b92f51"},
        {63, "5ca3e1ef5207490eac01a795e5cc94d59582a5118bf9534665c8668d87aa647c"},
        {64, "2fcd5a0d60e4c941381fcc4e00a4bf8be422c3ddfafb93c809e8d1e2bfffae8e"},
        {65, "1b3cd1877ab2f2f19f7be001722554f336cb799df0329de0bb4c118dc6abc06d"},
        {119, "faef67da856d6fd9c8d12f9ed0a4fefd3cf0ce085ab43e2907418d457e3c354b"},
        {1000, "915e53a44c18b19bb06ba5b3f5fcaf1dc4651e8404c63425cfc6174e74659d87"},
    };
    // The length is streamed because a failed comparison of two digests would not show which input
    // it belongs to.
    for (const auto& [length, digest] : cases)
        EXPECT_EQ(Sha256Hex(Alphabet(length)), digest) << "length " << length;
}

} // namespace
} // namespace orvane
