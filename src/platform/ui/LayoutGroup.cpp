#include "platform/ui/LayoutGroup.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

void LayoutGroup::Layout() {
    std::vector<RectTransform*> children;
    for (const GameObject* child : gameObject().Children())
        if (child->activeSelf())
            if (auto* rectTransform = child->GetComponent<RectTransform>())
                children.push_back(rectTransform);
    Arrange(children);
    _childrenRevision = gameObject().childrenRevision();
    _innerSize = InnerSize();
    _padding = padding;
    _settings = CurrentSettings();
    _laidOut = true;
}

void LayoutGroup::LateUpdate() {
    if (NeedsLayout())
        Layout();
}

bool LayoutGroup::NeedsLayout() const {
    return !_laidOut || _childrenRevision != gameObject().childrenRevision() ||
           _settings != CurrentSettings() || _padding != padding || _innerSize != InnerSize();
}

Vector2 LayoutGroup::InnerSize() const {
    const auto* own = GetComponent<RectTransform>();
    const Vector2 size = own ? own->rect().size() : Vector2{};
    return {size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
}

void LayoutGroup::Place(RectTransform& child, Vector2 offset, Vector2 size) const {
    // With both anchors on one point, sizeDelta is the child's full size.
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    const float left = padding.left + offset.x;
    const float top = padding.top + offset.y;
    // The position is that of the pivot, with y pointing up. For left 10, top 20, size 100 by 40
    // and a centred pivot it is (60, -40).
    child.anchoredPosition = {left + child.pivot.x * size.x, -top - (1 - child.pivot.y) * size.y};
}

} // namespace orvane
