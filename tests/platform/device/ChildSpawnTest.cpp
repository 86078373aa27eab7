#include "platform/device/ChildSpawn.h"

#include <chrono>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

// The child's wait status, or nothing when it has not ended within the deadline.
std::optional<int> WaitStatus(int pid, std::chrono::seconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

TEST(ChildSpawnTest, AProgramThatCannotBeStartedRaisesWithItsNameAndTheReason) {
    try {
        SpawnChild({"/nonexistent/orvane-helper", "--flag"}, {});
        FAIL() << "a missing program was started";
    } catch (const std::runtime_error& failure) {
        EXPECT_THAT(failure.what(), ::testing::HasSubstr("/nonexistent/orvane-helper"));
        EXPECT_THAT(failure.what(), ::testing::HasSubstr("No such file"));
    }
    EXPECT_THROW(SpawnChild({"/etc/hostname"}, {}), std::runtime_error); // not executable
    EXPECT_THROW(SpawnChild({}, {}), std::invalid_argument);
}

TEST(ChildSpawnTest, PipedOutputCarriesTheArgumentsAsGivenWithoutAShell) {
    const SpawnedChild child = SpawnChild({"/bin/echo", "two words", "$HOME;", "*"},
                                          {.output = ChildOutput::Piped, .environment = {}});
    ASSERT_GE(child.output, 0);
    std::string written;
    char buffer[256];
    for (ssize_t count; (count = read(child.output, buffer, sizeof buffer)) > 0;)
        written.append(buffer, static_cast<size_t>(count));
    close(child.output);
    EXPECT_EQ(written, "two words $HOME; *\n");
    const auto status = WaitStatus(child.pid);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(ChildSpawnTest, AChildOfAProgramThatIgnoresTerminationStillEndsOnIt) {
    // exec keeps ignored signals ignored; a helper must not inherit that from the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGTERM, &ignore, &before);
    const SpawnedChild child = SpawnChild({"/bin/sleep", "60"}, {});
    sigaction(SIGTERM, &before, nullptr);
    EXPECT_EQ(child.output, -1);

    kill(child.pid, SIGTERM);
    const auto status = WaitStatus(child.pid);
    if (!status) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
    ASSERT_TRUE(status) << "the helper ignored SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
}

} // namespace
} // namespace orvane
