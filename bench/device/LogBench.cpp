// What a burst of debug lines costs the thread that writes them, with the console at its default
// (warning) and every line going to the log file.
#include "platform/device/Log.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// 1,000 debug lines of about 80 characters, as a reconnect or a patient list writes them.
void BurstOfDebugLinesToTheFile(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("orvane-log-bench-" + std::to_string(::getpid()));
    std::string error;
    if (!log::OpenFile(folder / "orvane-talk.log", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const log::Level level = log::CurrentLevel();
    log::SetLevel(log::Level::Warning);
    constexpr int kLines = 1000;
    for (auto _ : state)
        for (int i = 0; i < kLines; ++i)
            log::Debug("Received CmdUpdateHeadsetList from the controller: headset {} of {}, Bay {}", i,
                       kLines, i % 12);
    state.SetItemsProcessed(state.iterations() * kLines);
    log::SetLevel(level);
    log::CloseFile();
    fs::remove_all(folder);
}
BENCHMARK(BurstOfDebugLinesToTheFile)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
