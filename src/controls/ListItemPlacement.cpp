#include "controls/ListItemPlacement.h"

#include "platform/runtime/Scene.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

GameObject& ListItemPlacement::CopyInto(const GameObject& itemTemplate, GameObject& container) {
    GameObject& copy = itemTemplate.scene().Instantiate(itemTemplate, &container);
    const auto* original = itemTemplate.GetComponent<RectTransform>();
    auto* rect = copy.GetComponent<RectTransform>();
    if (!original || !rect)
        return copy;
    const Vector3 target = CanvasPosition(*original);
    Vector3 containerAt;
    if (const auto* containerRect = container.GetComponent<RectTransform>())
        containerAt = CanvasPosition(*containerRect);
    rect->SetLocalPosition({target.x - containerAt.x, target.y - containerAt.y, target.z - containerAt.z});
    rect->localScale = Vector3::One();
    return copy;
}

Vector3 ListItemPlacement::CanvasPosition(const RectTransform& rect) {
    Vector3 position = rect.localPosition();
    for (const RectTransform* parent = rect.parentRect(); parent; parent = parent->parentRect())
        position += parent->localPosition();
    return position;
}

} // namespace orvane
