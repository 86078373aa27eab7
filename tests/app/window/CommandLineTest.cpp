// orvane-talk's command line: --help lists every option and every setting, and bad or missing
// settings or a bad actions file end the program with one line and status 2 before anything starts.
#include "BuildInfo.h"
#include "app/SettingsHelp.h"
#include "platform/device/SettingsSchema.h"
#include "support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// A status of -1 means that no exit status was obtained, which keeps it apart from the 0 and 2 the
// tests expect.
struct Outcome {
    int status = -1;
    std::vector<std::string> lines;
};

// The memory orvane-talk may take: an input it would read without end fails instead of filling the
// machine. The sanitizers reserve terabytes of address space, so there their own limit applies.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char* kMemoryBound =
    "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=2048\" "
    "TSAN_OPTIONS=\"${TSAN_OPTIONS:+$TSAN_OPTIONS:}hard_rss_limit_mb=2048\"; ";
#else
// `ulimit -v` counts in KiB: 2097152 KiB is 2 GiB of address space. The trailing semicolon lets
// the text stand directly before the exec in Talk.
constexpr const char* kMemoryBound = "ulimit -v 2097152; ";
#endif

// Runs orvane-talk with `arguments`, standard error folded into the output, for at most 20 s.
Outcome Talk(std::vector<std::string> arguments) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // After `-c` and its script, sh takes the next argument as $0 and the rest as "$@". The
    // program and its arguments thus never pass through shell parsing, and spaces, newlines and
    // escape characters arrive unchanged. The exec replaces the shell, so the limit carries over
    // and the status waited for is the program's own.
    std::vector<std::string> command{"/bin/sh", "-c", std::string(kMemoryBound) + "exec \"$0\" \"$@\" 2>&1",
                                     ORVANE_TALK};
    command.insert(command.end(), arguments.begin(), arguments.end());
    test::ChildProcess talk(command);
    Outcome run;
    // One deadline covers the whole run: each read gets only the time still left, so a program
    // that keeps printing cannot stretch the 20 s line by line.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
        auto line = talk.ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        if (!line)
            break;
        run.lines.push_back(*line);
    }
    // Reading may have ended before the process did, so it gets one more second to exit.
    run.status = talk.Wait(1s).value_or(-1);
    return run;
}

// Arguments that keep a remote that does start on this machine's loopback, headless.
std::vector<std::string> OnLoopback(std::vector<std::string> arguments) {
    // Each pair goes in at the front, which keeps `--set` next to its value and puts these
    // defaults before the caller's arguments. A case that sets one of the same keys, such as
    // discovery.broadcastAddress, has its own value later on the command line.
    for (const char* set :
         {"discovery.broadcastAddress=127.255.255.255", "legacyDiscovery.broadcastAddress=127.255.255.255",
          "discovery.interfaces=none", "controller.remember=false", "localAddressProbeHost=127.0.0.1",
          "discovery.handshake=1", "discovery.port=47791", "legacyDiscovery.port=47792",
          "transport.port=47793", "legacyTransport.port=47794"})
        arguments.insert(arguments.begin(), {"--set", set});
    arguments.insert(arguments.begin(), "--headless");
    return arguments;
}

TEST(CommandLineTest, HelpListsEveryOptionAndEverySettingWithItsMeaning) {
    const Outcome help = Talk({"--help"});
    EXPECT_EQ(help.status, 0);
    std::string text;
    // Joined with newlines, so an option or key that the wrapping split over two lines would not
    // be found below.
    for (const auto& line : help.lines)
        text += line + "\n";
    for (const char* option : {"--headless", "--demo", "--window-size", "--actions", "--print-catalogue",
                               "--config", "--set", "--version"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // Driven by the schema itself: a setting added there fails this test until it has a meaning
    // and the help shows both its key and its environment name.
    for (const SettingDefinition& setting : SettingsSchema()) {
        EXPECT_FALSE(SettingsHelp::Meaning(setting.key).empty())
            << setting.key << " has no meaning in --help";
        EXPECT_NE(text.find(std::string(setting.key)), std::string::npos) << setting.key;
        EXPECT_NE(text.find(SettingEnvironmentName(setting.key)), std::string::npos) << setting.key;
    }
}

// The help's words in order, whatever the line breaks.
std::vector<std::string> Words(const std::vector<std::string>& lines) {
    // Splitting at any whitespace drops line breaks and indentation alike, so two wrappings of one
    // text give equal lists.
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    return words;
}

// Characters, not bytes: the help may hold UTF-8.
size_t Width(const std::string& line) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are left out. For é, bytes C3 A9, C3 &
    // C0 is C0 and counts, while A9 & C0 is 80 and does not, which makes one character.
    return static_cast<size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

TEST(CommandLineTest, HelpWrapsAtTheTerminalWidthWithoutLosingAWord) {
    ::unsetenv("COLUMNS"); // not a terminal: 80 columns
    // The child inherits this process's environment, so setting or clearing COLUMNS here decides
    // the width it sees.
    const Outcome wide = Talk({"--help"});
    ::setenv("COLUMNS", "50", 1);
    const Outcome narrow = Talk({"--help"});
    ::unsetenv("COLUMNS");
    ASSERT_EQ(wide.status, 0);
    ASSERT_EQ(narrow.status, 0);
    for (const auto& [lines, width] : {std::pair{&wide.lines, 80u}, std::pair{&narrow.lines, 50u}})
        for (const std::string& line : *lines)
            EXPECT_LE(Width(line), width) << line;
    // Shows that COLUMNS had an effect; two identical outputs would pass the word comparison below
    // without testing the wrapping.
    EXPECT_GT(narrow.lines.size(), wide.lines.size());
    // Equal lists in the same order mean that no word was dropped, repeated or cut in two at the
    // narrower width.
    EXPECT_EQ(Words(narrow.lines), Words(wide.lines));
}

TEST(CommandLineTest, HelpShowsTheDemoAndARunOnALanAsExamples) {
    const Outcome help = Talk({"--help"});
    EXPECT_EQ(help.status, 0);
    std::string text;
    for (const auto& line : help.lines)
        text += line + "\n";
    // The searches below start from this heading, so a mention of --demo or of the setting earlier
    // in the help does not count as an example.
    const size_t examples = text.find("Examples:");
    ASSERT_NE(examples, std::string::npos) << text;
    EXPECT_NE(text.find("orvane-talk --demo", examples), std::string::npos) << text;
    EXPECT_NE(text.find("discovery.broadcastAddress=", examples), std::string::npos) << text;
}

TEST(CommandLineTest, VersionPrintsTheProgramAndItsVersion) {
    const Outcome version = Talk({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compares the whole output: a second line, or anything on standard error, would fail it.
    EXPECT_EQ(version.lines, std::vector<std::string>{std::string("orvane-talk ") + build::kVersion});
}

// `says` need only occur somewhere in the single line printed. `name` becomes part of the test's
// name, so it must be unique and hold only characters GoogleTest accepts there.
struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* says;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithOneLineAndStatusTwo) {
    const Outcome run = Talk(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    // Standard error is folded into the output, so one line means one line over both streams. It
    // has to be an ASSERT, since lines[0] below does not exist when nothing was printed.
    ASSERT_EQ(run.lines.size(), 1u) << ::testing::PrintToString(run.lines);
    EXPECT_NE(run.lines[0].find(GetParam().says), std::string::npos) << run.lines[0];
}

// Each case has one thing wrong. Those about another setting also give discovery.handshake,
// directly or through OnLoopback, because leaving it out is an error of its own, as NoHandshake
// shows. Some values sit right at a limit: port 65536 is one above 65535, and 4294967.296 times
// 1000 is 2^32, one more than 32 bits hold. In the control character cases the doubled backslashes
// expect the escapes as visible text, with the line still a single one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        RefusedCase{
            "OutOfRange", {"--set", "discovery.port=0", "--set", "discovery.handshake=1"}, "discovery.port"},
        RefusedCase{"WrongType", {"--set", "discovery.handshake=many"}, "discovery.handshake"},
        RefusedCase{"UnknownKey",
                    {"--set", "discovery.colour=blue", "--set", "discovery.handshake=1"},
                    "discovery.colour"},
        RefusedCase{"NoHandshake", {"--headless"}, "discovery.handshake is not set"},
        // Each of these started and then spun, hung or never searched.
        RefusedCase{"StepRoundingToNothing", OnLoopback({"--set", "fixedDeltaTime=4e-10"}),
                    "fixedDeltaTime: 4e-10 is out of range"},
        RefusedCase{"TimeoutWrappingEnet", OnLoopback({"--set", "link.timeout=4294967.296"}),
                    "link.timeout: 4294967.296 is out of range"},
        RefusedCase{"BroadcastAddressWithASpace",
                    OnLoopback({"--set", "discovery.broadcastAddress=127.255.255.255 "}),
                    "discovery.broadcastAddress: \"127.255.255.255 \" is not an IPv4 address"},
        // A controller's address is a host and a port, nothing more.
        RefusedCase{"ControllerAddressWithAPath",
                    OnLoopback({"--set", "controller.address=10.0.0.5:7777/ctl"}),
                    "--set: controller.address: \"10.0.0.5:7777/ctl\" is not HOST or HOST:PORT: it "
                    "has a path"},
        RefusedCase{"ControllerAddressWithUserInformation",
                    OnLoopback({"--set", "controller.address=operator:pw@10.0.0.5"}),
                    "controller.address: \"operator:pw@10.0.0.5\" is not HOST or HOST:PORT: it has "
                    "user information"},
        RefusedCase{"ControllerAddressWithASpace", OnLoopback({"--set", "controller.address=10.0.0.5 :7777"}),
                    "controller.address: \"10.0.0.5 :7777\" is not HOST or HOST:PORT: it contains a "
                    "space"},
        RefusedCase{"ControllerAddressWithAPortOutOfRange",
                    OnLoopback({"--set", "controller.address=controller.lan:65536"}),
                    "controller.address: \"controller.lan:65536\" is not HOST or HOST:PORT: the port "
                    "65536 is out of range 1..65535"},
        RefusedCase{"LegacyLinkWithoutKey", OnLoopback({"--set", "legacyLink=true"}),
                    "legacyLink: the legacy link needs legacyDiscovery.key"},
        // A value cannot forge a second line nor reach the terminal raw.
        RefusedCase{
            "ControlCharactersInAValue",
            {"--set", "discovery.handshake=1", "--set", "discovery.port=1\norvane-talk: forged\x1b[31m\r"},
            "\"1\\norvane-talk: forged\\x1b[31m\\r\" is not an integer"},
        RefusedCase{"ControlCharactersInAnOption", {"--colour\x1b[2J"}, "--colour\\x1b[2J"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A bad actions file is found before audio, window or network start, and ends the program like
// any other bad input. An endless one (/dev/zero) is refused within the memory bound.
TEST(CommandLineTest, ABadActionsFileEndsTheProgramBeforeAnythingStarts) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("orvane-cli-actions-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string unparseable = (folder / "unparseable.txt").string();
    std::ofstream(unparseable) << "0.5 dump /dev/null\n1 jump\n";
    const std::string large = (folder / "large.txt").string();
    // 5 << 20 is 5242880 bytes, above the 4 MiB limit of 4194304.
    std::ofstream(large) << std::string(5 << 20, '#');
    // Passing the folder itself covers a path that exists but cannot be read as a file; it must
    // give the same message as an absent one. /dev/zero has no end and reports no length, so its
    // refusal has to come from counting what was read.
    const std::pair<std::string, std::string> cases[] = {
        {unparseable, unparseable + ":2: unknown action \"jump\""},
        {(folder / "absent.txt").string(), "cannot read the actions file"},
        {folder.string(), "cannot read the actions file"},
        {large, "larger than 4 MiB"},
        {"/dev/zero", "/dev/zero: the actions file is larger than 4 MiB"},
    };
    for (const auto& [file, says] : cases) {
        // OnLoopback supplies the handshake and the other settings, which leaves the actions file
        // as the only bad input.
        const Outcome run = Talk(OnLoopback({"--actions", file}));
        EXPECT_EQ(run.status, 2) << file;
        ASSERT_EQ(run.lines.size(), 1u) << file << ": " << ::testing::PrintToString(run.lines);
        EXPECT_NE(run.lines[0].find(says), std::string::npos) << run.lines[0];
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace orvane
