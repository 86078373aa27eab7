#include "link/NetworkHandler.h"

#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/PanelHandler.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The status component with its panel (fading by PanelHandler), backdrop, icon and text. There is
// no response board: a loss ends with its error line, after the panel's steps.
class NetworkHandlerTest : public ::testing::Test {
protected:
    NetworkHandlerTest() {
        panel.AddComponent<RectTransform>();
        panel.AddComponent<CanvasGroup>();
        panel.AddComponent<PanelHandler>();
        panel.SetActive(false);
        backdrop.SetActive(false);
        GameObject& holder = scene().CreateGameObject("NetworkHandler");
        holder.SetActive(false);
        handler = &holder.AddComponent<NetworkHandler>();
        handler->networkingPanel = &panel;
        handler->networkImage = &scene().CreateGameObject("Icon").AddComponent<Image>();
        handler->Description = &scene().CreateGameObject("Description").AddComponent<Text>();
        handler->blackBackdropPanel = &backdrop;
        holder.SetActive(true);
        world.Frame();
    }
    Scene& scene() { return world.scene; }
    void LoseTheLink() {
        scene().Guarded(handler, "OnDisconnected", [this] { handler->OnDisconnected(); });
    }
    void RunFor(double seconds) {
        const double end = scene().time() + seconds;
        while (scene().time() + 1e-9 < end)
            world.Frame(0.02);
    }

    log::Capture logs;
    testing::ManualWorld world;
    GameObject& panel = scene().CreateGameObject("NetworkingPanel");
    GameObject& backdrop = scene().CreateGameObject("NetworkBackdrop");
    NetworkHandler* handler = nullptr;
};

TEST_F(NetworkHandlerTest, TheConnectionsFadeOutHidesThePanelTwoSecondsAfterIt) {
    ASSERT_TRUE(panel.activeSelf()) << "searching at start";
    handler->OnConnected();
    RunFor(1.9);
    EXPECT_TRUE(panel.activeSelf());
    RunFor(0.5);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(backdrop.activeSelf());
}

// A loss within 2 s of connecting: the reconnect text stays on screen for as long as the link is
// down, not hidden by the lost connection's fade-out still due.
TEST_F(NetworkHandlerTest, ALossWithinTwoSecondsOfConnectingKeepsTheReconnectPanelShown) {
    handler->OnConnected();
    RunFor(1.0);
    LoseTheLink();
    RunFor(5.0);
    EXPECT_TRUE(panel.activeSelf()) << "the earlier connection's fade-out hid the reconnect panel";
    EXPECT_TRUE(backdrop.activeSelf());
    EXPECT_EQ(handler->Description->text, NetworkHandler::kDisconnectedText);

    // The next connection fades it out 2 s after itself, as always.
    handler->OnConnected();
    RunFor(1.9);
    EXPECT_TRUE(panel.activeSelf());
    RunFor(0.5);
    EXPECT_FALSE(panel.activeSelf());
}

} // namespace
} // namespace orvane
