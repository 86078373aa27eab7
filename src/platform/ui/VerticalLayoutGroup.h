#pragma once

#include "platform/ui/LayoutGroup.h"

namespace orvane {

// Stacks the children from the top, `spacing` apart, each keeping its own height. With
// `childControlWidth` each child is as wide as the padded group, else it keeps its width.
class VerticalLayoutGroup final : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true;

protected:
    Settings CurrentSettings() const override { return {spacing, childControlWidth ? 1.0f : 0.0f}; }
    void Arrange(const std::vector<RectTransform*>& children) override;
};

} // namespace orvane
