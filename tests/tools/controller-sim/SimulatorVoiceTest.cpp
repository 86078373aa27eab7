// The controller simulator's voice as a process on loopback: recording what a client's voice chat
// sends, and playing a WAV file into the chat, against clients of this process.
#include "PlayerTemplate.h"
#include "SimulatorProcess.h"
#include "WavFile.h"
#include "platform/audio/AudioOutput.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/voicechat/OpusVoiceDecoder.h"
#include "platform/voicechat/VoiceBroadcastTrigger.h"
#include "platform/voicechat/VoiceChat.h"
#include "platform/voicechat/VoiceFormat.h"
#include "platform/voicechat/VoicePacket.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::kWait;
using testing::PumpUntil;
using testing::Simulator;

// The simulator's own speaker (SimulatorVoice::kSpeakerNetId), as a client sees it.
constexpr std::uint32_t kSimulatorSpeaker = 0xFFFFFFFF;

std::vector<float> Tone(double seconds, int frequency) {
    std::vector<float> tone(static_cast<size_t>(seconds * frequency));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(
                             std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / frequency));
    return tone;
}

// Runs the world's frames for `span` of real time.
void PumpFor(testing::ManualWorld& world, std::chrono::milliseconds span) {
    PumpUntil([&] { world.Frame(); }, [end = std::chrono::steady_clock::now() +
                                             span] { return std::chrono::steady_clock::now() >= end; });
}

// A remote-like client: the player template, the networking manager, a voice chat (off) and its
// push-to-talk trigger (muted).
struct VoiceClient {
    testing::ManualWorld world;
    NetworkManager* manager = nullptr;
    VoiceChat* chat = nullptr;
    VoiceBroadcastTrigger* trigger = nullptr;

    VoiceClient() {
        GameObject& player = PlayerTemplate::Create(world.scene);
        GameObject& network = world.scene.CreateGameObject("NetworkManager");
        network.SetActive(false);
        manager = &network.AddComponent<NetworkManager>();
        manager->playerTemplate = &player;
        manager->mainThreadQueue = &world.queue;
        network.SetActive(true);
        GameObject& voice = world.scene.CreateGameObject("Voice");
        voice.SetActive(false);
        chat = &voice.AddComponent<VoiceChat>();
        chat->network = manager;
        trigger = &world.scene.CreateGameObject("PushToTalk").AddComponent<VoiceBroadcastTrigger>();
        world.Frame();
    }
    ~VoiceClient() { manager->StopClient(); }

    bool Join(const Simulator& sim) {
        return manager->StartClient(sim.uri()) &&
               PumpUntil([&] { world.Frame(); }, [&] { return manager->client().localPlayer() != nullptr; });
    }
};

class SimulatorVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings settings;
        settings.Set("localAddressProbeHost", std::string("127.0.0.1"));
        Settings::Install(settings);
    }
    void TearDown() override { AudioOutput::SetShared(nullptr); }
};

// A folder of the test's own, removed at the end.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::path(::testing::TempDir()) / "sim-voice-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TempFolder() {
        if (!path.empty())
            fs::remove_all(path);
    }
};

// The RMS of each 20 ms frame of `samples`.
std::vector<double> FrameLevels(const std::vector<float>& samples) {
    std::vector<double> levels;
    for (size_t start = 0; start + kVoiceFrameSamples <= samples.size(); start += kVoiceFrameSamples) {
        double sum = 0;
        for (size_t i = start; i < start + kVoiceFrameSamples; ++i)
            sum += double{samples[i]} * samples[i];
        levels.push_back(std::sqrt(sum / kVoiceFrameSamples));
    }
    return levels;
}

TEST_F(SimulatorVoiceTest, RecordsWhatAClientSaysWhileUnmutedAndKeepsTheMutedPauseAsSilence) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // The microphone reads 20 s of a 440 Hz tone at half scale through SDL's disk driver.
    const std::vector<float> tone = Tone(20, kVoiceFrequency);
    std::ofstream(folder.path / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * 4));
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", (folder.path / "in.raw").c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", (folder.path / "out.raw").c_str(), 1);

    Simulator sim("", 0, {"--record-voice", (folder.path / "recorded").string()});
    ASSERT_TRUE(sim.listening);
    VoiceClient client;
    ASSERT_TRUE(client.Join(sim));
    const std::uint32_t netId = client.manager->client().localPlayer()->netId();
    client.chat->gameObject().SetActive(true);
    ASSERT_TRUE(client.chat->isOn());

    // Muted, talking for about 1 s, muted for 1 s, talking again, muted to the end.
    PumpFor(client.world, 300ms);
    ASSERT_EQ(client.chat->packetsSent(), 0u);
    client.trigger->SetMute(Mute::No);
    ASSERT_TRUE(PumpUntil([&] { client.world.Frame(); }, [&] { return client.chat->packetsSent() >= 50; }));
    client.trigger->SetMute(Mute::Yes);
    PumpFor(client.world, 1000ms);
    const std::uint64_t firstSpurt = client.chat->packetsSent();
    client.trigger->SetMute(Mute::No);
    ASSERT_TRUE(PumpUntil([&] { client.world.Frame(); },
                          [&] { return client.chat->packetsSent() >= firstSpurt + 50; }));
    client.trigger->SetMute(Mute::Yes);
    PumpFor(client.world, 500ms);
    const std::uint64_t sent = client.chat->packetsSent();

    // SIGTERM finishes the file.
    sim.process->Signal(SIGTERM);
    ASSERT_EQ(sim.process->Wait(kWait), 0);
    const fs::path file = folder.path / "recorded" / ("voice-" + std::to_string(netId) + ".wav");
    const WavReadResult recorded = ReadWav(file);
    ASSERT_TRUE(recorded.audio) << recorded.error;
    EXPECT_EQ(recorded.audio->frequency, kVoiceFrequency);

    // Every frame sent is there at the tone's level; the muted second is silence, and nothing
    // follows the last frame but the fade of the loss concealment.
    const std::vector<double> levels = FrameLevels(recorded.audio->samples);
    const auto loud = std::count_if(levels.begin(), levels.end(), [](double level) { return level > 0.2; });
    const auto silent =
        std::count_if(levels.begin(), levels.end(), [](double level) { return level < 0.01; });
    EXPECT_NEAR(static_cast<double>(loud), static_cast<double>(sent), 6.0);
    EXPECT_GE(silent, 40); // at least 0.8 s of the 1 s pause
    EXPECT_LE(levels.size(), sent + 60 + 10) << "the recording is longer than the talk and the pause";
    const float peak = *std::max_element(recorded.audio->samples.begin(), recorded.audio->samples.end());
    EXPECT_GT(peak, 0.35f);
    EXPECT_LT(peak, 0.7f);
    ASSERT_GE(levels.size(), 50u);
    EXPECT_GT(*std::max_element(levels.begin(), levels.begin() + 45), 0.2) << "the file starts with the talk";
}

TEST_F(SimulatorVoiceTest, SaysAWavFileToAClientAsItsOwnSpeakerAtThePaceOfSpeech) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // 0.6 s of a tone at espeak-ng's rate: 30 frames once resampled to 48 kHz.
    {
        WavWriter wav(folder.path / "tone.wav", 22050);
        wav.Append(Tone(0.6, 22050));
    }
    Simulator sim("", 0, {"--say", (folder.path / "tone.wav").string()});
    ASSERT_TRUE(sim.listening);

    testing::ManualWorld world;
    NetworkClient client(world.scene, world.queue);
    client.RegisterTemplate(PlayerTemplate::Create(world.scene));
    client.onConnected = [&](ConnectionId) {
        client.Ready();
        client.AddPlayer();
    };
    struct Heard {
        std::uint32_t speakerNetId;
        std::vector<std::uint8_t> payload;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Heard> heard;
    client.onVoice = [&](std::uint32_t speakerNetId, std::span<const std::uint8_t> payload) {
        heard.push_back({speakerNetId, {payload.begin(), payload.end()}, std::chrono::steady_clock::now()});
    };
    ASSERT_TRUE(client.Connect(sim.uri()));
    // Speech starts once this client is ready; all of it arrives.
    ASSERT_TRUE(PumpUntil([&] { world.Frame(); }, [&] { return heard.size() >= 30; }))
        << heard.size() << " packets";
    PumpFor(world, 200ms);
    ASSERT_EQ(heard.size(), 30u);

    const auto first = VoicePacket::Parse(heard.front().payload);
    ASSERT_TRUE(first);
    OpusVoiceDecoder decoder;
    std::vector<float> pcm(kVoiceFrameSamples);
    float peak = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].speakerNetId, kSimulatorSpeaker);
        const auto packet = VoicePacket::Parse(heard[i].payload);
        ASSERT_TRUE(packet) << i;
        EXPECT_EQ(packet->sequence, first->sequence + i);
        ASSERT_TRUE(decoder.Decode(packet->opus, pcm)) << i;
        for (float sample : pcm)
            peak = std::max(peak, std::abs(sample));
    }
    EXPECT_GT(peak, 0.35f);
    EXPECT_LT(peak, 0.7f);
    // Paced, not sent at once: 29 frame times lie between the first and the last (a loaded machine
    // may squeeze them by catching up after a stall, never below this).
    EXPECT_GT(heard.back().at - heard.front().at, 300ms);
    client.Disconnect();
}

TEST_F(SimulatorVoiceTest, RefusesVoiceOptionsItCannotServe) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::ofstream(folder.path / "not-a-folder") << "x";
    std::ofstream(folder.path / "not-a-wav.wav") << "RIFF";
    const std::vector<std::vector<std::string>> cases = {
        {"--say", (folder.path / "missing.wav").string()},
        {"--say", (folder.path / "not-a-wav.wav").string()},
        {"--record-voice", (folder.path / "not-a-folder").string()},
        {"--say-at", "1"},
        {"--legacy", "--set", "legacyDiscovery.key=5", "--record-voice", (folder.path / "recorded").string()},
    };
    for (const std::vector<std::string>& arguments : cases) {
        Simulator sim("", 0, arguments);
        EXPECT_FALSE(sim.listening) << arguments[0];
        EXPECT_EQ(sim.process->Wait(kWait), 2) << arguments[0] << " " << arguments.back();
    }
}

} // namespace
} // namespace orvane
