#include "app/render/PointerRouter.h"

#include "RenderTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/MaterialDropdown.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvane {
namespace {

// A board: a scroll area (400 × 400 at the canvas centre) whose 400 × 2000 content holds a
// button at its top; a hold control and a toggle beside it.
struct Board : testing::CanvasWorld {
    PointerRouter router{scene};
    ScrollRect* scroll;
    RectTransform* content;
    Button* button;
    HoldTrigger* hold;
    Toggle* toggle;
    int clicks = 0;
    std::vector<std::string> holds;

    Board() {
        RectTransform& area = Box("Area", {0, 0}, {400, 400});
        scroll = &area.gameObject().AddComponent<ScrollRect>();
        scroll->horizontal = false;
        content = &Box("Content", {0, -800}, {400, 2000}, &area.gameObject());
        scroll->content = *content;
        RectTransform& buttonRect = Box("Button", {0, 900}, {300, 150}, &content->gameObject());
        button = &buttonRect.gameObject().AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        // A label on the button: hits land on it and go up to the button.
        Box("Label", {0, 0}, {300, 150}, &buttonRect.gameObject()).gameObject().AddComponent<Text>();

        hold = &Box("Talk", {0, -700}, {200, 200}).gameObject().AddComponent<HoldTrigger>();
        hold->onHold.AddListener([this] { holds.push_back("hold"); });
        hold->onRelease.AddListener([this] { holds.push_back("release"); });
        toggle = &Box("Toggle", {0, 700}, {200, 100}).gameObject().AddComponent<Toggle>();
        Frame();
        Refresh();
    }
    void Refresh() {
        Build();
        router.SetMetrics(fit.scale(), {0, 0, kWindow.x, kWindow.y});
    }
    // Canvas points of the controls, and of the button's centre at the start.
    static constexpr Vector2 kButton{540, 960 + 100};
    static constexpr Vector2 kTalk{540, 960 - 700};
    static constexpr Vector2 kToggle{540, 960 + 700};

    void Down(Vector2 canvasPoint) { router.Down(list, At(canvasPoint)); }
    void Move(Vector2 canvasPoint) { router.Move(list, At(canvasPoint)); }
    void Up(Vector2 canvasPoint) { router.Up(list, At(canvasPoint)); }
    void Tap(Vector2 canvasPoint) {
        Down(canvasPoint);
        Up(canvasPoint);
    }
};

TEST(PointerRouter, ATapClicksOnRelease) {
    Board board;
    board.Down(Board::kButton);
    EXPECT_EQ(board.clicks, 0);
    EXPECT_EQ(board.router.pressedObject(), &board.button->gameObject());
    board.Up(Board::kButton + Vector2{5, 5}); // a little wobble is still a tap
    EXPECT_EQ(board.clicks, 1);
    EXPECT_FALSE(board.router.active());

    board.Tap(Board::kToggle);
    EXPECT_TRUE(board.toggle->isOn());
}

TEST(PointerRouter, NoClickWhenReleasedElsewhereOrBlockedOrNotInteractable) {
    Board board;
    board.Down(Board::kButton);
    board.Up(Board::kToggle);
    EXPECT_EQ(board.clicks, 0);
    EXPECT_FALSE(board.toggle->isOn());

    board.button->gameObject().AddComponent<CanvasGroup>().interactable = false;
    board.Refresh();
    board.Tap(Board::kButton);
    EXPECT_EQ(board.clicks, 0);
    board.button->GetComponent<CanvasGroup>()->interactable = true;

    board.router.SetBlocked(true); // a modal window is up
    board.Tap(Board::kButton);
    EXPECT_EQ(board.clicks, 0);
    board.router.SetBlocked(false);
    board.Tap(Board::kButton);
    EXPECT_EQ(board.clicks, 1);
}

TEST(PointerRouter, HoldIsReportedUntilTheReleaseWherever) {
    Board board;
    board.Down(Board::kTalk);
    EXPECT_TRUE(board.hold->held());
    board.Move(Board::kTalk + Vector2{0, 300}); // a held control does not start a drag
    board.Up(Board::kButton);
    EXPECT_EQ(board.holds, (std::vector<std::string>{"hold", "release"}));
    EXPECT_EQ(board.clicks, 0);

    board.Down(Board::kTalk);
    board.router.Cancel(); // focus lost
    board.Down(Board::kTalk);
    board.hold->gameObject().SetActive(false); // switched off while held
    EXPECT_EQ(board.holds,
              (std::vector<std::string>{"hold", "release", "hold", "release", "hold", "release"}));
    board.Up(Board::kTalk);
    EXPECT_EQ(board.holds.size(), 6u);
}

TEST(PointerRouter, ADragScrollsInsteadOfClickingAndCoastsAfterwards) {
    Board board;
    const float start = board.content->anchoredPosition.y;
    board.Down(Board::kButton);
    // Finger up by 200 canvas units over ten frames: the content follows it, no click.
    for (int i = 1; i <= 10; ++i) {
        board.Move(Board::kButton + Vector2{0, 20.0f * static_cast<float>(i)});
        board.Frame(0.02);
    }
    EXPECT_NEAR(board.content->anchoredPosition.y, start + 200, 0.01f);
    EXPECT_TRUE(board.scroll->dragging());
    EXPECT_EQ(board.router.pressedObject(), nullptr);
    board.Refresh();
    board.Up(Board::kButton + Vector2{0, 200});
    EXPECT_EQ(board.clicks, 0);
    EXPECT_FALSE(board.scroll->dragging());

    // Momentum: the content coasts on and slows to a stop.
    const float released = board.content->anchoredPosition.y;
    board.Frames(5);
    const float coasted = board.content->anchoredPosition.y;
    EXPECT_GT(coasted, released + 10);
    board.Frames(400);
    EXPECT_EQ(board.scroll->velocity, Vector2{});
    const float stopped = board.content->anchoredPosition.y;
    board.Frames(10);
    EXPECT_EQ(board.content->anchoredPosition.y, stopped);
}

TEST(PointerRouter, DragFollowsTheFingerInATurnedScaledArea) {
    Board board;
    RectTransform& area = *board.scroll->GetComponent<RectTransform>();
    area.localRotationZ = 90; // the content's "up" now points left on screen
    area.localScale = {2, 2, 1};
    board.Refresh();
    const float start = board.content->anchoredPosition.y;
    board.Down({540, 960});
    board.Move({540 - 100, 960}); // finger left by 100 canvas units: content up by 50 (scale 2)
    EXPECT_NEAR(board.content->anchoredPosition.y, start + 50, 0.01f);
    board.Up({540 - 100, 960});
}

TEST(PointerRouter, WheelScrollsTheAreaUnderThePointer) {
    Board board;
    board.scroll->scrollSensitivity = 30;
    const float start = board.content->anchoredPosition.y;
    board.router.Wheel(board.list, board.At(Board::kButton), {0, -2}); // towards the user: down the list
    EXPECT_NEAR(board.content->anchoredPosition.y, start + 60, 0.01f);
    board.router.Wheel(board.list, board.At(Board::kTalk), {0, -2}); // not over the area
    EXPECT_NEAR(board.content->anchoredPosition.y, start + 60, 0.01f);
}

TEST(PointerRouter, DropdownOpensSelectsAndCloses) {
    Board board;
    RectTransform& field = board.Box("Field", {-300, 700}, {300, 120});
    auto& dropdown = field.gameObject().AddComponent<MaterialDropdown>();
    dropdown.options = {{"Jane", {}}, {"John", {}}, {"Alex", {}}};
    std::vector<int> picked;
    dropdown.onItemSelected.AddListener([&](int index) { picked.push_back(index); });
    board.Refresh();

    const Vector2 fieldCentre{540 - 300, 960 + 700};
    board.Tap(fieldCentre);
    EXPECT_TRUE(dropdown.expanded());
    board.Refresh();
    // Rows of 48 dp under the field: the third row's centre.
    const float row = PointerRouter::kDropdownRowDp * CanvasScaler::kUnitsPerDp;
    const Vector2 third = fieldCentre - Vector2{0, 60 + row * 2.5f};
    board.Tap(third);
    EXPECT_EQ(picked, std::vector<int>{2});
    EXPECT_FALSE(dropdown.expanded());
    EXPECT_EQ(board.clicks, 0);

    board.Tap(fieldCentre);
    board.Refresh();
    board.Tap(Board::kButton); // elsewhere: closes, clicks nothing
    EXPECT_FALSE(dropdown.expanded());
    EXPECT_EQ(board.clicks, 0);
    EXPECT_EQ(picked.size(), 1u);
}

} // namespace
} // namespace orvane
