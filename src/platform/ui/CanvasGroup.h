#pragma once

#include "platform/runtime/Component.h"

namespace orvane {

class GameObject;

// Group opacity and input switches for an object and everything under it. Groups multiply down
// the tree: a child group at 0.5 under a parent group at 0.5 is drawn at 0.25. A disabled group
// has no effect.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The product of the alphas of every group on `object` and its ancestors (1 when there is none).
    static float EffectiveAlpha(const GameObject& object);
    // False when any group on `object` or its ancestors is not interactable.
    static bool EffectiveInteractable(const GameObject& object);
    // Whether a control may take input: it is active and enabled, and no group above blocks it.
    static bool AllowsInput(const Component& control);
};

} // namespace orvane
