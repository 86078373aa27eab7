#pragma once

#include "platform/runtime/Scene.h"

namespace orvane::preview {

// A small screen in the remote's look for checking the renderer by eye and in tests: a header
// with a title and a link icon, a scrolling grid of response buttons, a dropdown, a toggle, a
// talk control and a toast. Returns the canvas root.
//
// Fixed places (canvas units, 1080 × 1920, y up) that tests look at: the header band is the top
// 200 units; the first button's top-left corner is at (40, 1680), buttons are 480 × 150 in two
// columns 40 apart and 30 apart vertically; the talk control is a 240-unit square centred at
// (540, 170).
struct PreviewOptions {
    int buttonCount = 12;
    // Also shows a modal window of the GUI pass and opens the dropdown's list.
    bool dialog = false;
    bool dropdownOpen = false;
};
GameObject& BuildPreviewScene(Scene& scene, const PreviewOptions& options);

} // namespace orvane::preview
