#pragma once

#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

enum class ChildOutput {
    Inherited, // the child writes to this process's standard output
    Piped      // the child's standard output goes into a pipe the caller reads
};

struct ChildSpawnOptions {
    // Sent to the child when the thread that started it ends (the process dying included), so a
    // helper never outlives the program that owns it.
    int parentDeathSignal = SIGTERM;
    ChildOutput output = ChildOutput::Inherited;
    // The child's environment as NAME=VALUE entries; none: this process's.
    std::optional<std::vector<std::string>> environment;
};

struct SpawnedChild {
    int pid = -1;
    // The read end of the child's standard output (close-on-exec), or -1 when inherited.
    int output = -1;
};

// Starts `arguments[0]` with the rest as its arguments: no shell, this process's environment (or
// the options' one),
// and the default handling of SIGINT and SIGTERM (a program that ignores them must not pass that
// on). Throws std::runtime_error naming the program and the reason when it cannot be started (no
// such file, not executable, no process left); the caller then owns nothing. The caller reaps the
// child (waitpid) and closes `output`. Any thread, but the death signal follows that thread.
//
//   SpawnedChild sim = SpawnChild({"/usr/bin/orvane-controller-sim", scenario}, {});
SpawnedChild SpawnChild(const std::vector<std::string>& arguments, const ChildSpawnOptions& options);

} // namespace orvane
