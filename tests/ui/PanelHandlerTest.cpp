#include "ui/PanelHandler.h"

#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A panel with its group opacity, rectangle and handler, driven by 0.02 s frames (one fixed step each).
struct PanelFixture {
    testing::ManualWorld world;
    GameObject& panel = world.scene.CreateGameObject("PatientSelectPanel");
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    RectTransform& rect = panel.AddComponent<RectTransform>();
    PanelHandler& handler = panel.AddComponent<PanelHandler>();

    PanelFixture() { world.Frame(); } // the first frame: Start takes the group, no fixed step yet

    void Prepare(float scale, float alpha) {
        rect.localScale = {scale, scale, scale};
        group.alpha = alpha;
    }
    void Send(const char* message) {
        world.scene.SendMessage(panel, message, SendMessageOptions::DontRequireReceiver);
    }
    float scale() const { return rect.localScale.x; }
};

TEST(PanelHandlerTest, FadeInFromZeroGrowsForSevenStepsAndEndsAtFullSize) {
    PanelFixture f;
    f.Prepare(0.85f, 0);
    f.Send("FadeInPanel");
    EXPECT_EQ(f.handler.fade, Fade::In);

    f.world.Frames(6);
    EXPECT_NEAR(f.group.alpha, 0.96f, 1e-5);
    EXPECT_NEAR(f.scale(), 1.03f, 1e-5); // the seventh step takes it to 1.06 and then resets it
    EXPECT_EQ(f.handler.fade, Fade::In);

    f.world.Frame();
    EXPECT_EQ(f.handler.fade, Fade::Idle);
    EXPECT_EQ(f.rect.localScale, Vector3::One());
    EXPECT_EQ(f.group.alpha, 1);
    EXPECT_TRUE(f.panel.activeSelf());
}

TEST(PanelHandlerTest, FadeOutShrinksForSevenStepsAndLeavesThePanelOffAtFullSizeAndOpacity) {
    PanelFixture f;
    f.Send("FadeOutPanel");

    f.world.Frames(6);
    EXPECT_NEAR(f.group.alpha, 0.04f, 1e-5);
    EXPECT_NEAR(f.scale(), 0.82f, 1e-5);
    EXPECT_TRUE(f.panel.activeSelf());

    f.world.Frame();
    EXPECT_FALSE(f.panel.activeSelf());
    EXPECT_EQ(f.handler.fade, Fade::Idle);
    EXPECT_EQ(f.rect.localScale, Vector3::One());
    EXPECT_EQ(f.group.alpha, 1);
}

TEST(PanelHandlerTest, FadeInOnAShownPanelEndsAtOnce) {
    PanelFixture f;
    f.Send("FadeInPanel");
    f.world.Frame();
    EXPECT_EQ(f.handler.fade, Fade::Idle);
    EXPECT_EQ(f.rect.localScale, Vector3::One());
    EXPECT_EQ(f.group.alpha, 1);
}

TEST(PanelHandlerTest, AMessageMidFadeTurnsItAroundFromWhereItIs) {
    PanelFixture f;
    f.Prepare(0.85f, 0);
    f.Send("FadeInPanel");
    f.world.Frames(3);
    EXPECT_NEAR(f.group.alpha, 0.48f, 1e-5);
    EXPECT_NEAR(f.scale(), 0.94f, 1e-5);

    f.Send("FadeOutPanel");
    f.world.Frame(); // the next step already goes the other way, none skipped
    EXPECT_NEAR(f.group.alpha, 0.32f, 1e-5);
    EXPECT_NEAR(f.scale(), 0.91f, 1e-5);

    f.world.Frame();
    EXPECT_NEAR(f.group.alpha, 0.16f, 1e-5);
    EXPECT_TRUE(f.panel.activeSelf());
    f.world.Frames(2);
    EXPECT_FALSE(f.panel.activeSelf());
    EXPECT_EQ(f.rect.localScale, Vector3::One());
    EXPECT_EQ(f.group.alpha, 1);
}

TEST(PanelHandlerTest, IdleLeavesThePanelAlone) {
    PanelFixture f;
    f.Prepare(0.85f, 0.5f);
    f.world.Frames(10);
    EXPECT_EQ(f.scale(), 0.85f);
    EXPECT_EQ(f.group.alpha, 0.5f);
}

TEST(PanelHandlerTest, FadeMessagesToAnObjectWithoutAHandlerDoNothing) {
    testing::ManualWorld world;
    GameObject& plain = world.scene.CreateGameObject("Backdrop");
    log::Capture capture;
    world.scene.SendMessage(plain, "FadeInPanel", SendMessageOptions::DontRequireReceiver);
    world.Frames(3);
    EXPECT_EQ(capture.Count(log::Level::Error), 0u);
}

} // namespace
} // namespace orvane
