// Payloads whose texts are one long string referred to by every patient: decoding them, and
// printing them with orvane-nrbf, must take memory in step with the payload, not with its
// references. Each case runs in a child process whose address space is capped a little above the
// test's own, so a decoder that copied the text into every field, or a tool that held its whole
// output, fails there with bad_alloc.
#include "PayloadBuilder.h"
#include "nrbf/NrbfTool.h"
#include "records/ObjectSerilazer.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_SANITIZED 1
#endif

namespace orvane {
namespace {

constexpr std::size_t kMegabyte = 1 << 20;

std::size_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:"))
            return std::stoul(line.substr(7)) * 1024;
    return 0;
}

// Runs `work` in a child whose address space may grow by `allowance` bytes; true when it
// returned true there.
bool SucceedsWithin(std::size_t allowance, const std::function<bool()>& work) {
    const rlim_t cap = AddressSpaceBytes() + allowance;
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{cap, cap};
        int status = 2;
        if (setrlimit(RLIMIT_AS, &limit) == 0) {
            try {
                status = work() ? 0 : 1;
            } catch (const std::bad_alloc&) {
                status = 3;
            }
        }
        _exit(status);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_NE(code, 3) << "out of memory";
    return code == 0;
}

// Counts what is written and keeps nothing.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    int_type overflow(int_type c) override {
        ++count;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

class BoundedMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef ORVANE_SANITIZED
        GTEST_SKIP() << "a sanitizer's own memory does not fit a capped address space";
#endif
    }
};

TEST_F(BoundedMemoryTest, TenThousandPatientsSharingAOneMegabyteTextDecodeAndStayDecoded) {
    const auto payload = test::SharedStringPayload(10000, kMegabyte);
    EXPECT_TRUE(SucceedsWithin(256 * kMegabyte, [&] {
        // The records are what the response board keeps: all of them at once.
        const auto characters = ObjectSerilazer::Deserialize<CharactersToLoad>(payload);
        const CharacterList& patients = *characters->GetPatients();
        return patients.size() == 10000 && patients.back()->clothingOptions->size() == kMegabyte;
    }));
}

TEST_F(BoundedMemoryTest, TheToolPrintsAThousandPatientsSharingOneTextWithoutHoldingTheOutput) {
    constexpr std::size_t kText = 32 * 1024;
    const auto payload = test::SharedStringPayload(1000, kText);
    const std::string path = ::testing::TempDir() + "orvane_bounded_" + std::to_string(getpid()) + ".bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    EXPECT_TRUE(SucceedsWithin(64 * kMegabyte, [&] {
        CountingBuffer printed;
        std::ostream out(&printed);
        std::ostringstream err;
        const char* argv[] = {"orvane-nrbf", "decode", "--as", "CharactersToLoad", path.c_str()};
        const int status = NrbfTool::Run(5, argv, out, err);
        // Every one of the 3,000 texts is printed in full.
        return status == 0 && printed.count > 3000 * kText;
    }));
    std::remove(path.c_str());
}

} // namespace
} // namespace orvane
