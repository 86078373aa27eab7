#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Geometry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvane {

class RectTransform;

// Base of the layout groups: positions the RectTransforms of its object's active children inside
// its own rectangle less `padding`, in child order, whenever Layout is called and at the end of a
// frame (LateUpdate) in which something it depends on changed: a child added, taken out, switched
// on or off, given or stripped of a RectTransform, or marked with RectTransform::MarkForLayout; the
// group's size or its settings. It does not watch its children's rectangles: code that resizes or
// moves a laid-out child by hand marks it. A frame with none of these costs no pass over the
// children, so a long list that sits still costs nothing. A laid-out child is anchored at the
// group's top-left corner.
class LayoutGroup : public Component {
public:
    RectOffset padding;

    LayoutGroup() = default;
    // A copy lays out its own children: it remembers nothing of the original's.
    LayoutGroup(const LayoutGroup& other) : Component(other), padding(other.padding) {}

    // Lays the children out now.
    void Layout();
    void LateUpdate() override;

protected:
    // The settings of a kind of group that its layout depends on, as numbers (unused ones 0).
    using Settings = std::array<float, 6>;
    virtual Settings CurrentSettings() const = 0;
    // Places `children` (the active ones with a RectTransform, in order).
    virtual void Arrange(const std::vector<RectTransform*>& children) = 0;

    // The group's rectangle less padding; its size only matters to the layouts.
    Vector2 InnerSize() const;
    // Puts `child`'s top-left corner `offset` units right of and below the group's padded corner.
    void Place(RectTransform& child, Vector2 offset, Vector2 size) const;

private:
    bool NeedsLayout() const;

    bool _laidOut = false;
    uint64_t _childrenRevision = 0;
    Vector2 _innerSize;
    RectOffset _padding;
    Settings _settings{};
};

} // namespace orvane
