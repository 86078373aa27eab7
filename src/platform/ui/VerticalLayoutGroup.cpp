/*
 * Places the children in one pass, tracking the next top edge.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/ui/RectTransform.h"

namespace orvane {

void VerticalLayoutGroup::Arrange(const std::vector<RectTransform*>& children) {
    const float innerWidth = InnerSize().x;
    float top = 0;
    for (RectTransform* child : children) {
        const Vector2 size = child->rect().size();
        Place(*child, {0, top}, {childControlWidth ? innerWidth : size.x, size.y});
        // Heights 30 and 20 with spacing 5 give tops 0, 35 and 60.
        top += size.y + spacing;
    }
}

} // namespace orvane
