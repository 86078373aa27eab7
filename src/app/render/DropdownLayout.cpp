/*
 * Places an open dropdown's rows and finds the row under a point; Place fixes the list and row
 * height that Row and RowAt then rely on.
 */
#include "app/render/DropdownLayout.h"

#include <algorithm>
#include <cmath>

namespace orvane {

DropdownLayout DropdownLayout::Place(ClipRect field, int optionCount, float rowHeight, ClipRect window) {
    DropdownLayout layout;
    layout.rows = std::max(optionCount, 0);
    // The list stays empty here, so RowAt gives -1 even when rows is not 0.
    if (layout.rows == 0 || !(rowHeight > 0))
        return layout;
    const float below = window.bottom - field.bottom;
    const float above = field.top - window.top;
    const float wanted = rowHeight * static_cast<float>(layout.rows);
    // With 160 pixels below, 400 above and 20 rows of 50, the list goes upward and its rows shrink
    // to 20.
    const bool downward = wanted <= below || below >= above;
    const float room = std::max(downward ? below : above, 0.0f);
    // Without room on the chosen side, the whole window height is the limit.
    const float height = std::min(wanted, room > 0 ? room : window.bottom - window.top);
    layout.rowHeight = height / static_cast<float>(layout.rows);
    // Kept inside the window even when the field itself is not.
    const float top = std::clamp(downward ? field.bottom : field.top - height, window.top,
                                 std::max(window.top, window.bottom - height));
    layout.list = {field.left, top, field.right, top + height};
    return layout;
}

ClipRect DropdownLayout::Row(int index) const {
    const float top = list.top + rowHeight * static_cast<float>(index);
    return {list.left, top, list.right, top + rowHeight};
}

int DropdownLayout::RowAt(Vector2 point) const {
    if (rows == 0 || !list.Contains(point))
        return -1;
    const int row = static_cast<int>(std::floor((point.y - list.top) / rowHeight));
    // Rounding at the lower edge could otherwise give a row past the last.
    return std::clamp(row, 0, rows - 1);
}

} // namespace orvane
