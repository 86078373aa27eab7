/*
 * Exercises windows that components redraw on every GUI pass and the record the scene's
 * ModalWindow keeps of them. During a frame, OnGUI passes a callback that issues labels and
 * buttons, and each button call returns whether it was clicked. Tests read the record after a
 * frame, report clicks against it, and run another frame for the callback to see them. Clicks
 * therefore take effect one pass after they are reported.
 */
#include "platform/ui/ModalWindow.h"

#include "platform/runtime/RuntimeTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

// Draws a small dialog while it is open; its "Close" button closes it.
class Dialog : public Component {
public:
    bool windowOpen = true;
    int okPresses = 0;

    // The open flag is tested before drawing, so the pass in which Close is pressed still draws
    // the window. It is gone from the following pass on.
    void OnGUI() override {
        if (!windowOpen)
            return;
        // With no input mode given, the window blocks the scene; Notice has to ask for
        // PassesThrough.
        ModalWindow::Of(scene()).Window(7, {10, 20, 300, 100}, "Question", [&](ModalWindow::Content& window) {
            window.Label("Go on?");
            if (window.Button("OK"))
                ++okPresses;
            if (window.Button("Close"))
                windowOpen = false;
        });
    }
};

// An informational window that leaves the scene usable under it.
class Notice : public Component {
public:
    void OnGUI() override {
        ModalWindow::Of(scene()).Window(
            8, {0, 0, 100, 50}, "Notice", [](ModalWindow::Content& window) { window.Label("FYI"); },
            ModalWindow::Input::PassesThrough);
    }
};

TEST(ModalWindowTest, OnlyWindowsThatBlockInputBlockTheScene) {
    testing::ManualWorld world;
    world.scene.CreateGameObject("Notice").AddComponent<Notice>();
    ModalWindow& gui = ModalWindow::Of(world.scene);
    world.Frame();
    ASSERT_EQ(gui.Windows().size(), 1u);
    EXPECT_FALSE(gui.BlocksInput());
    world.scene.CreateGameObject("Dialog").AddComponent<Dialog>();
    // Both windows are drawn in this frame, and a single blocking one is enough.
    world.Frame();
    EXPECT_TRUE(gui.BlocksInput());
}

TEST(ModalWindowTest, RecordsTheWindowsDrawnThisFrameWithTheirControls) {
    testing::ManualWorld world;
    auto& dialog = world.scene.CreateGameObject("Dialog").AddComponent<Dialog>();
    ModalWindow& gui = ModalWindow::Of(world.scene);
    // Nothing is recorded until a frame has run the OnGUI methods.
    EXPECT_TRUE(gui.Windows().empty());

    world.Frame();
    ASSERT_EQ(gui.Windows().size(), 1u);
    const ModalWindow::WindowRecord* window = gui.FindWindow(7);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, "Question");
    EXPECT_EQ(window->rect, (Rect{10, 20, 300, 100}));
    EXPECT_THAT(window->controls, ElementsAre(Field(&ModalWindow::Control::text, "Go on?"),
                                              Field(&ModalWindow::Control::text, "OK"),
                                              Field(&ModalWindow::Control::text, "Close")));
    EXPECT_EQ(window->controls[0].kind, ModalWindow::ControlKind::Label);
    EXPECT_EQ(gui.FindWindow(8), nullptr);

    dialog.windowOpen = false;
    // The record is rebuilt on each frame, so a window that was not drawn again leaves it.
    world.Frame();
    EXPECT_TRUE(gui.Windows().empty());
}

TEST(ModalWindowTest, AReportedClickIsSeenOnceInTheNextPass) {
    testing::ManualWorld world;
    auto& dialog = world.scene.CreateGameObject("Dialog").AddComponent<Dialog>();
    ModalWindow& gui = ModalWindow::Of(world.scene);
    world.Frame();

    EXPECT_TRUE(gui.ClickButton(7, "OK"));
    // A button text that the window does not have is reported as false and leaves no click behind.
    EXPECT_FALSE(gui.ClickButton(7, "Cancel"));
    world.Frame();
    // The first frame delivers the click; this second one would raise okPresses to 2 if the click
    // were not used up.
    world.Frame();
    EXPECT_EQ(dialog.okPresses, 1);

    // The index counts buttons only: the label is control 0, yet button 0 is "OK".
    gui.Click(7, 1); // the second button: "Close"
    world.Frame();
    EXPECT_FALSE(dialog.windowOpen);
    world.Frame();
    EXPECT_EQ(gui.FindWindow(7), nullptr);
}

TEST(ModalWindowTest, AClickOnAWindowThatIsNotDrawnIsDropped) {
    testing::ManualWorld world;
    auto& dialog = world.scene.CreateGameObject("Dialog").AddComponent<Dialog>();
    ModalWindow& gui = ModalWindow::Of(world.scene);
    world.Frame();
    gui.Click(7, 0);
    dialog.windowOpen = false;
    // The window is absent from these passes, so the pending click on "OK" has to be discarded
    // rather than kept until the window reopens.
    world.Frames(3);

    dialog.windowOpen = true;
    world.Frame();
    EXPECT_EQ(dialog.okPresses, 0);
}

} // namespace
} // namespace orvane
