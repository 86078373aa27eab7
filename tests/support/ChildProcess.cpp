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

std::optional<std::string> StateHomeNow() {
    const char* value = std::getenv("XDG_STATE_HOME");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// XDG_STATE_HOME as the test process found it, before a test could set its own.
const std::optional<std::string> kInheritedStateHome = StateHomeNow();

// A state folder of this test process (made on first use, removed at its exit).
class PrivateStateHome {
public:
    const std::string& Folder() {
        if (_folder.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "orvane-test-state-XXXXXX").string();
            if (::mkdtemp(pattern.data()))
                _folder = pattern;
        }
        return _folder;
    }
    ~PrivateStateHome() {
        std::error_code ignored;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, ignored);
    }

private:
    std::string _folder;
};

// The environment of a child: this process's, with XDG_STATE_HOME set to the private state folder
// unless the test has set one of its own.
std::vector<std::string> ChildEnvironment() {
    static PrivateStateHome stateHome;
    const bool testChoseOne = StateHomeNow() != kInheritedStateHome;
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (testChoseOne || std::strncmp(*variable, "XDG_STATE_HOME=", 15) != 0)
            environment.emplace_back(*variable);
    if (!testChoseOne && !stateHome.Folder().empty())
        environment.push_back("XDG_STATE_HOME=" + stateHome.Folder());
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
