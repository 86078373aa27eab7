// The voice chat's costs and its mouth-to-ear delay.
//
// MouthToEar/<loss %>: a click train (a 5 ms tone burst every 250 ms, 10 s) goes from a paced
// "microphone" thread through the voice chat's sending path (VoiceSender on the capture thread,
// posted to the sender's main thread, NetworkClient::SendVoice), a real NetworkServer's relay on
// loopback ENet, the receiving client (with the given share of packets dropped at random right
// after the relay), into a SpeakerPlayout pulled by a paced "speaker" thread in 512-frame blocks,
// as SDL's output callback pulls it. Ideal devices: the microphone hands over each block when its
// last sample is captured, and the speaker plays a block one block after it was rendered (SDL's
// double buffering). The delay of a click runs from its first sample at the microphone to its
// first sample at the speaker. Counters: median, 90th percentile and worst delay in ms, the share
// of frames rebuilt from FEC or concealed, and the CPU of the whole process (both clients, the
// relay, the codec) as a percentage of one core. Target: a median under 80 ms.
//
// EncodeFrame / DecodeFrame: one 20 ms frame of speech-like audio through Opus.
#include "platform/device/ProcessCpuTime.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/voicechat/OpusVoiceDecoder.h"
#include "platform/voicechat/OpusVoiceEncoder.h"
#include "platform/voicechat/SpeakerPlayout.h"
#include "platform/voicechat/VoiceFormat.h"
#include "platform/voicechat/VoicePacket.h"
#include "platform/voicechat/VoiceSender.h"
#include "support/LoopbackLinkSide.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr size_t kBlock = 512;
constexpr auto kBlockDuration = std::chrono::nanoseconds(kBlock * 1'000'000'000LL / kVoiceFrequency);
constexpr size_t kClickPeriod = kVoiceFrequency / 4;
constexpr size_t kClickLength = kVoiceFrequency / 200;
constexpr float kOnsetLevel = 0.15f;

std::vector<float> ClickTrain(double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kVoiceFrequency));
    for (size_t start = kClickPeriod / 2; start + kClickLength < out.size(); start += kClickPeriod)
        for (size_t i = 0; i < kClickLength; ++i)
            out[start + i] =
                0.6f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * i / kVoiceFrequency));
    return out;
}

// Finds the first loud sample of each click in a stream of blocks, with the time it is heard.
class OnsetDetector {
public:
    void Scan(std::span<const float> block, Clock::time_point firstSampleTime) {
        for (size_t i = 0; i < block.size(); ++i, ++_position) {
            if (std::abs(block[i]) < kOnsetLevel || _position - _lastOnset < kClickPeriod / 2)
                continue;
            _lastOnset = _position;
            onsets.push_back(firstSampleTime +
                             std::chrono::nanoseconds(i * 1'000'000'000LL / kVoiceFrequency));
        }
    }
    std::vector<Clock::time_point> onsets;

private:
    size_t _position = kClickPeriod;
    size_t _lastOnset = 0;
};

using Side = bench::LoopbackLinkSide<RealClock>;

void MouthToEar(benchmark::State& state) {
    const double lossShare = static_cast<double>(state.range(0)) / 100.0;
    Side server, sender, receiver;
    server.manager->StartServer(0);
    const std::string uri = "enet://127.0.0.1:" + std::to_string(server.manager->server().port());
    sender.manager->StartClient(uri);
    receiver.manager->StartClient(uri);
    const auto pumpAll = [&] {
        server.loop.Step();
        sender.loop.Step();
        receiver.loop.Step();
    };
    const auto ready = Clock::now() + std::chrono::seconds(5);
    while (!(sender.manager->client().localPlayer() && receiver.manager->client().localPlayer() &&
             server.manager->server().connectionCount() == 2)) {
        if (Clock::now() > ready) {
            state.SkipWithError("the clients did not connect");
            return;
        }
        pumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    auto playout = std::make_shared<SpeakerPlayout>();
    std::mt19937 random(20261223);
    std::bernoulli_distribution lost(lossShare);
    receiver.manager->client().onVoice = [&](std::uint32_t, std::span<const std::uint8_t> bytes) {
        if (lost(random))
            return;
        if (const auto packet = VoicePacket::Parse(bytes))
            playout->Receive(*packet);
    };

    for (auto _ : state) {
        const std::vector<float> train = ClickTrain(10);
        OnsetDetector mouth, ear;
        std::atomic<bool> talking = true;
        std::atomic<bool> done = false;
        VoiceSender voice(1, [&](Bytes packet) {
            sender.queue.Post(
                [&, packet = std::move(packet)] { sender.manager->client().SendVoice(packet); });
        });
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = Clock::now() + std::chrono::milliseconds(20);
        std::thread microphone([&] {
            auto due = start;
            for (size_t at = 0; at + kBlock <= train.size(); at += kBlock) {
                due += kBlockDuration;
                std::this_thread::sleep_until(due); // the block's last sample is captured now
                const std::span block = std::span(train).subspan(at, kBlock);
                mouth.Scan(block, due - kBlockDuration);
                voice.Feed(block);
            }
            talking = false;
        });
        std::thread speaker([&] {
            std::vector<float> out(kBlock * 2);
            auto due = start;
            while (!done.load()) {
                due += kBlockDuration;
                std::this_thread::sleep_until(due);
                std::fill(out.begin(), out.end(), 0.0f);
                playout->Render(out);
                std::vector<float> left(kBlock);
                for (size_t i = 0; i < kBlock; ++i)
                    left[i] = out[2 * i];
                ear.Scan(left, due + kBlockDuration); // played one block later
            }
        });
        // The scenes' loops, as the program's would run them: a frame whenever there is work.
        while (talking.load()) {
            pumpAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        microphone.join();
        const auto drain = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < drain) {
            pumpAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
        speaker.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        state.counters["cpu_pct"] = 100.0 * cpu / wall;

        std::vector<double> delays;
        for (const auto heard : ear.onsets) {
            const auto said = std::upper_bound(mouth.onsets.begin(), mouth.onsets.end(), heard);
            if (said != mouth.onsets.begin())
                delays.push_back(std::chrono::duration<double, std::milli>(heard - *std::prev(said)).count());
        }
        if (delays.empty()) {
            state.SkipWithError("no click was heard");
            break;
        }
        std::sort(delays.begin(), delays.end());
        state.counters["clicks_said"] = static_cast<double>(mouth.onsets.size());
        state.counters["clicks_heard"] = static_cast<double>(delays.size());
        state.counters["median_ms"] = delays[delays.size() / 2];
        state.counters["p90_ms"] = delays[delays.size() * 9 / 10];
        state.counters["max_ms"] = delays.back();
        const auto stats = playout->stats().buffer;
        const double frames = static_cast<double>(stats.decoded + stats.fec + stats.concealed);
        state.counters["fec_pct"] = 100.0 * static_cast<double>(stats.fec) / frames;
        state.counters["concealed_pct"] = 100.0 * static_cast<double>(stats.concealed) / frames;
    }
}

BENCHMARK(MouthToEar)->Arg(0)->Arg(5)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

std::vector<float> SpeechLikeFrame(size_t index) {
    std::vector<float> frame(kVoiceFrameSamples);
    for (size_t i = 0; i < frame.size(); ++i) {
        const double t = static_cast<double>(index * kVoiceFrameSamples + i) / kVoiceFrequency;
        frame[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                                      0.1 * std::sin(2 * std::numbers::pi * 1320 * t));
    }
    return frame;
}

void EncodeFrame(benchmark::State& state) {
    OpusVoiceEncoder encoder;
    const std::vector<float> frame = SpeechLikeFrame(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.Encode(frame));
}
BENCHMARK(EncodeFrame);

void DecodeFrame(benchmark::State& state) {
    OpusVoiceEncoder encoder;
    std::vector<Bytes> packets;
    for (size_t i = 0; i < 50; ++i)
        packets.push_back(encoder.Encode(SpeechLikeFrame(i)));
    OpusVoiceDecoder decoder;
    std::vector<float> pcm(kVoiceFrameSamples);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.Decode(packets[i++ % packets.size()], pcm));
}
BENCHMARK(DecodeFrame);

} // namespace
} // namespace orvane
