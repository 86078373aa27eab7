#include "faults/FaultFixture.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

namespace orvane::test {

namespace fs = std::filesystem;

void FaultFixture::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        fmt::format("orvane-faults-{}-{}-{}", ::getpid(), info->test_suite_name(), info->name());
    std::replace(name.begin(), name.end(), '/', '_');
    folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The remotes remember their controller in the test's folder, not in the user's state folder.
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    handshake = std::to_string(std::random_device{}() | 1u);
}

// HasFailure also counts EXPECT failures, so the files survive for those too; a skipped test has
// its folder removed.
void FaultFixture::TearDown() {
    lab.reset();
    if (!HasFailure())
        fs::remove_all(folder);
    else
        std::cerr << "fault run kept in " << folder << '\n';
}

// Only reports the outcome: the caller does the skipping. The lab object stays set on failure so
// that its problem() can still be read.
bool FaultFixture::MakeLab(int hosts) {
    lab = std::make_unique<NetworkLab>(hosts);
    return lab->ok();
}

// The responses key must come before the first table header, or TOML would make it part of that
// table. Strings are quoted by the JSON writer, whose escapes for quotes and backslashes TOML
// basic strings share. The labels are not written; they are only what a test expects to see.
std::string FaultFixture::WriteScenario(const std::string& name, const ScenarioText& scenario) const {
    std::ostringstream text;
    text << "responses = [";
    for (std::size_t i = 0; i < scenario.responses.size(); ++i)
        text << (i ? ", " : "") << nlohmann::json(scenario.responses[i]).dump();
    text << "]\n\n[link]\ntimeout = " << linkTimeout << "\n\n";
    for (std::size_t i = 0; i < scenario.headsets.size(); ++i)
        text << "[[headsets]]\nname = " << nlohmann::json(scenario.headsets[i]).dump()
             << "\naddress = \"10.77.9." << (i + 1) << ":18441\"\n\n";
    text << scenario.extra;
    const std::string path = Path(name);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path) << text.str();
    return path;
}

std::unique_ptr<ChildProcess> FaultFixture::StartSimulator(const std::string& scenarioFile,
                                                           const std::string& eventsName,
                                                           const std::vector<std::string>& moreArguments,
                                                           int host) {
    std::vector<std::string> command{ORVANE_CONTROLLER_SIM,
                                     scenarioFile,
                                     "--events",
                                     Path(eventsName),
                                     "--listen",
                                     lab->Address(host),
                                     "--set",
                                     "discovery.handshake=" + handshake,
                                     "--set",
                                     "logLevel=warning"};
    command.insert(command.end(), moreArguments.begin(), moreArguments.end());
    auto sim = std::make_unique<ChildProcess>(lab->On(host, command));
    EXPECT_GT(ReadListeningPort(*sim, std::chrono::seconds(10)), 0) << "the simulator did not start";
    return sim;
}

std::unique_ptr<ChildProcess> FaultFixture::StartRemote(const std::string& actions, int host,
                                                        const std::vector<std::string>& moreSettings) {
    const std::string actionsFile = Path(fmt::format("actions-{}-{}.txt", host, _remotesStarted++));
    std::ofstream(actionsFile) << actions;
    const std::string broadcast = broadcastAddress.empty() ? lab->BroadcastAddress() : broadcastAddress;
    std::vector<std::string> command{ORVANE_TALK, "--headless",
                                     "--actions", actionsFile,
                                     "--set",     "discovery.handshake=" + handshake,
                                     "--set",     "discovery.broadcastAddress=" + broadcast,
                                     "--set",     fmt::format("discovery.interval={}", discoveryInterval),
                                     "--set",     fmt::format("link.timeout={}", linkTimeout),
                                     "--set",     "logLevel=warning"};
    for (const auto& setting : moreSettings) {
        command.push_back("--set");
        command.push_back(setting);
    }
    return std::make_unique<ChildProcess>(lab->On(host, command));
}

// The step must be positive or the loop does not end. Times are summed in floating point, so
// rounding decides whether a dump lands exactly on the end time. Five padded digits make name
// order equal number order, which ReadBoards relies on when sorting.
std::string FaultFixture::DumpSeries(double from, double to, double step, const std::string& folder,
                                     const std::string& prefix) {
    std::string actions;
    int index = 0;
    for (double at = from; at <= to; at += step)
        actions += fmt::format("{:.3f} dump {}/{}-{:05d}.json\n", at, folder, prefix, index++);
    return actions;
}

std::string Patient(const std::string& name, const std::string& model) {
    return fmt::format("[[patients]]\nname = {}\nmodel = {}\nclothing = \"1\"\n\n",
                       nlohmann::json(name).dump(), nlohmann::json(model).dump());
}

// Gives nullopt for a file that cannot be opened or parsed, such as a dump cut off halfway.
std::optional<Board> ReadBoard(const fs::path& file) {
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    nlohmann::json dump;
    try {
        dump = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    Board board;
    board.written = fs::last_write_time(file);
    // Buttons match by exact path, so clones sharing a path each add an entry. A headset has to
    // sit directly under the content path: ".../Content/X" counts, but ".../Content/X/Label" is a
    // part of it and does not.
    for (const auto& object : dump["objects"]) {
        const std::string path = object.value("path", "");
        if (path == "Canvas/NetworkingPanel/Description")
            board.status = object.value("text", "");
        // Clones count whether shown or not: a hidden leftover is still a leftover.
        if (path == "Canvas/Header/PatientName")
            board.activePatient = object.value("text", "");
        else if (path == kPatientButtonPath)
            board.patients.push_back(object.value("button", ""));
        else if (path == kResponseButtonPath)
            board.responses.push_back(object.value("button", ""));
        else if (path.rfind(kHeadsetContentPath, 0) == 0 &&
                 path.find('/', sizeof(kHeadsetContentPath) - 1) == std::string::npos)
            board.headsets.push_back(object.value("button", ""));
    }
    return board;
}

std::vector<Board> FaultFixture::ReadBoards(const std::string& prefix) const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix + "-", 0) == 0 &&
            entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory iteration has no defined order.
    std::sort(files.begin(), files.end());
    std::vector<Board> boards;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (auto board = ReadBoard(files[i])) {
            // The index is the position among all matching files, so an unreadable one leaves a
            // gap: if the second of three fails, the boards carry 0 and 2. Tests turn it back into
            // a time, e.g. 0.5 + 3 * 0.1 = 0.8 s.
            board->index = static_cast<int>(i);
            boards.push_back(std::move(*board));
        }
    return boards;
}

std::vector<nlohmann::json> FaultFixture::ReadEvents(const std::string& eventsName) const {
    std::vector<nlohmann::json> events;
    std::ifstream file(Path(eventsName));
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.back() != '}')
            continue; // a line still being written
        // A half-written line can still end in '}' when it stops after a nested object, so a parse
        // failure is skipped too.
        try {
            events.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::exception&) {
        }
    }
    return events;
}

// Rereads the log from its start on every pass, so `count` is the total since the log began, and
// calls logged before this wait are included. Waiting for a second call needs a count of 2.
bool FaultFixture::WaitForCommand(const std::string& eventsName, const std::string& call,
                                  std::chrono::milliseconds timeout, int count) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int seen = 0;
        for (const auto& event : ReadEvents(eventsName))
            if (event.value("event", "") == "command" && event.value("call", "") == call)
                ++seen;
        if (seen >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Takes the first process that reports a VmRSS line. One that has already exited has no status
// file to read, and the loop moves on. For "VmRSS:  5120 kB" the label's six characters are cut
// off, and stol skips the blanks and stops at the unit, giving 5120.
long FaultFixture::ResidentKiB(int host) const {
    for (int pid : lab->Pids(host)) {
        std::ifstream status(fmt::format("/proc/{}/status", pid));
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
    }
    return 0;
}

} // namespace orvane::test
