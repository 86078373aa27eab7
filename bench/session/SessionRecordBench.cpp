// What recording costs the main thread: one event stamped and queued, and a burst of 1,000 in one
// frame, against the frame budget of 16.7 ms. The file is written by the record's own thread.
#include "session/SessionRecord.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("orvane-session-bench-" + std::to_string(::getpid()));
}

void BM_SessionRecordAdd(benchmark::State& state) {
    const auto folder = BenchFolder();
    {
        orvane::SessionRecord record(folder, nullptr);
        const std::string patient = "John Carter";
        for (auto _ : state)
            record.Add("responseSent", {{"patient", patient}, {"response", "I Can't Breathe"}});
        record.Flush();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SessionRecordAdd);

// 1,000 events in one frame (a script of presses): the main thread's share.
void BM_SessionRecordBurst(benchmark::State& state) {
    const auto folder = BenchFolder();
    {
        orvane::SessionRecord record(folder, nullptr);
        for (auto _ : state) {
            for (int i = 0; i < 1000; ++i)
                record.Add("responseSent", {{"patient", "John Carter"}, {"response", "Help Me"}});
            state.PauseTiming();
            record.Flush();
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SessionRecordBurst)->Unit(benchmark::kMicrosecond);

} // namespace
