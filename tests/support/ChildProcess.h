#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program started by a test (through SpawnChild, as the program starts its helpers), with its
// standard output readable line by line. A program that cannot be started is reported on standard
// error and leaves Started() false. The destructor kills it (SIGKILL) and reaps it, and it is
// killed as well when the test process dies, so a failing or crashing test leaves nothing running.
// (Strictly: when the thread that started it ends; start children from the test's own thread.)
// Unless the test sets XDG_STATE_HOME or XDG_DATA_HOME itself, children get folders of the test
// process's own (removed at its exit), so no test writes the remote's log or session records into
// the user's folders.
//
//   ChildProcess sim({simPath, "--listen", "127.0.0.1:0", ...});
//   auto line = sim.ReadLine(std::chrono::seconds(20));   // "listening on 127.0.0.1:40123"
namespace orvane::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return _pid > 0; }
    int pid() const { return _pid; }
    // The next line of standard output (without the newline), or nothing at the end or timeout.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    void Signal(int signal);
    // Waits for the exit; the exit status (128 + signal when killed), or nothing on timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    int _pid = -1;
    int _output = -1;
    std::string _pending;
    std::optional<int> _status;
};

// The port of the next "listening on HOST:PORT" line (other lines skipped), or 0.
int ReadListeningPort(ChildProcess& process, std::chrono::milliseconds timeout);

enum class PortKind { Tcp, Udp };

// A port that was free a moment ago on 127.0.0.1 (for programs that cannot pick their own).
int FreeLoopbackPort(PortKind kind = PortKind::Tcp);

} // namespace orvane::test
