/*
 * Runs a helper process for the lifetime of one object and finds that helper's executable on disk.
 */
#include "app/ChildProgram.h"

#include "platform/device/ChildSpawn.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane {

ChildProgram::ChildProgram(const std::vector<std::string>& arguments)
    : _pid(SpawnChild(arguments, ChildSpawnOptions{}).pid) {}

ChildProgram::~ChildProgram() {
    if (_pid <= 0)
        return;
    kill(_pid, SIGTERM);
    // WNOHANG makes each check return at once, so a child that exits early ends the wait; 200
    // rounds of 10 ms give the two seconds.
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
    // If the link cannot be read, the first candidate is an empty path, which is skipped, and only
    // the build tree is tried.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    for (const std::filesystem::path& candidate :
         {error ? std::filesystem::path{} : self.parent_path() / name, buildTreeFolder / name})
        if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

} // namespace orvane
