/*
 * Each setter changes one coordinate of an offset and writes the other back as it was.
 */
#include "ui/RectTransformExtensions.h"

#include "platform/ui/RectTransform.h"

namespace orvane {

void RectTransformExtensions::SetLeft(RectTransform& rt, float left) {
    rt.SetOffsetMin({left, rt.offsetMin().y});
}

void RectTransformExtensions::SetRight(RectTransform& rt, float right) {
    // The offset grows to the right, so an inward distance is negated: 10 is stored as -10.
    rt.SetOffsetMax({-right, rt.offsetMax().y});
}

void RectTransformExtensions::SetTop(RectTransform& rt, float top) {
    rt.SetOffsetMax({rt.offsetMax().x, -top});
}

void RectTransformExtensions::SetBottom(RectTransform& rt, float bottom) {
    rt.SetOffsetMin({rt.offsetMin().x, bottom});
}

} // namespace orvane
