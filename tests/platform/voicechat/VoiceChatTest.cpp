// The voice chat's receiving side, fed straight through the link client's voice callback.
#include "platform/voicechat/VoiceChat.h"

#include "platform/audio/AudioOutput.h"
#include "platform/device/Log.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/voicechat/OpusVoiceEncoder.h"
#include "platform/voicechat/VoicePacket.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

class VoiceChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        GameObject& network = world.scene.CreateGameObject("Network");
        // The manager is added to an inactive object, so its main thread queue is in place before
        // it becomes active.
        network.SetActive(false);
        manager = &network.AddComponent<NetworkManager>();
        manager->mainThreadQueue = &world.queue;
        network.SetActive(true);
        GameObject& voice = world.scene.CreateGameObject("Voice");
        voice.SetActive(false);
        // The chat's network pointer is left unset here, and the tests show that it still hooks
        // this manager's client. Its object stays inactive, so each test chooses when to switch it
        // on.
        chat = &voice.AddComponent<VoiceChat>();
        world.Frame();
    }
    void TearDown() override { AudioOutput::SetShared(nullptr); }

    // Builds a valid packet holding one 20 ms frame of silence. The speaker id goes into the
    // header, while the net id is passed to the callback separately.
    Bytes Packet(std::uint32_t sequence, std::uint64_t speaker) {
        const std::vector<float> silence(kVoiceFrameSamples);
        return VoicePacket::Encode(sequence, speaker, encoder.Encode(silence));
    }

    // Declared first and so destroyed last: the capture outlives the world and still covers its
    // teardown.
    log::Capture logs;
    testing::ManualWorld world;
    NetworkManager* manager = nullptr;
    VoiceChat* chat = nullptr;
    OpusVoiceEncoder encoder;
};

TEST_F(VoiceChatTest, OwnsTheLinksVoiceCallbackOnlyWhileOn) {
    EXPECT_FALSE(manager->client().onVoice);
    chat->gameObject().SetActive(true);
    ASSERT_TRUE(manager->client().onVoice);
    // Calling the callback directly stands in for the link, so no server or connection is needed.
    manager->client().onVoice(3, Packet(0, 77));
    EXPECT_EQ(chat->SpeakerStats().count(3), 1u);
    chat->gameObject().SetActive(false);
    EXPECT_FALSE(manager->client().onVoice);
    EXPECT_TRUE(chat->SpeakerStats().empty()) << "its speakers left the mix";
}

TEST_F(VoiceChatTest, RefusesMalformedPacketsItsOwnVoiceAndAFloodOfSpeakers) {
    chat->gameObject().SetActive(true);
    auto& onVoice = manager->client().onVoice;
    // Three bytes are shorter than the packet header, and the next packet carries the chat's own
    // player id. Both count as refused.
    onVoice(1, Bytes{1, 2, 3});
    onVoice(1, Packet(0, chat->localPlayerId()));
    EXPECT_EQ(chat->packetsRefused(), 2u);
    // The first kMaxSpeakers net ids fill the table and the last 8 are refused, which takes the
    // count from 2 to 2 + 8 = 10.
    for (std::uint32_t netId = 1; netId <= VoiceChat::kMaxSpeakers + 8; ++netId)
        onVoice(netId, Packet(0, 1000 + netId));
    EXPECT_EQ(chat->SpeakerStats().size(), VoiceChat::kMaxSpeakers);
    EXPECT_EQ(chat->packetsRefused(), 10u);
    onVoice(1, Packet(1, 1001)); // a known speaker is still heard
    EXPECT_EQ(chat->packetsRefused(), 10u);
}

} // namespace
} // namespace orvane
