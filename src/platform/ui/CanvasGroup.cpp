/*
 * Combines the canvas groups found on an object and each of its parents up to the root, skipping
 * disabled groups.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/runtime/GameObject.h"

namespace orvane {

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1;
    for (const GameObject* at = &object; at; at = at->parent())
        for (const CanvasGroup* group : at->GetComponents<CanvasGroup>())
            if (group->enabled())
                alpha *= group->alpha;
    return alpha;
}

// The first enabled group that is not interactable decides, so an interactable child group cannot
// reopen what a parent closes.
bool CanvasGroup::EffectiveInteractable(const GameObject& object) {
    for (const GameObject* at = &object; at; at = at->parent())
        for (const CanvasGroup* group : at->GetComponents<CanvasGroup>())
            if (group->enabled() && !group->interactable)
                return false;
    return true;
}

// The walk starts at the control's own object, so a group beside the control counts too.
bool CanvasGroup::AllowsInput(const Component& control) {
    return control.isActiveAndEnabled() && EffectiveInteractable(control.gameObject());
}

} // namespace orvane
