/*
 * Measures a template's canvas place once, in the constructor, as an offset from the container,
 * and stamps that offset on each copy. Later moves of the template or container are not picked up
 * by an existing placement.
 */
#include "controls/ListItemPlacement.h"

#include "platform/runtime/Scene.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

ListItemPlacement::ListItemPlacement(const GameObject& itemTemplate, GameObject& container)
    : _template(itemTemplate), _container(container) {
    const auto* original = itemTemplate.GetComponent<RectTransform>();
    if (!original)
        return;
    _templateHasRect = true;
    const Vector3 target = CanvasPosition(*original);
    Vector3 containerAt;
    if (const auto* containerRect = container.GetComponent<RectTransform>())
        containerAt = CanvasPosition(*containerRect);
    // Template at (300, 200) and container at (100, 50) give copies (200, 150); ancestors shared
    // by both cancel out in the subtraction.
    _localPosition = {target.x - containerAt.x, target.y - containerAt.y, target.z - containerAt.z};
}

GameObject& ListItemPlacement::Copy() const {
    GameObject& copy = _template.scene().Instantiate(_template, &_container);
    auto* rect = copy.GetComponent<RectTransform>();
    // With no rect on the template nothing was measured, so the copy keeps the position and scale
    // Instantiate gave it.
    if (!_templateHasRect || !rect)
        return copy;
    rect->SetLocalPosition(_localPosition);
    rect->localScale = Vector3::One();
    return copy;
}

GameObject& ListItemPlacement::CopyInto(const GameObject& itemTemplate, GameObject& container) {
    return ListItemPlacement(itemTemplate, container).Copy();
}

Vector3 ListItemPlacement::CanvasPosition(const RectTransform& rect) {
    Vector3 position = rect.localPosition();
    for (const RectTransform* parent = rect.parentRect(); parent; parent = parent->parentRect())
        position += parent->localPosition();
    return position;
}

} // namespace orvane
