/*
 * Stores a changed state before raising the event, so listeners that read isOn() see the new
 * value.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/CanvasGroup.h"

namespace orvane {

void Toggle::SetIsOn(bool on) {
    if (_isOn == on)
        return;
    _isOn = on;
    onValueChanged.Invoke(on);
}

bool Toggle::Press() {
    if (!interactable || !CanvasGroup::AllowsInput(*this))
        return false;
    SetIsOn(!_isOn);
    return true;
}

} // namespace orvane
