// Two voice chats on two clients of a real server, all on loopback in one process. The
// microphones read a tone through SDL's disk driver; the output goes to a file.
#include "platform/audio/AudioOutput.h"
#include "platform/net/LinkTestSupport.h"
#include "platform/voicechat/VoiceBroadcastTrigger.h"
#include "platform/voicechat/VoiceChat.h"
#include "platform/voicechat/VoicePacket.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::LinkSide;
using testing::PumpFor;
using testing::PumpUntil;

// A client with a voice chat (switched off) and a muted trigger.
struct Talker {
    // Tests build a Talker, join its side to the server, wait for the player to spawn, and only
    // then switch the chat on.
    LinkSide side;
    VoiceChat* chat = nullptr;
    VoiceBroadcastTrigger* trigger = nullptr;

    Talker() {
        // The object is deactivated before the component is added, so the chat does not go live
        // until SwitchChat(true). By then its network pointer has been set. The trigger sits on a
        // separate, active object, so it can be muted and unmuted whether or not the chat is on.
        GameObject& voice = side.world.scene.CreateGameObject("Voice");
        voice.SetActive(false);
        chat = &voice.AddComponent<VoiceChat>();
        chat->network = side.manager;
        trigger = &side.world.scene.CreateGameObject("PushToTalk").AddComponent<VoiceBroadcastTrigger>();
    }
    void SwitchChat(bool on) { chat->gameObject().SetActive(on); }
    // Goes through the local player without a check, so it may be called only after the player has
    // spawned.
    std::uint32_t netId() const { return side.manager->client().localPlayer()->netId(); }
};

class VoiceChatLink : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        _dir = fs::temp_directory_path() / ("orvane-voicechat-" + std::to_string(::getpid()));
        fs::create_directories(_dir);
        // 20 s of a 440 Hz tone at half scale: the microphones' input.
        std::vector<float> tone(20 * 48000);
        // The phase is computed in double, so the tone stays exact up to the last of the 960000
        // samples.
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * static_cast<float>(
                                 std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 48000));
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before an audio device opens it.
        std::ofstream(_dir / "in.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * 4));
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILEIN", (_dir / "in.raw").c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILE", (_dir / "out.raw").c_str(), 1);
    }
    void TearDown() override {
        // The shared output is dropped first, because the disk driver writes to out.raw inside the
        // directory that is removed next.
        AudioOutput::SetShared(nullptr);
        fs::remove_all(_dir);
    }

    fs::path _dir;
};

TEST_F(VoiceChatLink, FramesFromOneChatArriveDecodedAtTheOtherOnlyWhileOnAndUnmuted) {
    LinkSide server;
    std::vector<std::vector<std::uint8_t>> relayedBytes;
    const std::uint16_t port = server.Serve();
    // The span is only a view of the bytes, so each relayed packet is copied to be parsed and
    // counted later.
    server.manager->server().onVoice = [&](ConnectionId, std::uint32_t, std::span<const std::uint8_t> bytes) {
        relayedBytes.emplace_back(bytes.begin(), bytes.end());
    };
    Talker alice;
    Talker bob;
    alice.side.Join(port);
    bob.side.Join(port);
    // Later steps need both local players for their ids, and bob must already know alice's player,
    // hence the wait for two players on his side.
    ASSERT_TRUE(PumpUntil({&server, &alice.side, &bob.side}, [&] {
        return alice.side.LocalPlayer() && bob.side.LocalPlayer() && bob.side.Players().size() == 2;
    }));
    alice.SwitchChat(true);
    bob.SwitchChat(true);
    ASSERT_TRUE(alice.chat->isOn());
    // Both chats live in one process, yet each must have an identity of its own.
    EXPECT_NE(alice.chat->localPlayerName(), bob.chat->localPlayerName());
    EXPECT_EQ(alice.chat->localPlayerName(), VoicePlayerName(alice.chat->localPlayerId()));

    // On, but muted: nothing leaves.
    PumpFor({&server, &alice.side, &bob.side}, std::chrono::milliseconds(300));
    // In 300 ms the microphone yields about fifteen 20 ms frames, so a leak past the mute would
    // show in these counts.
    EXPECT_EQ(alice.chat->packetsSent(), 0u);
    EXPECT_TRUE(relayedBytes.empty());

    // Unmuted: bob hears alice, decoded, at the tone's level.
    alice.trigger->SetMute(Mute::No);
    EXPECT_TRUE(alice.chat->isTransmitting());
    ASSERT_TRUE(PumpUntil({&server, &alice.side, &bob.side},
                          [&] {
                              // The stats are keyed by the speaker's net id and have no entry
                              // before the first packet, so the lookup must cope with a missing
                              // key. Twenty decoded frames are 400 ms of voice.
                              const auto heard = bob.chat->SpeakerStats();
                              const auto found = heard.find(alice.netId());
                              return found != heard.end() && found->second.buffer.decoded >= 20;
                          }))
        << "alice sent " << alice.chat->packetsSent();
    const SpeakerPlayout::Stats heard = bob.chat->SpeakerStats().at(alice.netId());
    // The tone peaks at 0.5. The bounds leave room for the lossy codec but still catch silence,
    // clipping or a wrong gain.
    EXPECT_GT(heard.peak, 0.3f);
    EXPECT_LT(heard.peak, 0.7f);
    EXPECT_EQ(heard.decodeFailures, 0u);
    EXPECT_TRUE(alice.chat->SpeakerStats().empty()) << "nobody else spoke";
    ASSERT_FALSE(relayedBytes.empty());
    const auto first = VoicePacket::Parse(relayedBytes.front());
    ASSERT_TRUE(first);
    // The packet itself carries the chat's player id, which is not the net id that keys the stats.
    EXPECT_EQ(first->speakerId, alice.chat->localPlayerId());

    // Muted again: the flow stops (what was already on its way may still land).
    alice.trigger->SetMute(Mute::Yes);
    EXPECT_FALSE(alice.chat->isTransmitting());
    // These 100 ms let packets already under way land before the two baselines are taken. Without
    // them a late arrival would look like a leak.
    PumpFor({&server, &alice.side, &bob.side}, std::chrono::milliseconds(100));
    const size_t sent = alice.chat->packetsSent();
    const size_t arrived = relayedBytes.size();
    PumpFor({&server, &alice.side, &bob.side}, std::chrono::milliseconds(400));
    EXPECT_EQ(alice.chat->packetsSent(), sent);
    EXPECT_EQ(relayedBytes.size(), arrived);

    // Unmuted while the chat is off: still nothing.
    alice.SwitchChat(false);
    // The trigger accepts the change, but transmitting needs both an active chat and an open
    // trigger. The count is still compared with the baseline taken after muting.
    alice.trigger->SetMute(Mute::No);
    EXPECT_FALSE(alice.chat->isTransmitting());
    PumpFor({&server, &alice.side, &bob.side}, std::chrono::milliseconds(300));
    EXPECT_EQ(relayedBytes.size(), arrived);
}

} // namespace
} // namespace orvane
