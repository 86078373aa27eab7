#pragma once

#include "platform/ui/LayoutGroup.h"

namespace orvane {

// Lays the children out in cells of `cellSize`, row by row from the top left, `spacing` apart.
// The number of columns is as many as fit the padded width (Flexible, at least one), or fixed by
// `constraintCount` columns or rows.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // The number of columns for `childCount` children.
    int ColumnCount(int childCount) const;

protected:
    Settings CurrentSettings() const override {
        return {cellSize.x,
                cellSize.y,
                spacing.x,
                spacing.y,
                static_cast<float>(constraint),
                static_cast<float>(constraintCount)};
    }
    void Arrange(const std::vector<RectTransform*>& children) override;
};

} // namespace orvane
