/*
 * Checks the small file that remembers the last controller: a round trip through Store and Load,
 * the refusal of content that does not fit, and the choice of its location. Load answers a missing
 * file with silence but an unusable one with a single warning that gives the reason, and the tests
 * tell the two apart by capturing the log.
 */
#include "link/LastController.h"

#include "platform/device/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root path but does not create it, so a test that stores first also shows
// that Store makes the missing folders.
class LastControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() / ("orvane-last-controller-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_root);
    }
    void TearDown() override { fs::remove_all(_root); }

    fs::path _root;
};

TEST_F(LastControllerTest, WhatIsStoredLoadsBackAndNothingElseIsLeftInTheFolder) {
    const LastController memory(_root / "state" / "orvane-talk" / "last-controller");
    log::Capture capture;
    EXPECT_EQ(memory.Load(), std::nullopt); // no file yet: nothing, and silently
    // Covers a negative number and 7311543829, which is above 4294967295 and so would not survive
    // being kept in 32 bits.
    const LastController::Entry entry{*NetworkUri::Parse("enet://10.0.0.5:7777"), -4411, 7311543829};
    ASSERT_TRUE(memory.Store(entry));
    EXPECT_EQ(memory.Load(), entry);
    const LastController::Entry next{*NetworkUri::Parse("enet://controller.lan:17777"), 1, -1};
    ASSERT_TRUE(memory.Store(next));
    EXPECT_EQ(memory.Load(), next);
    EXPECT_EQ(capture.Count(log::Level::Warning), 0u);
    // The temporary files were renamed into place: the folder holds the file alone, the owner's.
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(memory.file().parent_path()))
        files.push_back(item.path());
    EXPECT_EQ(files, std::vector<fs::path>{memory.file()});
    // The word struct is needed because stat is also the name of the function called next.
    struct stat status {};
    ASSERT_EQ(::stat(memory.file().c_str(), &status), 0);
    // The mask strips the file type bits; 0600 leaves reading and writing to the owner.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LastControllerTest, AFileThatIsNotOneOfOursIsIgnoredWithOneWarning) {
    // Pairs file content with a part of the warning it must cause. 1e3 is a number but not a whole
    // one in digits, and the twenty nines exceed 64 bits. The literal is split after \x7f because
    // E is a hex digit and would be read into the escape; as a C string it ends at its first zero
    // byte, six bytes in. The last case is one byte over the limit.
    const std::pair<std::string, std::string> cases[] = {
        {"uri = enet://10.0.0.5:7777\nserverId = 1\n", "a key is missing"},
        {"uri = http://10.0.0.5:7777\nserverId = 1\nhandshake = 2\n", "unknown scheme"},
        {"uri = enet://10.0.0.5:7777/x\nserverId = 1\nhandshake = 2\n", "bad"},
        {"uri = enet://10.0.0.5:7777\nserverId = 1e3\nhandshake = 2\n", "serverId is not a whole number"},
        {"uri = enet://10.0.0.5:7777\nserverId = 99999999999999999999\nhandshake = 2\n",
         "not a whole number"},
        {"uri = enet://10.0.0.5:7777\nserverId = 1\nhandshake = 2\ncolour = red\n", "unknown key"},
        {"\x7f"
         "ELF\x01\x02\x00\x00",
         "not 'key = value'"},
        {std::string(LastController::kMaxFileBytes + 1, '#'), "larger than 4096 bytes"},
    };
    const fs::path file = _root / "last-controller";
    fs::create_directories(_root);
    for (const auto& [content, why] : cases) {
        SCOPED_TRACE(content.substr(0, 60));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        // A fresh capture for each case keeps the count at that case's own warnings.
        log::Capture capture;
        EXPECT_EQ(LastController(file).Load(), std::nullopt);
        ASSERT_EQ(capture.Count(log::Level::Warning), 1u);
        EXPECT_TRUE(capture.Contains(log::Level::Warning, why)) << capture.Lines(log::Level::Warning)[0];
    }
    // A folder where the file should be cannot be read: the same.
    fs::remove(file);
    fs::create_directories(file);
    log::Capture capture;
    EXPECT_EQ(LastController(file).Load(), std::nullopt);
    EXPECT_EQ(capture.Count(log::Level::Warning), 1u);
}

// An absolute XDG_STATE_HOME wins over HOME, a relative one is passed over, and with neither
// variable the path is empty.
TEST_F(LastControllerTest, TheFileFollowsXdgStateHomeThenHome) {
    EXPECT_EQ(LastController::DefaultFile({{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}),
              fs::path("/s/orvane-talk/last-controller"));
    EXPECT_EQ(LastController::DefaultFile({{"XDG_STATE_HOME", "relative"}, {"HOME", "/h"}}),
              fs::path("/h/.local/state/orvane-talk/last-controller"));
    EXPECT_EQ(LastController::DefaultFile({}), fs::path());
}

} // namespace
} // namespace orvane
