// scripts/demo tells where the controller simulator's event log is and keeps it after the demo.
// The script runs in a copy of the tree whose installer, cmake and programs are stand-ins: the
// simulator writes one event and listens, the remote ends at once.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes the file at the end of its statement, so the script is complete
// before it is made executable, and an existing file is overwritten.
void WriteProgram(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n" << text;
    fs::permissions(file, fs::perms::owner_all);
}

// A missing file reads as an empty string, so a comparison fails on it instead of throwing.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts matches that do not overlap: "aa" occurs once in "aaa", as the search resumes behind each
// match. `part` must not be empty, or the search would never advance.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(DemoScriptTest, PrintsWhereTheEventLogIsAtStartAndEndAndKeepsIt) {
    const fs::path tree = fs::temp_directory_path() / ("orvane-demo-script-" + std::to_string(::getpid()));
    fs::remove_all(tree);
    fs::create_directories(tree / "scripts");
    fs::copy_file(fs::path(ORVANE_SOURCE_FOLDER) / "scripts" / "demo", tree / "scripts" / "demo");
    WriteProgram(tree / "scripts" / "install-deps", "exit 0\n");
    WriteProgram(tree / "bin" / "cmake", "exit 0\n");
    fs::create_directories(tree / "tools" / "controller-sim");
    std::ofstream(tree / "tools" / "controller-sim" / "example-scenario.toml")
        << "[discovery]\nhandshake = 1\n";
    // Takes the value after --events as its log path and writes the event before it reports
    // listening. With exec, sleep takes over the shell's process id, so a signal sent to that id
    // ends the sleep itself.
    WriteProgram(tree / "build" / "demo" / "tools" / "controller-sim" / "orvane-controller-sim",
                 "while [ $# -gt 0 ]; do [ \"$1\" = --events ] && events=$2; shift; done\n"
                 "echo '{\"event\":\"connect\"}' >\"$events\"\n"
                 "echo 'listening on 127.0.0.1:7777'\n"
                 "exec sleep 60\n");
    WriteProgram(tree / "build" / "demo" / "src" / "app" / "orvane-talk", "exit 0\n");

    const fs::path state = tree / "state";
    // The tree's bin folder comes first in PATH, so its cmake is found before an installed one.
    // popen captures standard output only, hence 2>&1.
    const std::string command = "cd '" + tree.string() + "' && PATH='" + (tree / "bin").string() +
                                ":'\"$PATH\" XDG_STATE_HOME='" + state.string() + "' bash scripts/demo 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // Reads to the end before pclose, so a full pipe cannot block the script.
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
    EXPECT_EQ(::pclose(pipe), 0) << output;

    const fs::path events = state / "orvane-talk" / "demo-events.jsonl";
    EXPECT_EQ(Occurrences(output, events.string()), 2u) << output;
    EXPECT_EQ(ReadAll(events), "{\"event\":\"connect\"}\n");
    EXPECT_EQ(fs::status(events.parent_path()).permissions(), fs::perms::owner_all);
    fs::remove_all(tree);
}

} // namespace
} // namespace orvane
