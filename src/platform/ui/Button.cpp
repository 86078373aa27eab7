/*
 * Press checks IsInteractable first and raises onClick only if that passes, before returning true.
 */
#include "platform/ui/Button.h"

#include "platform/ui/CanvasGroup.h"

namespace orvane {

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::AllowsInput(*this);
}

bool Button::Press() {
    if (!IsInteractable())
        return false;
    onClick.Invoke();
    return true;
}

} // namespace orvane
