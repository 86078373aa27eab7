/*
 * Starts another program as a child process and ties its life to this object. The constructor
 * forks and execs, and returns only once the exec has succeeded or throws with the reason it
 * failed; the destructor asks the child to end and kills it if it lingers. Locate finds the path
 * to start, which matters because execv does not search PATH.
 */
#include "app/ChildProgram.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane {

ChildProgram::ChildProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        throw std::invalid_argument("no program to start");
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork so that the child can tell whether its parent has already gone.
    const pid_t parent = getpid();
    // Reports a failed exec through a pipe that exec closes on success.
    int failure[2];
    if (pipe2(failure, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot start ") + arguments[0] + ": " + std::strerror(errno));
    _pid = fork();
    if (_pid < 0) {
        close(failure[0]);
        close(failure[1]);
        throw std::runtime_error(std::string("cannot start ") + arguments[0] + ": " + std::strerror(errno));
    }
    if (_pid == 0) {
        // Linux sends this signal when the thread that forked ends, not just the whole process, so
        // the constructing thread must outlive the child. A parent that died before this call
        // would send nothing, hence the check that follows.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127); // the parent is already gone
        // The remote ignores nothing the child needs; give it the default signal handling.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        execv(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] auto written = write(failure[1], &error, sizeof error);
        _exit(127);
    }
    // The parent's own copy of the write end must go first, or the read below would never see the
    // end of the pipe after a successful exec.
    close(failure[1]);
    int error = 0;
    const auto got = read(failure[0], &error, sizeof error);
    close(failure[0]);
    if (got == sizeof error) {
        // A constructor that throws gets no destructor call, so the failed child is reaped here.
        waitpid(_pid, nullptr, 0);
        _pid = -1;
        throw std::runtime_error(std::string("cannot start ") + arguments[0] + ": " + std::strerror(error));
    }
}

ChildProgram::~ChildProgram() {
    // A pid of 0 or below would make kill signal a whole group of processes.
    if (_pid <= 0)
        return;
    kill(_pid, SIGTERM);
    // Polls 200 times, 10 ms apart, giving the child about two seconds to end by itself.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(_pid, nullptr, WNOHANG) == _pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
}

std::filesystem::path ChildProgram::Locate(const std::string& name,
                                           const std::filesystem::path& buildTreeFolder) {
    std::error_code error;
    // The folder of the running executable is tried before the build tree. If the link cannot be
    // read, that candidate stays empty and is skipped; an empty result means neither place has an
    // executable of that name.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    for (const std::filesystem::path& candidate :
         {error ? std::filesystem::path{} : self.parent_path() / name, buildTreeFolder / name})
        if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

} // namespace orvane
