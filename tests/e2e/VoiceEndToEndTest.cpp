// Push-to-talk end to end: a sentence spoken by espeak-ng is fed to the headless remote's
// microphone through SDL's disk audio driver, the talk control is held by the actions file, and
// the controller simulator records what reaches it. Only the held part may arrive, with the
// sentence's duration, level and shape.
#include "WavFile.h"
#include "support/ChildProcess.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

constexpr int kRate = 48000;
constexpr int kFrame = kRate / 50; // 20 ms

bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// RMS per 20 ms frame.
std::vector<float> Envelope(const std::vector<float>& samples) {
    std::vector<float> envelope;
    for (size_t start = 0; start + kFrame <= samples.size(); start += kFrame) {
        double sum = 0;
        for (size_t i = start; i < start + kFrame; ++i)
            sum += samples[i] * samples[i];
        envelope.push_back(static_cast<float>(std::sqrt(sum / kFrame)));
    }
    return envelope;
}

size_t LoudFrames(const std::vector<float>& envelope, float threshold) {
    return static_cast<size_t>(
        std::count_if(envelope.begin(), envelope.end(), [&](float v) { return v > threshold; }));
}

// Mean RMS of the frames louder than `threshold`: the level of the speech itself.
double SpeechLevel(const std::vector<float>& envelope, float threshold) {
    double sum = 0;
    size_t count = 0;
    for (float value : envelope)
        if (value > threshold) {
            sum += value;
            ++count;
        }
    return count ? sum / static_cast<double>(count) : 0;
}

// The best normalised correlation of `b` against `a` over every shift of `b`.
double BestCorrelation(const std::vector<float>& a, const std::vector<float>& b) {
    double best = -1;
    for (size_t shift = 0; shift + a.size() <= b.size(); ++shift) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            ab += a[i] * b[shift + i];
            aa += a[i] * a[i];
            bb += b[shift + i] * b[shift + i];
        }
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

TEST(VoiceEndToEnd, TheHeldSentenceReachesTheControllerAndNothingElseDoes) {
    if (!Shell("command -v espeak-ng >/dev/null && command -v sox >/dev/null"))
        GTEST_SKIP() << "espeak-ng or sox is not installed";
    const fs::path folder = fs::temp_directory_path() / ("orvane-voice-e2e-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string speech = (folder / "speech.wav").string();
    const std::string microphone = (folder / "microphone.raw").string();
    ASSERT_TRUE(Shell("espeak-ng -w " + speech + " 'Help me, I cannot breathe. Please hurry.'"));
    // The microphone hears: 3 s of silence, the sentence (talk held), 2 s, the sentence again
    // (talk released), then silence.
    ASSERT_TRUE(Shell("sox " + speech + " -r 48000 -c 1 " + (folder / "s48.wav").string()));
    ASSERT_TRUE(Shell("sox -n -r 48000 -c 1 " + (folder / "gap.wav").string() + " trim 0 2"));
    ASSERT_TRUE(Shell("sox -n -r 48000 -c 1 " + (folder / "lead.wav").string() + " trim 0 3"));
    ASSERT_TRUE(Shell("sox " + (folder / "lead.wav").string() + " " + (folder / "s48.wav").string() + " " +
                      (folder / "gap.wav").string() + " " + (folder / "s48.wav").string() + " " +
                      (folder / "gap.wav").string() + " -e floating-point -b 32 -t raw " + microphone));
    const auto spoken = ReadWav(folder / "s48.wav");
    ASSERT_TRUE(spoken.audio) << spoken.error;
    const double sentence = static_cast<double>(spoken.audio->samples.size()) / kRate;

    const std::string handshake = std::to_string(std::random_device{}() | 1u);
    const int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    const int transportPort = test::FreeLoopbackPort(test::PortKind::Udp);
    const auto recordings = folder / "voice";
    auto sim = std::make_unique<ChildProcess>(std::vector<std::string>{
        ORVANE_CONTROLLER_SIM, ORVANE_EXAMPLE_SCENARIO, "--listen", "127.0.0.1", "--record-voice",
        recordings.string(), "--set", "discovery.handshake=" + handshake, "--set",
        "discovery.port=" + std::to_string(discoveryPort), "--set",
        "transport.port=" + std::to_string(transportPort)});
    ASSERT_EQ(test::ReadListeningPort(*sim, std::chrono::seconds(10)), transportPort);

    // The microphone opens when the voice chat comes on, half a second after start; the hold covers
    // the first sentence for an opening up to 1.4 s late.
    const double holdFrom = 3.2;
    const double holdTo = holdFrom + sentence + 1.2; // the second sentence starts 2 s after the first
    std::ofstream(folder / "actions.txt") << holdFrom << " hold Canvas/Talk\n"
                                          << holdTo << " release Canvas/Talk\n"
                                          << holdTo + sentence + 3.0 << " quit\n";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", microphone.c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ChildProcess remote({ORVANE_TALK, "--headless", "--actions", (folder / "actions.txt").string(), "--set",
                         "discovery.handshake=" + handshake, "--set",
                         "discovery.port=" + std::to_string(discoveryPort), "--set",
                         "discovery.broadcastAddress=127.255.255.255", "--set", "discovery.interfaces=none",
                         "--set", "controller.remember=false", "--set", "logLevel=error"});
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(remote.Wait(std::chrono::seconds(40)), 0);
    sim->Signal(SIGTERM);
    ASSERT_EQ(sim->Wait(std::chrono::seconds(10)), 0);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(recordings))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u) << "one speaker, one recording";
    const auto heard = ReadWav(files.front());
    ASSERT_TRUE(heard.audio) << heard.error;
    ASSERT_EQ(heard.audio->frequency, kRate);

    const auto spokenEnvelope = Envelope(spoken.audio->samples);
    const auto heardEnvelope = Envelope(heard.audio->samples);
    const float threshold = 0.02f;
    const double spokenLoud = static_cast<double>(LoudFrames(spokenEnvelope, threshold));
    const double heardLoud = static_cast<double>(LoudFrames(heardEnvelope, threshold));
    // The sentence once (held), not twice (the second one came while released).
    EXPECT_GT(heardLoud, 0.7 * spokenLoud);
    EXPECT_LT(heardLoud, 1.3 * spokenLoud);
    EXPECT_GT(BestCorrelation(spokenEnvelope, heardEnvelope), 0.8);
    // The same level, within 3 dB.
    const double levelRatio = SpeechLevel(heardEnvelope, threshold) / SpeechLevel(spokenEnvelope, threshold);
    EXPECT_GT(levelRatio, 0.7) << "heard/spoken level " << levelRatio;
    EXPECT_LT(levelRatio, 1.4) << "heard/spoken level " << levelRatio;
    fs::remove_all(folder);
}

} // namespace
} // namespace orvane
