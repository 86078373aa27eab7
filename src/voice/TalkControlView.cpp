/*
 * Redraws the push-to-talk control every frame from two inputs: the permission state and the held
 * flag that Pressed and Released set. The indicator is not part of that redraw; it is told to show
 * or hide only at the press and the release, with _indicating carrying the press's decision over
 * to the release.
 */
#include "voice/TalkControlView.h"

#include "platform/device/Permissions.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "voice/ActiveAudioIndicatorController.h"

namespace orvane {

void TalkControlView::Update() {
    const PermissionState state = Permissions::Current().StateOf(kRecordAudioPermission);
    const bool usable = state == PermissionState::Granted;
    const bool onAir = usable && _held;
    if (background)
        background->color = !usable ? disabledColor : onAir ? onAirColor : idleColor;
    if (label) {
        label->text = state == PermissionState::Unavailable ? kNoMicrophoneText
                      : !usable                             ? kNotAllowedText
                      : onAir                               ? kOnAirText
                                                            : kIdleText;
        label->color = usable ? textColor : mutedTextColor;
    }
    if (icon) {
        icon->sprite = Sprite::Glyph(usable ? "mic" : "mic_off");
        icon->color = usable ? textColor : mutedTextColor;
    }
    if (meter)
        meter->SetActive(onAir);
}

void TalkControlView::Pressed() {
    _held = true;
    // Decided once per press: a permission granted while the control is held turns the colours and
    // text on air at the next Update, but the indicator waits for another press.
    _indicating = Permissions::Current().StateOf(kRecordAudioPermission) == PermissionState::Granted;
    if (_indicating && indicator)
        indicator->EnableOverlay();
}

void TalkControlView::Released() {
    _held = false;
    // Tests what the press recorded, not the present permission, so an indicator that was shown is
    // faded out even if the permission has gone since.
    if (_indicating && indicator)
        indicator->DisableOverlay();
    _indicating = false;
}

const MessageTable& TalkControlView::Messages() const {
    static const auto table = MessageTable::Of<TalkControlView>({
        {"Pressed", &TalkControlView::Pressed},
        {"Released", &TalkControlView::Released},
    });
    return table;
}

} // namespace orvane
