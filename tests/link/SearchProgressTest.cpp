#include "link/SearchProgress.h"

#include "link/NetworkHandler.h"
#include "platform/net/NetworkDiscovery.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The progress on a status panel; the status component is only read (its state set by the test).
class SearchProgressTest : public ::testing::Test {
protected:
    SearchProgressTest() {
        GameObject& panel = world.scene.CreateGameObject("NetworkingPanel");
        panel.SetActive(false);
        progress = &panel.AddComponent<SearchProgress>();
        GameObject& holder = world.scene.CreateGameObject("Status");
        holder.SetActive(false); // its own hooks stay out of the way
        status = &holder.AddComponent<NetworkHandler>();
        progress->status = status;
        discovery = &world.scene.CreateGameObject("Discovery").AddComponent<NetworkDiscovery>();
        discovery->handshake = 7311543829;
        discovery->port = 47777;
        discovery->broadcastAddress = "10.1.255.255";
        progress->discovery = discovery;
        GameObject& icon = world.scene.CreateGameObject("Icon", &panel);
        progress->icon = &icon.AddComponent<RectTransform>();
        progress->iconImage = &icon.AddComponent<Image>();
        progress->searchingIcon = Sprite::Glyph("sync");
        status->connected = Sprite::Glyph("link");
        progress->elapsed = &world.scene.CreateGameObject("Elapsed", &panel).AddComponent<Text>();
        progress->hint = &world.scene.CreateGameObject("Hint", &panel).AddComponent<Text>();
        panel.SetActive(true);
    }
    void RunFor(double seconds) {
        const double end = world.scene.time() + seconds;
        while (world.scene.time() + 1e-9 < end)
            world.Frame(0.02);
    }
    bool Shown(const Ref<Text>& label) { return label->gameObject().activeSelf(); }

    testing::ManualWorld world;
    SearchProgress* progress = nullptr;
    NetworkHandler* status = nullptr;
    NetworkDiscovery* discovery = nullptr;
};

TEST_F(SearchProgressTest, CountsTheSearchTurnsTheIconAndNamesWhatIsSearchedAfterTenSeconds) {
    world.Frame();
    EXPECT_EQ(progress->elapsed->text, "0:00 since the search began");
    RunFor(9.9);
    EXPECT_EQ(progress->elapsed->text, "0:09 since the search began");
    EXPECT_NE(progress->icon->localRotationZ, 0) << "the icon turns";
    EXPECT_FALSE(Shown(progress->hint));
    RunFor(0.2);
    ASSERT_TRUE(Shown(progress->hint));
    const std::string& hint = progress->hint->text;
    for (const char* part : {"handshake 7311543829", "port 47777", "10.1.255.255", "controller is running",
                             "same network", "same handshake"})
        EXPECT_NE(hint.find(part), std::string::npos) << part << " in: " << hint;
    RunFor(65);
    EXPECT_EQ(progress->elapsed->text, "1:15 since the search began");
}

TEST_F(SearchProgressTest, HidesWhileConnectedAndCountsAgainFromTheLoss) {
    world.Frame();
    RunFor(12);
    status->state = NetworkHandler::State::connected;
    world.Frame();
    EXPECT_FALSE(Shown(progress->elapsed));
    EXPECT_FALSE(Shown(progress->hint));
    EXPECT_EQ(progress->icon->localRotationZ, 0);
    EXPECT_EQ(progress->iconImage->sprite, Sprite::Glyph("link")) << "the panel says connected";

    RunFor(30);
    status->state = NetworkHandler::State::disconnected;
    world.Frame();
    EXPECT_TRUE(Shown(progress->elapsed));
    EXPECT_EQ(progress->elapsed->text, "0:00 since the search began");
    EXPECT_EQ(progress->iconImage->sprite, Sprite::Glyph("sync"));
    EXPECT_FALSE(Shown(progress->hint)) << "a new search, not the first one's ten seconds";
}

TEST_F(SearchProgressTest, KeepsASleepingLoopMovingByAskingForItsNextChange) {
    world.Frame();
    world.Frame(0.01);
    const auto next = world.scene.scheduler().NextDeadline();
    ASSERT_TRUE(next);
    EXPECT_NEAR(DurationToSeconds(*next), 1.0 / SearchProgress::kStepsPerSecond, 1e-6);
}

} // namespace
} // namespace orvane
