// Every control the operator taps on the remote's own screen is large enough for a finger: laid out
// for a 540 x 960 window (360 dp wide, so 48 dp is 72 pixels), each control's hit area is at least
// 48 dp in both directions, and the talk control at least 56 dp tall. Checked on the main screen
// with patients, responses and headsets, with the patient panel open, and with the microphone card.
#include "app/RemoteOnLoopback.h"
#include "app/render/CanvasScaler.h"
#include "app/render/DisplayList.h"
#include "controls/PatientManager.h"
#include "liveview/HololenseManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane {
namespace {

constexpr Vector2 kWindow{540, 960};
constexpr float kPixelsPerDp = 540.0f / 360.0f;
constexpr float kSmallest = 48 * kPixelsPerDp;
constexpr float kTalkHeight = 56 * kPixelsPerDp;

struct TapTarget {
    std::string path;
    float width = 0;
    float height = 0;
    bool held = false; // a press-and-hold control (the talk control)
};

// The controls on screen, as the window lays them out and hit-tests them this frame.
std::vector<TapTarget> TapTargets(GameObject& canvas) {
    const CanvasScaler scaler(kWindow);
    scaler.FitCanvas(*canvas.GetComponent<RectTransform>());
    DisplayList list;
    list.Build(canvas, scaler.CanvasToWindow(), {0, 0, kWindow.x, kWindow.y});
    std::vector<TapTarget> targets;
    for (const DisplayItem& item : list.items()) {
        if (!item.IsHitTarget() || !(item.button || item.toggle || item.dropdown || item.hold))
            continue;
        const ClipRect bounds = ClipRect::Bounds(item.toWindow, item.rect);
        targets.push_back({item.object->Path(), bounds.right - bounds.left, bounds.bottom - bounds.top,
                           item.hold != nullptr});
    }
    return targets;
}

void ExpectLargeEnough(const std::vector<TapTarget>& targets) {
    for (const TapTarget& target : targets) {
        SCOPED_TRACE(target.path);
        EXPECT_GE(target.width, kSmallest);
        EXPECT_GE(target.height, target.held ? kTalkHeight : kSmallest);
    }
}

bool Has(const std::vector<TapTarget>& targets, const std::string& path) {
    for (const TapTarget& target : targets)
        if (target.path == path)
            return true;
    return false;
}

class TapTargetSizesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(remote.linked());
        remote.SendPatients({{"John Carter", "Adult_Male"}, {"Maria Lopez", "Adult_Female"}});
        remote.SendResponses({"ICantBreathe", "HelpMe", "Chest Pain"});
        HololenseManager::Instance()->UpdateList({"Bay 1", "Bay 2"}, {"127.0.0.1:9", "127.0.0.1:9"});
        Settle();
        canvas = remote.remote.scene.Find("Canvas");
        ASSERT_NE(canvas, nullptr);
    }
    // Frames enough for the panels' fades and the layouts.
    void Settle() { remote.remote.Frames(60); }
    bool PanelOpen() const { return remote.remote.scene.Find("Canvas/PatientPanel") != nullptr; }

    testing::RemoteOnLoopback remote;
    GameObject* canvas = nullptr;
};

TEST_F(TapTargetSizesTest, EveryControlOfTheMainScreenIsAtLeast48Dp) {
    if (PanelOpen())
        PatientManager::ins()->TogglePatientPanel();
    Settle();
    ASSERT_FALSE(PanelOpen());
    const auto targets = TapTargets(*canvas);
    for (const char* path :
         {"Canvas/Header/PatientName", "Canvas/Header/PatientIcon", "Canvas/Header/PatientArrow",
          "Canvas/Board/Viewport/Content/ResponseButton(Clone)",
          "Canvas/Lower/Headsets/Viewport/Content/HeadsetButton(Clone)",
          "Canvas/Video Layer/Video Overlay/Playback Controls/Bar/Play",
          "Canvas/Video Layer/Video Overlay/Playback Controls/Bar/Previous",
          "Canvas/Video Layer/Video Overlay/Playback Controls/Bar/Next",
          "Canvas/Video Layer/Video Overlay/Playback Controls/Bar/Mute",
          "Canvas/Video Layer/Video Overlay/Playback Controls/Bar/Full Screen", "Canvas/Talk"})
        EXPECT_TRUE(Has(targets, path)) << path << " is not on screen";
    ExpectLargeEnough(targets);
}

TEST_F(TapTargetSizesTest, ThePatientPanelsButtonsAreAtLeast48Dp) {
    if (!PanelOpen())
        PatientManager::ins()->TogglePatientPanel();
    Settle();
    const auto targets = TapTargets(*canvas);
    EXPECT_TRUE(Has(targets, "Canvas/PatientPanel/List/PatientButton(Clone)"));
    ExpectLargeEnough(targets);
}

TEST_F(TapTargetSizesTest, TheMicrophoneCardsCloseControlIsAtLeast48Dp) {
    // The card as it shows when no capture device opens (laid out before the next frame hides it).
    remote.remote.scene.FindIncludingInactive("Canvas/MicrophoneNotice")->SetActive(true);
    const auto targets = TapTargets(*canvas);
    EXPECT_TRUE(Has(targets, "Canvas/MicrophoneNotice/Card/Close"));
    ExpectLargeEnough(targets);
}

} // namespace
} // namespace orvane
