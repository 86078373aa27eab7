// What a running orvane-talk writes where: the console from warnings up unless logLevel says
// otherwise, the log file under XDG_STATE_HOME from debug up, and an unwritable state folder costs
// one warning, not the run.
#include "support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A debug line every searching remote writes once it runs.
constexpr const char* kDebugLine = "Voice chat on as player";

// A state folder of this test's own, set as XDG_STATE_HOME for the programs it starts.
class StateHome {
public:
    StateHome() : _folder(fs::temp_directory_path() / ("orvane-console-" + std::to_string(::getpid()))) {
        fs::remove_all(_folder);
        fs::create_directories(_folder);
        ::setenv("XDG_STATE_HOME", _folder.c_str(), 1);
    }
    ~StateHome() { fs::remove_all(_folder); }
    const fs::path& folder() const { return _folder; }
    fs::path LogFile() const { return _folder / "orvane-talk" / "orvane-talk.log"; }

private:
    fs::path _folder;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A headless remote searching the loopback broadcast on a port of its own, standard error folded
// into its output.
std::unique_ptr<test::ChildProcess> StartRemote(const std::vector<std::string>& sets) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", ORVANE_TALK, "--headless"};
    std::vector<std::string> all{
        "discovery.broadcastAddress=127.255.255.255", "legacyDiscovery.broadcastAddress=127.255.255.255",
        "localAddressProbeHost=127.0.0.1", "discovery.handshake=1",
        "discovery.port=" + std::to_string(test::FreeLoopbackPort(test::PortKind::Udp))};
    all.insert(all.end(), sets.begin(), sets.end());
    for (const std::string& set : all)
        command.insert(command.end(), {"--set", set});
    return std::make_unique<test::ChildProcess>(command);
}

// Waits (20 s at most) until `file` holds `text`.
bool WaitForFileText(const fs::path& file, std::string_view text) {
    for (const auto deadline = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms))
        if (ReadAll(file).find(text) != std::string::npos)
            return true;
    return false;
}

// Stops `remote` and returns every console line it wrote; `status` gets its exit status.
std::vector<std::string> StopAndReadConsole(test::ChildProcess& remote, int& status) {
    remote.Signal(SIGTERM);
    std::vector<std::string> lines;
    while (auto line = remote.ReadLine(20s))
        lines.push_back(*line);
    status = remote.Wait(10s).value_or(-1);
    return lines;
}

bool AnyContains(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

struct ConsoleCase {
    const char* name;
    std::vector<std::string> sets;
    bool consoleShowsDebug;
};

class ConsoleLevel : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleLevel, DecidesTheConsoleWhileTheFileGetsEveryDebugLine) {
    const StateHome state;
    auto remote = StartRemote(GetParam().sets);
    ASSERT_TRUE(WaitForFileText(state.LogFile(), kDebugLine)) << ReadAll(state.LogFile());
    int status = -1;
    const std::vector<std::string> console = StopAndReadConsole(*remote, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(AnyContains(console, kDebugLine), GetParam().consoleShowsDebug)
        << ::testing::PrintToString(console);
    // Written at the end as well: the last lines are not lost in a buffer.
    EXPECT_NE(ReadAll(state.LogFile()).find(" debug Voice chat off."), std::string::npos);
    // Private to the user: the folder made for it and the file.
    EXPECT_EQ(fs::status(state.LogFile().parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(state.LogFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleLevel,
                         ::testing::Values(ConsoleCase{"ByDefault", {}, false},
                                           ConsoleCase{"AtLogLevelDebug", {"logLevel=debug"}, true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ConsoleLogTest, AnUnwritableStateFolderCostsOneWarningAndTheRemoteRunsOn) {
    const StateHome state;
    // A file where the state folder should be: no folder can be made in it, not even by root.
    const fs::path notAFolder = state.folder() / "not-a-folder";
    std::ofstream(notAFolder) << "x";
    ::setenv("XDG_STATE_HOME", notAFolder.c_str(), 1);
    auto remote = StartRemote({"logLevel=debug"});
    std::vector<std::string> console;
    for (auto line = remote->ReadLine(20s); line; line = remote->ReadLine(20s)) {
        console.push_back(*line);
        if (line->find(kDebugLine) != std::string::npos)
            break; // running past the failure
    }
    ASSERT_TRUE(AnyContains(console, kDebugLine)) << ::testing::PrintToString(console);
    int status = -1;
    for (std::string& line : StopAndReadConsole(*remote, status))
        console.push_back(std::move(line));
    EXPECT_EQ(status, 0);
    const auto warnings = std::count_if(console.begin(), console.end(), [](const std::string& line) {
        return line.find("log file") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1) << ::testing::PrintToString(console);
    EXPECT_TRUE(AnyContains(console, notAFolder.string())) << ::testing::PrintToString(console);
}

} // namespace
} // namespace orvane
