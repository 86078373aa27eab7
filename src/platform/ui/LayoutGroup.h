#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Geometry.h"

#include <vector>

namespace orvane {

class RectTransform;

// Base of the layout groups: positions the RectTransforms of its object's active children inside
// its own rectangle less `padding`, in child order, at the end of every frame (LateUpdate) and
// whenever Layout is called. A laid-out child is anchored at the group's top-left corner.
class LayoutGroup : public Component {
public:
    RectOffset padding;

    virtual void Layout() = 0;
    void LateUpdate() override { Layout(); }

protected:
    // The active children that have a RectTransform, in order.
    std::vector<RectTransform*> LaidOutChildren() const;
    // The group's rectangle less padding; its size only matters to the layouts.
    Vector2 InnerSize() const;
    // Puts `child`'s top-left corner `offset` units right of and below the group's padded corner.
    void Place(RectTransform& child, Vector2 offset, Vector2 size) const;
};

} // namespace orvane
