/*
 * Checks where the vertical and grid layout groups place their children and how many columns a
 * grid picks. A fixture builds a sized group in a manually stepped world and adds children with
 * awkward pivots and anchors. A test then lays them out, either by running a frame or by calling
 * Layout directly, and compares each rectangle in the group's space. The y axis points up, so
 * children further down the list have smaller y values. Column counts are tested as a table,
 * without creating children.
 */
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvane {
namespace {

// Compares what RectInParent derives rather than the raw anchor fields, so a layout may use
// whichever anchors it likes. The object name in each message tells which child is off.
void ExpectRect(const RectTransform& rt, Rect expected) {
    const Rect actual = rt.RectInParent();
    EXPECT_FLOAT_EQ(actual.x, expected.x) << rt.gameObject().name();
    EXPECT_FLOAT_EQ(actual.y, expected.y) << rt.gameObject().name();
    EXPECT_FLOAT_EQ(actual.width, expected.width) << rt.gameObject().name();
    EXPECT_FLOAT_EQ(actual.height, expected.height) << rt.gameObject().name();
}

// A group object of the given size, centred on its pivot, and children added to it.
struct GroupFixture {
    // The members initialise in declaration order: the group needs the world's scene, and
    // groupRect needs the group.
    testing::ManualWorld world;
    GameObject& group = world.scene.CreateGameObject("List");
    RectTransform& groupRect = group.AddComponent<RectTransform>();

    explicit GroupFixture(Vector2 size) { groupRect.sizeDelta = size; }

    // Children get an off-centre pivot and stray anchors, which the layout must not depend on.
    RectTransform& AddChild(Vector2 size) {
        // The child count is read before the new object joins the group, so names start at Item0.
        auto& rt = world.scene.CreateGameObject("Item" + std::to_string(group.childCount()), &group)
                       .AddComponent<RectTransform>();
        rt.pivot = {0.2f, 0.8f};
        rt.anchorMin = rt.anchorMax = {0.7f, 0.1f};
        rt.sizeDelta = size;
        rt.anchoredPosition = {33, -44};
        return rt;
    }
};

TEST(VerticalLayoutGroupTest, StacksActiveChildrenFromTheTopInsideThePadding) {
    GroupFixture f({300, 500}); // spans (-150, -250)..(150, 250)
    auto& layout = f.group.AddComponent<VerticalLayoutGroup>();
    layout.padding = {.left = 10, .right = 10, .top = 20, .bottom = 5};
    layout.spacing = 4;
    RectTransform& first = f.AddChild({50, 50});
    RectTransform& second = f.AddChild({60, 30});
    // An inactive child takes neither height nor spacing: the third child follows the second
    // directly.
    f.AddChild({70, 99}).gameObject().SetActive(false);
    RectTransform& third = f.AddChild({80, 40});

    f.world.Frame(); // laid out at the end of the frame

    // The top inside the padding is 250 - 20 = 230, so the first child's bottom is 230 - 50 = 180.
    // The second is at 180 - 4 - 30 = 146 and the third at 146 - 4 - 40 = 102. The width is 300 -
    // 10 - 10 = 280.
    ExpectRect(first, {-140, 180, 280, 50});
    ExpectRect(second, {-140, 146, 280, 30});
    ExpectRect(third, {-140, 102, 280, 40});

    layout.childControlWidth = false;
    // The frame above stretched this child to 280, so its own width has to be set again before the
    // group stops controlling it.
    second.sizeDelta.x = 60;
    layout.Layout();
    ExpectRect(second, {-140, 146, 60, 30});
}

TEST(GridLayoutGroupTest, FillsRowsLeftToRightFromTheTopLeft) {
    GroupFixture f({330, 400}); // spans (-165, -200)..(165, 200)
    auto& grid = f.group.AddComponent<GridLayoutGroup>();
    grid.padding = {.left = 10, .right = 10, .top = 0, .bottom = 0};
    grid.cellSize = {100, 50};
    grid.spacing = {5, 6};
    std::vector<RectTransform*> items;
    for (int i = 0; i < 7; ++i)
        items.push_back(&f.AddChild({1, 1}));

    // The 1 x 1 size of the children is ignored; each takes the cell size.
    grid.Layout();

    // 310 units inside the padding hold exactly three 100-unit cells 5 apart.
    ExpectRect(*items[0], {-155, 150, 100, 50});
    ExpectRect(*items[2], {55, 150, 100, 50});
    // Index 4 is row 1, column 1: x = -155 + 105 = -50 and y = 150 - 56 = 94.
    ExpectRect(*items[4], {-50, 94, 100, 50});
    ExpectRect(*items[6], {-155, 38, 100, 50});
}

struct ColumnCase {
    GridLayoutGroup::Constraint constraint;
    int constraintCount;
    float width;
    int children;
    int columns;
};

class GridColumnCountTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(GridColumnCountTest, FollowsTheConstraint) {
    const ColumnCase& c = GetParam();
    GroupFixture f({c.width, 100});
    auto& grid = f.group.AddComponent<GridLayoutGroup>();
    grid.cellSize = {100, 50};
    grid.spacing = {5, 0};
    grid.constraint = c.constraint;
    // Zero is a legal count in the cases below and acts as one column.
    grid.constraintCount = c.constraintCount;
    EXPECT_EQ(grid.ColumnCount(c.children), c.columns);
}

using Constraint = GridLayoutGroup::Constraint;
// Flexible fits n cells when 100n + 5(n - 1) does not exceed the width, so 310 gives 3 and 309
// gives 2. The huge width must be capped by the child count, 4. Fixed rows round up: 7 children in
// 3 rows need 3 columns, and no children still give 1.
INSTANTIATE_TEST_SUITE_P(Cases, GridColumnCountTest,
                         ::testing::Values(ColumnCase{Constraint::Flexible, 0, 310, 10, 3},
                                           ColumnCase{Constraint::Flexible, 0, 309, 10, 2},
                                           ColumnCase{Constraint::Flexible, 0, 50, 10, 1}, // too narrow: one
                                           ColumnCase{Constraint::Flexible, 0, 1e30f, 4,
                                                      4}, // no more than children
                                           ColumnCase{Constraint::FixedColumnCount, 4, 50, 10, 4},
                                           ColumnCase{Constraint::FixedColumnCount, 0, 50, 10, 1},
                                           ColumnCase{Constraint::FixedRowCount, 3, 50, 7, 3},
                                           ColumnCase{Constraint::FixedRowCount, 3, 50, 0, 1}));

} // namespace
} // namespace orvane
