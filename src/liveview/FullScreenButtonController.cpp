/*
 * Switches the video and its overlay between their normal place and the whole canvas, turning both
 * a quarter when the canvas is portrait. Start records the normal geometry, OnFullScreenToggle
 * enters or leaves, and Update refits both rectangles on each frame in between. Rotation is
 * changed by relative steps, so _turned must always tell whether the quarter turn is currently
 * applied. Cover and SetNormalScreen both depend on it.
 */
#include "liveview/FullScreenButtonController.h"

#include "liveview/OverlayController.h"
#include "platform/device/WindowMode.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

namespace {

constexpr float kQuarterTurn = 90;

// Makes the rectangle `size` large under its current anchors.
void SetSize(RectTransform& rect, Vector2 size) {
    // The size delta is added to the span between the anchors, so that span is taken off first.
    // With a parent 1000 wide and anchors at 0 and 1, a width of 400 needs a delta of -600; with
    // equal anchors the delta is the size itself.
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

void FullScreenButtonController::Update() {
    if (!_isFullScreen)
        return;
    const bool portrait = CanvasIsPortrait();
    for (RectTransform* gm : {videoHousing.get(), videoOverlay.get()}) {
        // Compares with the previous frame's orientation, so a quarter turn is added or removed
        // only when the canvas flips.
        if (portrait != _turned)
            gm->localRotationZ += portrait ? -kQuarterTurn : kQuarterTurn;
    }
    // Must follow the loop, which needs the old value, and precede Cover, which needs the new one.
    _turned = portrait;
    Cover(*videoHousing);
    Cover(*videoOverlay);
}

void FullScreenButtonController::OnFullScreenToggle() {
    if (OverlayController* overlay = OverlayController::Instance())
        overlay->ResetFadeTimer();
    const bool wasFullScreen = _isFullScreen;
    _isFullScreen = !_isFullScreen;
    if (wasFullScreen) {
        SetNormalScreen(*videoHousing);
        SetNormalScreen(*videoOverlay);
        // Cleared only after both rectangles are restored, because SetNormalScreen reads it to
        // undo the rotation.
        _turned = false;
        if (_windowFullScreen)
            WindowMode::Current().SetFullScreen(false);
        _windowFullScreen = false;
    } else {
        _turned = CanvasIsPortrait();
        SetFullScreen(*videoHousing);
        SetFullScreen(*videoOverlay);
        // A window that was already full screen is left alone and not recorded, so leaving does
        // not take it out of that mode.
        if (!_turned && !WindowMode::Current().IsFullScreen()) {
            WindowMode::Current().SetFullScreen(true);
            _windowFullScreen = true;
        }
    }
    HideCards(_isFullScreen);
    ShowIcon();
}

bool FullScreenButtonController::CanvasIsPortrait() const {
    const Rect canvas = parentCanvas->rect();
    // A square canvas counts as portrait.
    return canvas.width <= canvas.height;
}

void FullScreenButtonController::SetFullScreen(RectTransform& gm) {
    if (_turned)
        gm.localRotationZ -= kQuarterTurn;
    Cover(gm);
}

void FullScreenButtonController::SetNormalScreen(RectTransform& gm) {
    SetSize(gm, {_originalWidth, _originalHeight});
    if (_turned)
        gm.localRotationZ += kQuarterTurn;
    gm.SetLocalPosition(_originalPosition);
}

void FullScreenButtonController::Cover(RectTransform& gm) {
    const Rect canvas = parentCanvas->rect();
    // The size is set before rotation applies, so a turned rectangle needs the sides swapped: a
    // canvas of 1080 by 1920 gets a rectangle of 1920 by 1080.
    SetSize(gm, _turned ? Vector2{canvas.height, canvas.width} : Vector2{canvas.width, canvas.height});
    gm.SetLocalPosition({0, 0, 0});
}

void FullScreenButtonController::ShowIcon() {
    if (auto* icon = GetComponent<Image>())
        icon->sprite = _isFullScreen ? exitFullScreenIcon : fullScreenIcon;
}

void FullScreenButtonController::HideCards(bool hidden) {
    for (const Ref<CanvasGroup>& group : hiddenInFullScreen) {
        if (!group)
            continue;
        group->alpha = hidden ? 0.0f : 1.0f;
        // Zero alpha only makes the group invisible; it would still catch presses meant for the
        // video.
        group->blocksRaycasts = !hidden;
        group->interactable = !hidden;
    }
}

} // namespace orvane
