#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Sprite.h"

#include <vector>

namespace orvane {

class CanvasGroup;
class RectTransform;

// The full-screen control. A press makes the video view (`videoHousing`) and its overlay
// (`videoOverlay`) cover the canvas, centred on their parent (which must be centred on the canvas):
//
// - on a canvas wider than tall, upright at the canvas's size, and the window itself goes full
//   screen (WindowMode);
// - on a portrait canvas, turned a quarter clockwise at the canvas's size with width and height
//   swapped, as a handheld held sideways shows a landscape picture.
//
// While in full screen both keep covering the canvas as it changes (the window going full screen,
// a handheld turned), turned or upright as its shape says. The next press gives both the video
// view's size and position recorded on the first frame, turns back what was turned and puts the
// window back. Each press also restarts the overlay's countdown and shows the control's icon for
// what the next press does (`fullScreenIcon`, `exitFullScreenIcon`, on its own Image). The groups
// of `hiddenInFullScreen` (cards that lie over the video elsewhere) are made transparent and let
// taps through while full screen lasts, and are shown again after: they are this control's to
// switch.
//
// Sizes are set whatever the anchors: `sizeDelta` takes what the anchors' span does not give.
// Main thread only.
class FullScreenButtonController final : public Component {
public:
    Ref<RectTransform> videoHousing;
    Ref<RectTransform> videoOverlay;
    Ref<RectTransform> parentCanvas;
    Sprite fullScreenIcon;
    Sprite exitFullScreenIcon;
    std::vector<Ref<CanvasGroup>> hiddenInFullScreen;
    float _originalHeight = 0;
    float _originalWidth = 0;
    Vector3 _originalPosition;
    bool _isFullScreen = false;

    void Start() override;
    void Update() override;
    void OnFullScreenToggle();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(videoHousing);
        visit(videoOverlay);
        visit(parentCanvas);
        visit(hiddenInFullScreen);
    }

private:
    bool CanvasIsPortrait() const;
    void SetFullScreen(RectTransform& gm);
    void SetNormalScreen(RectTransform& gm);
    // Sizes and centres `gm` over the canvas, turned or not as `_turned` says.
    void Cover(RectTransform& gm);
    void ShowIcon();
    void HideCards(bool hidden);

    bool _turned = false;           // the view is turned a quarter (a portrait canvas)
    bool _windowFullScreen = false; // this control put the window in full screen
};

} // namespace orvane
