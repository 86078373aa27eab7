// Our media player on live loopback streams, timed as the operator sees it. Needs two streams
// (run by bench/media/compare-players, which also times other players on the same streams):
//   ORVANE_BENCH_STREAM_A, ORVANE_BENCH_STREAM_B  stream URLs (credentials included)
//
//   first picture: Play until the first picture is in the mailbox
//   switch:        Stop + Play of the other stream until its first picture
//   steady state:  how far the shown picture's timestamp is behind the wall clock of the stream
//                  (the picture stamped t is captured t after the server's answer), the share of
//                  frames never shown, the longest time without a new picture, and CPU per second
//                  of playback (all threads of this process)
#include "platform/device/ProcessCpuTime.h"
#include "platform/media/NetworkMediaPlayer.h"
#include "platform/runtime/MainThreadQueue.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of `samples` in milliseconds, as a counter: the mean that the library reports is
// pulled up by the odd slow start on a busy machine.
void SetMedianMilliseconds(benchmark::State& state, std::vector<double> samples) {
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = 1000 * samples[samples.size() / 2];
}

// Of the frames from the first to the last timestamp seen, the share never seen; the frame
// interval is the smallest step between the timestamps.
double DroppedPercent(std::vector<double> stamps) {
    std::sort(stamps.begin(), stamps.end());
    stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
    if (stamps.size() < 2)
        return 100;
    double interval = stamps[1] - stamps[0];
    for (size_t i = 2; i < stamps.size(); ++i)
        interval = std::min(interval, stamps[i] - stamps[i - 1]);
    const double expected = std::round((stamps.back() - stamps.front()) / interval) + 1;
    return 100 * (expected - double(stamps.size())) / expected;
}

struct Harness {
    MainThreadQueue queue;
    NetworkMediaPlayer player{queue};

    // Play `url` and run the main thread until its first picture; seconds taken, or -1.
    double PlayToFirstPicture(const char* url) {
        auto start = Clock::now();
        player.SetSourcePath(url);
        player.Play();
        while (player.State() == MediaPlayerState::Opening && Since(start) < 10) {
            queue.WaitForPost(std::chrono::milliseconds(1));
            queue.Drain();
        }
        return player.State() == MediaPlayerState::Playing ? Since(start) : -1;
    }
};

const char* Stream(const char* name) {
    return std::getenv(name);
}

bool HaveStreams(benchmark::State& state) {
    if (Stream("ORVANE_BENCH_STREAM_A") && Stream("ORVANE_BENCH_STREAM_B"))
        return true;
    state.SkipWithError("set ORVANE_BENCH_STREAM_A and _B (bench/media/compare-players does)");
    return false;
}

void BM_FirstPicture(benchmark::State& state) {
    if (!HaveStreams(state))
        return;
    Harness harness;
    std::vector<double> times;
    for (auto _ : state) {
        double seconds = harness.PlayToFirstPicture(Stream("ORVANE_BENCH_STREAM_A"));
        if (seconds < 0) {
            state.SkipWithError("no first picture");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        harness.player.Stop(ClearPicture::Yes);
    }
    SetMedianMilliseconds(state, std::move(times));
}
BENCHMARK(BM_FirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Switch(benchmark::State& state) {
    if (!HaveStreams(state))
        return;
    Harness harness;
    harness.PlayToFirstPicture(Stream("ORVANE_BENCH_STREAM_A"));
    bool toB = true;
    std::vector<double> times;
    for (auto _ : state) {
        // Stop and Play are the two presses of previous/next; both are in the time.
        auto start = Clock::now();
        harness.player.Stop(ClearPicture::Yes);
        if (harness.PlayToFirstPicture(Stream(toB ? "ORVANE_BENCH_STREAM_B" : "ORVANE_BENCH_STREAM_A")) < 0) {
            state.SkipWithError("no picture after the switch");
            return;
        }
        const double seconds = Since(start);
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        toB = !toB;
    }
    SetMedianMilliseconds(state, std::move(times));
}
BENCHMARK(BM_Switch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SteadyState(benchmark::State& state) {
    if (!HaveStreams(state))
        return;
    constexpr double kWarmUp = 2.0;
    constexpr double kMeasure = 10.0;
    for (auto _ : state) {
        Harness harness;
        auto start = Clock::now();
        if (harness.PlayToFirstPicture(Stream("ORVANE_BENCH_STREAM_A")) < 0) {
            state.SkipWithError("no first picture");
            return;
        }
        while (Since(start) < kWarmUp)
            harness.queue.WaitForPost(std::chrono::milliseconds(5)), harness.queue.Drain();
        std::vector<double> delays;
        std::vector<double> stamps;
        double longestFreeze = 0;
        std::uint64_t seen = 0;
        double cpuStart = ProcessCpuSeconds();
        auto measureStart = Clock::now();
        auto lastChange = measureStart;
        while (Since(measureStart) < kMeasure) {
            // A renderer at 200 Hz: sample the mailbox as a frame loop would.
            VideoFrameMailbox::Picture picture = harness.player.Pictures().Latest();
            if (picture.frame && picture.sequence != seen) {
                seen = picture.sequence;
                delays.push_back(Since(start) - picture.frame->seconds);
                stamps.push_back(picture.frame->seconds);
                longestFreeze = std::max(longestFreeze, Since(lastChange));
                lastChange = Clock::now();
            }
            harness.queue.WaitForPost(std::chrono::milliseconds(5));
            harness.queue.Drain();
        }
        double cpu = (ProcessCpuSeconds() - cpuStart) / kMeasure;
        std::sort(delays.begin(), delays.end());
        if (delays.empty()) {
            state.SkipWithError("no pictures");
            return;
        }
        state.counters["delay_ms_median"] = 1000 * delays[delays.size() / 2];
        state.counters["delay_ms_p95"] = 1000 * delays[delays.size() * 95 / 100];
        state.counters["pictures_per_s"] = double(delays.size()) / kMeasure;
        state.counters["dropped_pct"] = DroppedPercent(std::move(stamps));
        state.counters["freeze_ms"] = 1000 * longestFreeze;
        state.counters["cpu_per_s"] = cpu;
    }
}
BENCHMARK(BM_SteadyState)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace orvane
