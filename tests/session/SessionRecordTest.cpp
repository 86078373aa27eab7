/*
 * Drives SessionRecord and SessionFile against real files and reads the result back as raw text or
 * through ParseSessionLine. The fixture gives each test its own folder and collects reported
 * problems, so a test can check both what reached the disk and how often a failure was told. Tests
 * that read back what they added call Flush first, while Recent is answered from memory. Others
 * spoil the folder beforehand, with a file in the way, half a line or a killed child, and then
 * build a record over it.
 */
#include "session/SessionRecord.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {
namespace {

// A last piece without a newline counts as a line too, so a half-written end shows up as a line
// that does not parse. A file that cannot be opened gives no lines.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class SessionRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("orvane-session-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a crashed run with the same process id may have left. The folder is not made
        // here; a test that needs it beforehand creates it.
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::vector<std::string> problems;
    std::function<void(std::string)> collect = [this](std::string problem) { problems.push_back(problem); };
};

TEST_F(SessionRecordTest, EveryEventIsOneParsableLineInOrderWithBothClocks) {
    SessionRecord record(folder / "sessions", collect);
    record.Add("patientListArrived", {{"names", {"Anna", "Ben"}}});
    // Names a controller may send: quotes, a line break, a byte that is not UTF-8.
    record.Add("responseSent", {{"patient", "An\"na\nB"}, {"response", std::string("Help\xff Me")}});
    record.Add("linkLost");
    record.Flush();

    const auto lines = Lines(record.file());
    // Three Adds make four lines, because the constructor has already written sessionStarted. An
    // unescaped line break in the patient's name would make a fifth.
    ASSERT_EQ(lines.size(), 4u);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    std::vector<std::string> kinds;
    // Below zero, so a first event at 0 seconds passes; later ones may be equal but never smaller.
    double last = -1;
    for (const std::string& line : lines) {
        std::string error;
        const auto event = ParseSessionLine(line, error);
        ASSERT_TRUE(event) << line << ": " << error;
        EXPECT_TRUE(std::regex_match(event->time, iso)) << event->time;
        EXPECT_GE(event->seconds, last);
        last = event->seconds;
        kinds.push_back(event->kind);
    }
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"sessionStarted", "patientListArrived", "responseSent", "linkLost"}));
    std::string error;
    EXPECT_EQ(ParseSessionLine(lines[2], error)->details["patient"], "An\"na\nB");
    EXPECT_EQ(record.file().parent_path(), folder / "sessions");
    EXPECT_TRUE(problems.empty());
}

TEST_F(SessionRecordTest, RecentEventsAreNewestFirstAndBounded) {
    SessionRecord record(folder, collect);
    for (int i = 0; i < 30; ++i)
        record.Add("responseSent", {{"response", std::to_string(i)}});
    // 31 events went in, sessionStarted and responses 0 to 29. The newest 20 remain, so the front
    // is 29 and the back is 10.
    ASSERT_EQ(record.Recent().size(), SessionRecord::kRecentEvents);
    EXPECT_EQ(record.Recent().front().details["response"], "29");
    EXPECT_EQ(record.Recent().back().details["response"], "10");
}

TEST_F(SessionRecordTest, ANewSessionHasAFileOfItsOwnEvenWithinTheSameSecond) {
    SessionRecord record(folder, collect);
    record.Add("linkUp");
    const auto first = record.file();
    record.Begin();
    record.Add("linkLost");
    record.Flush();
    EXPECT_NE(record.file(), first);
    // Each file holds its own sessionStarted and the one event added after it.
    EXPECT_EQ(Lines(first).size(), 2u);
    EXPECT_EQ(Lines(record.file()).size(), 2u);
    // Begin also empties the recent list: of four events in all, only the second session's two are
    // left.
    ASSERT_EQ(record.Recent().size(), 2u);
    EXPECT_EQ(record.Recent().back().kind, "sessionStarted");
}

TEST_F(SessionRecordTest, AFolderThatCannotBeMadeIsOneProblemAndTheRecordGoesOn) {
    std::filesystem::create_directories(folder);
    // A plain file in the path makes creating the folder fail for root as well, which missing
    // permissions would not.
    std::ofstream(folder / "taken") << "a file where the folder should be";
    SessionRecord record(folder / "taken" / "sessions", collect);
    for (int i = 0; i < 5; ++i)
        record.Add("responseSent");
    record.Flush();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("taken"), std::string::npos) << problems[0];
    // sessionStarted and five responses: the recent list does not depend on the file.
    EXPECT_EQ(record.Recent().size(), 6u);
}

TEST_F(SessionRecordTest, AFullDiskIsOneProblem) {
    std::vector<std::string> fileProblems;
    {
        // On Linux every write to /dev/full fails with "No space left on device". The block ends
        // the file's life before the check, so a problem told while closing would be counted too.
        SessionFile file("/dev/full", [&](std::string problem) { fileProblems.push_back(problem); });
        for (int i = 0; i < 5; ++i)
            file.Append({0, "", "linkUp", {}});
        file.Flush();
    }
    ASSERT_EQ(fileProblems.size(), 1u);
    EXPECT_NE(fileProblems[0].find("No space"), std::string::npos) << fileProblems[0];
}

// A remote killed without warning leaves every event written before the kill; a line the kill
// cut in half (a write of several pages can be) is cut off by the next record over the folder.
TEST_F(SessionRecordTest, KilledMidSessionTheFileIsWholeLines) {
    std::filesystem::create_directories(folder);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only by _exit or the kill, so it never returns into the test framework and
    // cannot remove the folder under the parent.
    if (child == 0) {
        ::close(ready[0]);
        SessionRecord record(folder, nullptr);
        // With 3000-byte names many lines cross a page boundary, and 20000 of them, about 60 MB,
        // keep the child writing when the kill comes.
        const std::string longName(3000, 'x');
        for (int i = 0; i < 20000; ++i) {
            record.Add("responseSent", {{"patient", longName}, {"n", i}});
            // By now sessionStarted and responses 0 to 500 are added, so the flush puts 502 lines
            // on disk before the parent is told; hence the check for more than 500 below.
            if (i == 500) {
                record.Flush();
                (void)!::write(ready[1], "r", 1);
            }
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child has flushed. Had the child died first, the read would give 0, since
    // the parent has closed its own writing end.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill";

    // Listed before the next record exists, because that record may add a file of its own.
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(folder), {});
    ASSERT_EQ(files.size(), 1u);
    // Building this record is what cuts off the half line, so it must come before the file is
    // read.
    SessionRecord next(folder, nullptr);
    const auto lines = Lines(files[0]);
    EXPECT_GT(lines.size(), 500u);
    for (const std::string& line : lines) {
        std::string error;
        ASSERT_TRUE(ParseSessionLine(line, error)) << error;
    }
}

TEST_F(SessionRecordTest, AHalfLineLeftByACrashIsCutOffByTheNextRecord) {
    std::filesystem::create_directories(folder);
    const auto crashed = folder / "2027-01-01T09-00-00.jsonl";
    const std::string whole =
        R"({"seconds":0,"time":"2027-01-01T09:00:00.000+00:00","kind":"sessionStarted"})"
        "\n";
    std::ofstream(crashed) << whole << R"({"seconds":1.5,"time":"2027-01-01T09:00:01.5)";
    const auto intact = folder / "2027-01-01T08-00-00.jsonl";
    std::ofstream(intact) << whole;

    SessionRecord record(folder, collect);
    std::ifstream in(crashed);
    // Compared as bytes, not lines, so the newline that ends the last whole line must survive as
    // well.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), whole);
    EXPECT_EQ(std::filesystem::file_size(intact), whole.size());
}

TEST(RecordingFileName, ANameFromTheControllerStaysInItsFolder) {
    // Only a leading dot is replaced, but every slash is, so "../../etc" becomes "_._.._etc". The
    // two bytes of a UTF-8 letter give two underscores, an empty name becomes "headset", and 100
    // characters are cut to 60.
    const struct {
        std::string headset;
        std::string file;
    } cases[] = {
        {"Bay 1", "Bay 1 2027-01-02T10-00-00.mp4"},
        {"../../etc/passwd", "_._.._etc_passwd 2027-01-02T10-00-00.mp4"},
        {".hidden", "_hidden 2027-01-02T10-00-00.mp4"},
        {"", "headset 2027-01-02T10-00-00.mp4"},
        {"Bett\xc3\xa4 3\n", "Bett__ 3_ 2027-01-02T10-00-00.mp4"},
        {std::string(100, 'x'), std::string(60, 'x') + " 2027-01-02T10-00-00.mp4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingFileName(c.headset, "2027-01-02T10-00-00"), c.file) << c.headset;
}

} // namespace
} // namespace orvane
