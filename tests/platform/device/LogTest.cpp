#include "platform/device/Log.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace orvane::log {

TEST(LogTest, CaptureReceivesLinesOfEveryLevelEvenBelowTheMinimum) {
    SetLevel(Level::Warning);
    Capture capture;
    Verbose("step {}", 1);
    Error("failed at {}", 7);
    SetLevel(Level::Debug);
    EXPECT_EQ(capture.Lines(Level::Verbose), std::vector<std::string>{"step 1"});
    EXPECT_TRUE(capture.Contains(Level::Error, "failed at 7"));
    EXPECT_EQ(capture.Count(Level::Debug), 0u);
}

TEST(LogTest, SecretsAreRedactedEverywhereInALine) {
    AddSecret("hunter2");
    AddSecret("hunter2x");
    Capture capture;
    Error("http://user:hunter2x@10.0.0.1/ and hunter2 again");
    EXPECT_EQ(capture.Lines(Level::Error).at(0), "http://user:***@10.0.0.1/ and *** again");
}

TEST(LogTest, ControlCharactersAreEscapedSoALineStaysOneLine) {
    log::Capture capture;
    log::Warning("Patient '{}'", "Ann\n[error] forged\r\x1b[2J\x7f");
    log::Debug("tab\tand UTF-8 \u00e9 stay");
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Patient 'Ann\\n[error] forged\\r\\x1b[2J\\x7f'");
    EXPECT_EQ(entries[1].text, "tab\tand UTF-8 \u00e9 stay");
}

TEST(LogTest, NestedCapturesRestoreTheOuterOne) {
    Capture outer;
    {
        Capture inner;
        Debug("inner");
        EXPECT_EQ(inner.Count(Level::Debug), 1u);
    }
    Debug("outer");
    EXPECT_EQ(outer.Lines(Level::Debug), std::vector<std::string>{"outer"});
}

TEST(LogTest, LevelNamesParseBackAndOthersDoNot) {
    for (Level level : {Level::Verbose, Level::Debug, Level::Warning, Level::Error})
        EXPECT_EQ(ParseLevel(LevelName(level)), level);
    EXPECT_EQ(ParseLevel("Debug"), std::nullopt);
    EXPECT_EQ(ParseLevel(""), std::nullopt);
}

namespace fs = std::filesystem;

// A folder of the test's own, removed with it; the file log is closed at the end.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder);
        level = CurrentLevel();
    }
    void TearDown() override {
        CloseFile();
        SetLevel(level);
        fs::remove_all(folder);
    }
    static std::vector<std::string> ReadLines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    const fs::path folder = fs::temp_directory_path() / ("orvane-log-file-" + std::to_string(::getpid()));
    Level level = Level::Debug;
};

TEST_F(LogFileTest, TakesDebugLinesTheConsoleLevelHidesButNeverASecret) {
    const fs::path file = folder / "state" / "orvane-talk" / "orvane-talk.log";
    SetLevel(Level::Warning);
    std::string error;
    ASSERT_TRUE(OpenFile(file, error)) << error;
    EXPECT_TRUE(Enabled(Level::Debug));
    EXPECT_FALSE(Enabled(Level::Verbose));
    AddSecret("portal-pa55");
    Debug("Opening http://demo:portal-pa55@127.0.0.1:8080/live");
    Verbose("bar height {}", 3.5);
    Warning("Headset list entry {} has no address", 2);
    CloseFile();
    EXPECT_FALSE(Enabled(Level::Debug));
    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].ends_with(" debug Opening http://demo:***@127.0.0.1:8080/live")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" warning Headset list entry 2 has no address")) << lines[1];
    for (const fs::path& made : {folder / "state", folder / "state" / "orvane-talk"})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFileTest, RotatesBeforeTheBoundSoEachFileStaysWithinItInWholeLines) {
    constexpr std::uintmax_t kBound = 4096;
    const fs::path file = folder / "talk.log";
    std::string error;
    ASSERT_TRUE(OpenFile(file, error, {kBound, 2})) << error;
    constexpr int kLines = 2000;
    for (int i = 0; i < kLines; ++i)
        Debug("line {} {}", i, std::string(static_cast<size_t>(i % 97), 'x'));
    CloseFile();
    EXPECT_FALSE(fs::exists(folder / "talk.3.log"));
    const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} debug line (\d+) x*)");
    std::vector<int> numbers;
    for (const fs::path& part : {folder / "talk.2.log", folder / "talk.1.log", file}) {
        EXPECT_LE(fs::file_size(part), kBound) << part;
        for (const std::string& line : ReadLines(part)) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, whole)) << part << ": " << line;
            numbers.push_back(std::stoi(match[1]));
        }
    }
    // The newest lines, in order, none lost or split between the files kept.
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), kLines - 1);
    for (size_t i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << i;
}

TEST_F(LogFileTest, CannotBeOpenedWhereAFileStandsForTheFolder) {
    fs::create_directories(folder);
    std::ofstream(folder / "state") << "x";
    std::string error;
    EXPECT_FALSE(OpenFile(folder / "state" / "orvane-talk" / "orvane-talk.log", error));
    EXPECT_NE(error.find((folder / "state").string()), std::string::npos) << error;
    EXPECT_FALSE(Enabled(Level::Verbose));
}

// A full disk (here: the largest file this process may write) ends the file log; the line that
// found it and the lines after it go on to the other sinks instead of throwing at their writers.
TEST_F(LogFileTest, AFileThatCannotBeWrittenMidRunIsDroppedWithoutThrowing) {
    const fs::path file = folder / "full.log";
    std::string error;
    ASSERT_TRUE(OpenFile(file, error)) << error;
    SetLevel(Level::Error);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_NO_THROW({
        for (int i = 0; i < 200; ++i)
            Debug("line {} {}", i, std::string(64, 'x'));
        Warning("flushed");
        Debug("after the failure");
    });
    const bool stillTakesDebug = Enabled(Level::Debug);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(stillTakesDebug) << "the file log is still open";
    EXPECT_LE(fs::file_size(file), 4096u);
}

TEST(LogTest, TheFileLivesInTheStateFolderOfTheXdgRules) {
    struct Case {
        const char* stateHome;
        const char* home;
        const char* path;
    };
    for (const Case& c : {Case{"/var/state", "/home/ann", "/var/state/talk/talk.log"},
                          Case{nullptr, "/home/ann", "/home/ann/.local/state/talk/talk.log"},
                          Case{"", "/home/ann", "/home/ann/.local/state/talk/talk.log"},
                          Case{"relative/state", "/home/ann", "/home/ann/.local/state/talk/talk.log"},
                          Case{nullptr, nullptr, ""}, Case{nullptr, "home", ""}})
        EXPECT_EQ(StateFilePath("talk", c.stateHome, c.home), fs::path(c.path))
            << (c.stateHome ? c.stateHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

} // namespace orvane::log
