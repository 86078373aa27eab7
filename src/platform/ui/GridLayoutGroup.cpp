#include "platform/ui/GridLayoutGroup.h"

#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace orvane {

int GridLayoutGroup::ColumnCount(int childCount) const {
    const int count = std::max(1, constraintCount);
    switch (constraint) {
    case Constraint::FixedColumnCount:
        return count;
    case Constraint::FixedRowCount:
        // Rounds up so no child is left over: 7 children in 3 rows give (7 + 2) / 3 = 3 columns.
        return std::max(1, (childCount + count - 1) / count);
    case Constraint::Flexible:
        break;
    }
    // The last column needs no gap after it, so one spacing is added to the width: 320 wide with
    // cells of 100 and spacing 10 gives 330 / 110 = 3.
    const float pitch = cellSize.x + spacing.x;
    if (pitch <= 0)
        return std::max(1, childCount);
    // A little slack so that a width of exactly n cells fits n despite rounding.
    const float fitting = std::floor((InnerSize().x + spacing.x + 0.001f) / pitch);
    // Written as a negation so that NaN also yields one column.
    if (!(fitting >= 1))
        return 1;
    // Capping by the child count before the cast keeps a huge width within int range.
    return static_cast<int>(std::min(fitting, static_cast<float>(std::max(1, childCount))));
}

void GridLayoutGroup::Arrange(const std::vector<RectTransform*>& children) {
    const int columns = ColumnCount(static_cast<int>(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
        const auto column = static_cast<float>(i % static_cast<size_t>(columns));
        const auto row = static_cast<float>(i / static_cast<size_t>(columns));
        Place(*children[i], {column * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y)}, cellSize);
    }
}

} // namespace orvane
