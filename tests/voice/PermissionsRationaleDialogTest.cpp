/*
 * Drives the rationale dialog frame by frame in a hand-stepped world and reads back the window it
 * drew. The fake permission service decides what the dialog sees: while it refuses, the modal
 * window and the tagged info panel show; once it grants, both go. Build must run before the first
 * frame, because the dialog looks for its panel by tag and places its window from the screen size.
 */
#include "voice/PermissionsRationaleDialog.h"

#include "VoiceTestSupport.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/ModalWindow.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

class PermissionsRationaleDialogTest : public testing::VoiceFixture {
protected:
    void Build(Vector2 screen) {
        ModalWindow::Of(world.scene).screenSize = screen;
        panel = &world.scene.CreateGameObject("MicrophoneInfo");
        panel->SetTag("MicrophoneRequest");
        dialog = &world.scene.CreateGameObject("Rationale").AddComponent<PermissionsRationaleDialog>();
    }
    // Looked up anew after each frame, since the record is there only while the dialog draws its
    // window; otherwise the result is nullptr.
    const ModalWindow::WindowRecord* Drawn() { return ModalWindow::Of(world.scene).FindWindow(0); }

    testing::ManualWorld world;
    GameObject* panel = nullptr;
    PermissionsRationaleDialog* dialog = nullptr;
};

TEST_F(PermissionsRationaleDialogTest, CentresThe300By100WindowWithWholeHalvesOfTheScreen) {
    struct Case {
        Vector2 screen;
        Rect expected;
    };
    // Half the screen less half the window: 1080 / 2 - 150 = 390 and 1920 / 2 - 50 = 910. The odd
    // screen gives the same, because 1081 / 2 counts as 540 and 1921 / 2 as 960.
    for (const Case& c : {Case{{1080, 1920}, {390, 910, 300, 100}}, Case{{1081, 1921}, {390, 910, 300, 100}},
                          Case{{1280, 720}, {490, 310, 300, 100}}}) {
        Build(c.screen);
        world.Frame();
        const auto* window = Drawn();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->rect, c.expected) << c.screen.x << " x " << c.screen.y;
        EXPECT_EQ(window->title, "Permissions Request Dialog");
        EXPECT_TRUE(window->controls.empty()) << "no close control, nothing drawn inside";
        // The next case builds its own pair in the same world, so the old panel and dialog must be
        // gone before the tag search and window lookup run again.
        world.scene.Destroy(dialog->gameObject());
        world.scene.Destroy(*panel);
        world.Frame();
    }
}

TEST_F(PermissionsRationaleDialogTest, ShowsTheInfoPanelOnlyWhileThePermissionIsRefused) {
    Build({1080, 1920});
    world.Frame();
    ASSERT_NE(Drawn(), nullptr);
    EXPECT_EQ(dialog->infoPanel.get(), panel);
    EXPECT_TRUE(panel->activeSelf());

    permissions.granted = true;
    world.Frame();
    EXPECT_EQ(Drawn(), nullptr) << "a granted permission never leaves the modal over the remote";
    EXPECT_FALSE(panel->activeSelf());
    // The flag stays set though nothing is drawn: the permission, not this flag, took the window
    // away.
    EXPECT_TRUE(dialog->windowOpen);
}

TEST_F(PermissionsRationaleDialogTest, WithoutATaggedPanelEachPassLogsAnErrorAndTheEmptyWindowStays) {
    Build({1080, 1920});
    panel->SetActive(false); // the tag search sees switched-on objects only
    log::Capture logs;
    world.Frames(3);
    EXPECT_NE(Drawn(), nullptr);
    // One error for each of the three frames; the failed search is repeated, not remembered.
    EXPECT_EQ(logs.Count(log::Level::Error), 3u);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "MicrophoneRequest"));
}

} // namespace
} // namespace orvane
