// orvane-talk's command line: --help lists every option and every setting, and bad or missing
// settings end the program with one line and status 2 before any window opens.
#include "app/SettingsHelp.h"
#include "platform/device/SettingsSchema.h"
#include "tools/headset-sim/ChildProcess.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

struct Outcome {
    // Stays -1 unless an exit status is obtained, which matches neither the 0 nor the 2 the tests
    // expect.
    int status = -1;
    std::vector<std::string> lines;
};

// Runs orvane-talk with `arguments`, standard error folded into the output.
Outcome Talk(std::vector<std::string> arguments) {
    // The shell takes the program as $0 and the arguments as "$@", so values with spaces stay
    // whole. With exec the program replaces the shell, and the status waited for is its own.
    std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", ORVANE_TALK};
    command.insert(command.end(), arguments.begin(), arguments.end());
    test::ChildProcess talk(command);
    Outcome run;
    // The ten seconds apply to each line, not to the whole run.
    while (auto line = talk.ReadLine(10s))
        run.lines.push_back(*line);
    run.status = talk.Wait(10s).value_or(-1);
    return run;
}

TEST(CommandLineTest, HelpListsEveryOptionAndEverySettingWithItsMeaning) {
    const Outcome help = Talk({"--help"});
    EXPECT_EQ(help.status, 0);
    std::string text;
    // The newline put back after each line keeps a name from being matched across two lines.
    for (const auto& line : help.lines)
        text += line + "\n";
    for (const char* option :
         {"--headless", "--demo", "--window-size", "--actions", "--print-catalogue", "--config", "--set"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // Going through the schema itself makes a newly added setting fail here until it has a meaning
    // and appears in the help under both its key and its environment name.
    for (const SettingDefinition& setting : SettingsSchema()) {
        EXPECT_FALSE(SettingsHelp::Meaning(setting.key).empty())
            << setting.key << " has no meaning in --help";
        EXPECT_NE(text.find(std::string(setting.key)), std::string::npos) << setting.key;
        EXPECT_NE(text.find(SettingEnvironmentName(setting.key)), std::string::npos) << setting.key;
    }
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    // Text the single line must contain, not the whole message.
    const char* says;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithOneLineAndStatusTwo) {
    const Outcome run = Talk(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    // Must stop the test on failure, since the next check reads the first line.
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_NE(run.lines[0].find(GetParam().says), std::string::npos) << run.lines[0];
}

// The out-of-range and unknown-key cases also pass a valid handshake, so that the complaint is
// about the bad setting and not about a missing handshake. The names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefusedCase{"OutOfRange",
                                  {"--set", "discovery.port=0", "--set", "discovery.handshake=1"},
                                  "discovery.port"},
                      RefusedCase{"WrongType", {"--set", "discovery.handshake=many"}, "discovery.handshake"},
                      RefusedCase{"UnknownKey",
                                  {"--set", "discovery.colour=blue", "--set", "discovery.handshake=1"},
                                  "discovery.colour"},
                      RefusedCase{"NoHandshake", {"--headless"}, "discovery.handshake is not set"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace orvane
