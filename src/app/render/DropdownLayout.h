#pragma once

#include "app/render/ClipRect.h"

namespace orvane {

// Where an open dropdown's list of options lies in the window: right under its field and as wide
// as it, or above the field when there is more room there; rows of equal height, shrunk only
// when all of them would not fit in the window otherwise.
//
//   const auto layout = DropdownLayout::Place(fieldBounds, 3, 126 * scale, windowBounds);
//   int row = layout.RowAt(pointer);   // -1 off the list
struct DropdownLayout {
    ClipRect list;
    float rowHeight = 0;
    int rows = 0;

    static DropdownLayout Place(ClipRect field, int optionCount, float rowHeight, ClipRect window);
    ClipRect Row(int index) const;
    int RowAt(Vector2 point) const;
};

} // namespace orvane
