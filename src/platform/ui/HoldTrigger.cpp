#include "platform/ui/HoldTrigger.h"

#include "platform/ui/CanvasGroup.h"

namespace orvane {

bool HoldTrigger::Hold() {
    if (_held || !CanvasGroup::AllowsInput(*this))
        return false;
    _held = true;
    onHold.Invoke();
    return true;
}

void HoldTrigger::Release() {
    if (!_held)
        return;
    _held = false;
    onRelease.Invoke();
}

} // namespace orvane
