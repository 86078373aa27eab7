#pragma once

#include "platform/ui/LayoutGroup.h"

namespace orvane {

// Stacks the children from the top, `spacing` apart, each keeping its own height. With
// `childControlWidth` each child is as wide as the padded group, else it keeps its width.
class VerticalLayoutGroup final : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true;

    void Layout() override;
};

} // namespace orvane
