/*
 * Starts a program with fork and exec, and waits until it is known whether the exec worked. Both
 * pointer arrays are built before the fork, because the child must not allocate. The child sends
 * errno through a close-on-exec pipe if exec fails; end of file there tells the parent it
 * succeeded. The parent then returns the pid, or reaps the child and throws.
 */
#include "platform/device/ChildSpawn.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {
namespace {

[[noreturn]] void Refuse(const std::string& program, int error) {
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
}

struct Pipe {
    int read = -1;
    int write = -1;
    void Close() {
        for (int* end : {&read, &write})
            if (*end >= 0) {
                ::close(*end);
                *end = -1;
            }
    }
};

Pipe OpenPipe(const std::string& program) {
    int ends[2];
    // Both ends are close-on-exec from birth, so a fork in another thread cannot leak them into
    // its program.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        Refuse(program, errno);
    return {ends[0], ends[1]};
}

} // namespace

SpawnedChild SpawnChild(const std::vector<std::string>& arguments, const ChildSpawnOptions& options) {
    if (arguments.empty())
        throw std::invalid_argument("no program to start");
    const std::string& program = arguments.front();
    // The pointers refer to strings owned by `arguments`, which must stay unchanged until the
    // exec.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (options.environment) {
        for (const std::string& variable : *options.environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
    }

    // A failed exec is reported through a pipe that a successful exec closes.
    Pipe failure = OpenPipe(program);
    Pipe output;
    if (options.output == ChildOutput::Piped) {
        // Pipe has no destructor, so the first pipe is closed by hand.
        try {
            output = OpenPipe(program);
        } catch (...) {
            failure.Close();
            throw;
        }
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        failure.Close();
        output.Close();
        Refuse(program, error);
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::prctl(PR_SET_PDEATHSIG, options.parentDeathSignal);
        // A parent that died before the prctl call would never trigger the signal.
        if (::getppid() != parent)
            ::_exit(127); // the parent is already gone
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        if (output.write >= 0)
            ::dup2(output.write, STDOUT_FILENO);
        if (options.environment)
            ::execve(argv[0], argv.data(), envp.data());
        else
            ::execv(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] auto written = ::write(failure.write, &error, sizeof error);
        ::_exit(127);
    }
    ::close(failure.write);
    // While the parent held a write end, the read below could not reach end of file.
    failure.write = -1;
    if (output.write >= 0) {
        ::close(output.write);
        output.write = -1;
    }
    int error = 0;
    const auto got = ::read(failure.read, &error, sizeof error);
    failure.Close();
    // A full int is the child's errno; reaping it leaves no zombie.
    if (got == sizeof error) {
        ::waitpid(pid, nullptr, 0);
        output.Close();
        Refuse(program, error);
    }
    return {pid, output.read};
}

} // namespace orvane
