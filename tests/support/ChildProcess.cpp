#include "support/ChildProcess.h"

#include "platform/device/ChildSpawn.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orvane::test {
namespace {

std::optional<std::string> VariableNow(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The folders the programs write into: their state (the log, the last controller) and their data
// (the session records).
constexpr const char* kUserFolders[] = {"XDG_STATE_HOME", "XDG_DATA_HOME"};

// The folders as the test process found them, before a test could set its own.
const std::optional<std::string> kInherited[] = {VariableNow(kUserFolders[0]), VariableNow(kUserFolders[1])};

// A folder of this test process (made on first use, removed at its exit) holding one folder of
// each kind.
class PrivateUserFolders {
public:
    std::string Folder(const char* variable) {
        if (_root.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "orvane-test-home-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                return {};
            _root = pattern;
        }
        return _root + "/" + variable;
    }
    ~PrivateUserFolders() {
        std::error_code ignored;
        if (!_root.empty())
            std::filesystem::remove_all(_root, ignored);
    }

private:
    std::string _root;
};

// The environment of a child: this process's, with each user folder set to a private one unless
// the test has set one of its own.
std::vector<std::string> ChildEnvironment() {
    static PrivateUserFolders folders;
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    for (size_t i = 0; i < std::size(kUserFolders); ++i) {
        const std::string name = kUserFolders[i];
        if (VariableNow(name.c_str()) != kInherited[i])
            continue; // the test chose this one
        std::erase_if(environment,
                      [&name](const std::string& entry) { return entry.starts_with(name + "="); });
        if (const std::string folder = folders.Folder(name.c_str()); !folder.empty())
            environment.push_back(name + "=" + folder);
    }
    return environment;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    // The child dies with the test, even when the test crashes or is killed by its timeout, so no
    // server outlives it.
    try {
        const SpawnedChild child = SpawnChild(
            arguments,
            {.parentDeathSignal = SIGKILL, .output = ChildOutput::Piped, .environment = ChildEnvironment()});
        _pid = child.pid;
        _output = child.output;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
    }
}

ChildProcess::~ChildProcess() {
    if (_pid > 0 && !_status) {
        kill(_pid, SIGKILL);
        Wait(std::chrono::seconds(10));
    }
    if (_output >= 0)
        close(_output);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        size_t newline = _pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = _pending.substr(0, newline);
            _pending.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd ready{_output, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buffer[512];
        ssize_t count = read(_output, buffer, sizeof buffer);
        if (count <= 0)
            return std::nullopt;
        _pending.append(buffer, static_cast<size_t>(count));
    }
}

void ChildProcess::Signal(int signal) {
    if (_pid > 0 && !_status)
        kill(_pid, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (_pid > 0 && !_status) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return _status;
}

int ReadListeningPort(ChildProcess& process, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    constexpr std::string_view kPrefix = "listening on ";
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        std::optional<std::string> line = process.ReadLine(left);
        if (!line)
            return 0;
        if (line->rfind(kPrefix, 0) == 0)
            return std::stoi(line->substr(line->rfind(':') + 1));
    }
}

int FreeLoopbackPort(PortKind kind) {
    int socket = ::socket(AF_INET, (kind == PortKind::Udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(socket);
    return port;
}

} // namespace orvane::test
