/*
 * Switches two rectangles between an upright layout and a turned one that fills the canvas. Start
 * measures the housing alone, and both rectangles later get those measurements back.
 * OnFullScreenToggle flips one flag and runs the same helper on each, so they stay in step.
 */
#include "liveview/FullScreenButtonController.h"

#include "liveview/OverlayController.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

namespace {

constexpr float kQuarterTurn = 90;

// Makes the rectangle `size` large under its current anchors.
void SetSize(RectTransform& rect, Vector2 size) {
    // With equal anchors sizeDelta is the size itself. With anchors 0 to 1 in a parent 1000 wide,
    // a width of 600 gives 600 - 1000 = -400. Without a parent the span counts as zero.
    const RectTransform* parent = rect.parentRect();
    const Vector2 parentSize = parent ? parent->rect().size() : Vector2{};
    rect.sizeDelta = {size.x - parentSize.x * (rect.anchorMax.x - rect.anchorMin.x),
                      size.y - parentSize.y * (rect.anchorMax.y - rect.anchorMin.y)};
}

} // namespace

const MessageTable& FullScreenButtonController::Messages() const {
    static const auto table = MessageTable::Of<FullScreenButtonController>(
        {{"OnFullScreenToggle", &FullScreenButtonController::OnFullScreenToggle}});
    return table;
}

void FullScreenButtonController::Start() {
    _originalPosition = videoHousing->localPosition();
    const Rect rect = videoHousing->rect();
    _originalHeight = rect.height;
    _originalWidth = rect.width;
}

void FullScreenButtonController::OnFullScreenToggle() {
    if (OverlayController* overlay = OverlayController::Instance())
        overlay->ResetFadeTimer();
    const bool wasFullScreen = _isFullScreen;
    _isFullScreen = !_isFullScreen;
    if (wasFullScreen) {
        SetNormalScreen(*videoHousing);
        SetNormalScreen(*videoOverlay);
    } else {
        SetFullScreen(*videoHousing);
        SetFullScreen(*videoOverlay);
    }
}

void FullScreenButtonController::SetFullScreen(RectTransform& gm) {
    // The turn is relative, so the two helpers must alternate: a second call in a row would turn
    // the view a further 90 degrees.
    gm.localRotationZ -= kQuarterTurn;
    const Rect canvas = parentCanvas->rect();
    // On a 1920 x 1080 canvas the rectangle becomes 1080 wide and 1920 high, which covers 1920 x
    // 1080 once turned.
    SetSize(gm, {canvas.height, canvas.width});
    gm.SetLocalPosition({0, 0, 0});
}

void FullScreenButtonController::SetNormalScreen(RectTransform& gm) {
    SetSize(gm, {_originalWidth, _originalHeight});
    gm.localRotationZ += kQuarterTurn;
    gm.SetLocalPosition(_originalPosition);
}

} // namespace orvane
