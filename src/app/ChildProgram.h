#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvane {

// A helper program this one starts and owns (the demo's controller simulator). It inherits
// standard output and error. The destructor ends it (SIGTERM, then SIGKILL after two seconds) and
// reaps it; it also gets SIGTERM when this process dies without that. Main thread.
//
//   ChildProgram sim({"/usr/bin/orvane-controller-sim", scenario, "--listen", "127.0.0.1"});
class ChildProgram {
public:
    // Starts `arguments[0]` with the rest as its arguments (no shell). Throws std::runtime_error
    // when it cannot be started.
    explicit ChildProgram(const std::vector<std::string>& arguments);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    int pid() const { return _pid; }

    // The program `name` next to this executable, else in `buildTreeFolder`; empty when neither
    // has it.
    static std::filesystem::path Locate(const std::string& name,
                                        const std::filesystem::path& buildTreeFolder);

private:
    int _pid = -1;
};

} // namespace orvane
