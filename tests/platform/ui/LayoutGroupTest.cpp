/*
 * Builds small groups of rectangles, lets the layout groups place them and compares the results
 * with positions worked out by hand or with a second group. Rectangles are in the parent's space
 * with y pointing up, so x and y name the lower left corner. The later tests deal with when a
 * layout runs: a list that sits still is left alone, yet a change must give the same result as a
 * list built that way. Each of those cases runs its change on a settled list and on a fresh one.
 */
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane {
namespace {

// The object's name is added to each check, since one test compares several children.
void ExpectRect(const RectTransform& rt, Rect expected) {
    const Rect actual = rt.RectInParent();
    EXPECT_FLOAT_EQ(actual.x, expected.x) << rt.gameObject().name();
    EXPECT_FLOAT_EQ(actual.y, expected.y) << rt.gameObject().name();
    EXPECT_FLOAT_EQ(actual.width, expected.width) << rt.gameObject().name();
    EXPECT_FLOAT_EQ(actual.height, expected.height) << rt.gameObject().name();
}

// A group object of the given size, centred on its pivot, and children added to it.
struct GroupFixture {
    testing::ManualWorld world;
    // The order of these members matters: the group is created in the world above it, and the
    // rectangle below is added to the group.
    GameObject& group = world.scene.CreateGameObject("List");
    RectTransform& groupRect = group.AddComponent<RectTransform>();

    explicit GroupFixture(Vector2 size) { groupRect.sizeDelta = size; }

    // Children get an off-centre pivot and stray anchors, which the layout must not depend on.
    RectTransform& AddChild(Vector2 size) {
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
    f.AddChild({70, 99}).gameObject().SetActive(false);
    RectTransform& third = f.AddChild({80, 40});

    f.world.Frame(); // laid out at the end of the frame

    // Left edge -150 + 10 = -140, width 300 - 20 = 280. The top starts at 250 - 20 = 230, so the
    // first child's lower edge is 230 - 50 = 180, the second's 180 - 4 - 30 = 146 and the third's
    // 146 - 4 - 40 = 102. The inactive child takes up neither height nor spacing.
    ExpectRect(first, {-140, 180, 280, 50});
    ExpectRect(second, {-140, 146, 280, 30});
    ExpectRect(third, {-140, 102, 280, 40});

    layout.childControlWidth = false;
    // Set again because the pass before had stretched this child to 280. Without width control the
    // layout leaves the 60 as it is and still sets the position.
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

    grid.Layout();

    // 310 units inside the padding hold exactly three 100-unit cells 5 apart.
    ExpectRect(*items[0], {-155, 150, 100, 50});
    // Columns are 100 + 5 apart: -155 + 2 * 105 = 55.
    ExpectRect(*items[2], {55, 150, 100, 50});
    // Item 4 is in the second row and second column: x is -155 + 105 = -50, and y is one cell and
    // one gap lower, 150 - 56 = 94. The children's own size of 1 by 1 plays no part.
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
    grid.constraintCount = c.constraintCount;
    // Asks for the count directly; the number of children is an argument, so the group needs none.
    EXPECT_EQ(grid.ColumnCount(c.children), c.columns);
}

using Constraint = GridLayoutGroup::Constraint;
// Three columns need 3 * 100 + 2 * 5 = 310, so 309 gives two. The huge width must be cut to the
// number of children, as its quotient fits no int. With fixed rows the count is rounded up: 7
// children in 3 rows need 3 columns. Zero children or a constraint count of zero still give one.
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

// A group that only counts its layouts.
class CountingLayout final : public LayoutGroup {
public:
    int arranged = 0;

protected:
    // The same settings each time, so in the test below only the children can give a reason for a
    // new layout.
    Settings CurrentSettings() const override { return {}; }
    void Arrange(const std::vector<RectTransform*>&) override { ++arranged; }
};

TEST(LayoutGroupTest, AListThatSitsStillIsNotLaidOutAgain) {
    GroupFixture f({300, 500});
    auto& layout = f.group.AddComponent<CountingLayout>();
    for (int i = 0; i < 3; ++i)
        f.AddChild({50, 50});

    f.world.Frames(5);
    // The first frame lays the list out and the other four find nothing changed. The child added
    // next costs exactly one more pass, not one per frame.
    EXPECT_EQ(layout.arranged, 1);

    f.AddChild({50, 50});
    f.world.Frames(5);
    EXPECT_EQ(layout.arranged, 2);
}

// A change made after the list has sat still for a while: the next frame's layout must equal the
// layout of a list built with the change from the start.
struct QuietChange {
    std::string name;
    // Chooses which kind of group LaidOutGroup builds; the change has to suit it, since some ask
    // for the component of that kind.
    bool grid;
    std::function<void(GroupFixture&, std::vector<RectTransform*>&)> change;
    // Done before the list sits still (or, for the list built with the change, before the change).
    std::function<void(GroupFixture&)> prepare = [](GroupFixture&) {};
};

class LayoutAfterQuietTest : public ::testing::TestWithParam<QuietChange> {};

// Three children (the second inactive at first, so switching it on is a change), a group with
// padding and spacing, laid out at the end of the first frame.
struct LaidOutGroup {
    GroupFixture f{{330, 500}};
    std::vector<RectTransform*> children;

    explicit LaidOutGroup(bool grid) {
        if (grid) {
            auto& layout = f.group.AddComponent<GridLayoutGroup>();
            layout.padding = {.left = 10, .right = 10, .top = 20, .bottom = 0};
            layout.cellSize = {100, 50};
            layout.spacing = {5, 6};
        } else {
            auto& layout = f.group.AddComponent<VerticalLayoutGroup>();
            layout.padding = {.left = 10, .right = 10, .top = 20, .bottom = 5};
            layout.spacing = 4;
        }
        for (const Vector2 size : {Vector2{50, 50}, Vector2{60, 30}, Vector2{80, 40}})
            children.push_back(&f.AddChild(size));
        // Switched off before any frame, so the first layout does without this child.
        children[1]->gameObject().SetActive(false);
    }
};

TEST_P(LayoutAfterQuietTest, IsLaidOutAsIfBuiltThatWay) {
    const QuietChange& c = GetParam();
    LaidOutGroup quiet(c.grid);
    c.prepare(quiet.f);
    // Ten frames let the first layout pass and the list settle, so what happens in the single
    // frame after the change is due to the change alone.
    quiet.f.world.Frames(10);
    c.change(quiet.f, quiet.children);
    quiet.f.world.Frame();

    LaidOutGroup fresh(c.grid);
    c.prepare(fresh.f);
    // Here the change comes before the first frame, so the first layout already includes it and no
    // earlier result can play a part.
    c.change(fresh.f, fresh.children);
    fresh.f.world.Frame();

    // The children the layout places (an inactive one stays where it was last put).
    ASSERT_EQ(quiet.f.group.childCount(), fresh.f.group.childCount());
    // Children are compared by index, which is why the counts must match first. A child without a
    // rectangle is skipped too, as in the case that destroys one.
    for (size_t i = 0; i < quiet.f.group.childCount(); ++i)
        if (const GameObject& child = fresh.f.group.GetChild(i); child.activeSelf())
            if (const auto* expected = child.GetComponent<RectTransform>())
                ExpectRect(*quiet.f.group.GetChild(i).GetComponent<RectTransform>(),
                           expected->RectInParent());
}

// Two groups of cases. Adding, removing or switching children, and changing the settings or the
// group's own size, must be noticed without help. Where a case writes to the rectangle of a child,
// it calls MarkForLayout afterwards.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutAfterQuietTest,
    ::testing::Values(
        QuietChange{"ChildAdded", false,
                    [](GroupFixture& f, auto&) {
                        f.AddChild({70, 25});
                    }},
        QuietChange{"ChildDestroyed", false,
                    [](GroupFixture& f, auto& c) { f.world.scene.Destroy(c[0]->gameObject()); }},
        QuietChange{"ChildSwitchedOn", false,
                    [](GroupFixture&, auto& c) { c[1]->gameObject().SetActive(true); }},
        QuietChange{"ChildSwitchedOff", false,
                    [](GroupFixture&, auto& c) { c[0]->gameObject().SetActive(false); }},
        QuietChange{"ChildMovedAway", false,
                    [](GroupFixture& f, auto& c) {
                        c[0]->gameObject().SetParent(&f.world.scene.CreateGameObject("Elsewhere"));
                    }},
        QuietChange{"ChildLostItsRect", false,
                    [](GroupFixture& f, auto& c) { f.world.scene.Destroy(*c[0]); }},
        QuietChange{
            "ChildGainedARect", false,
            [](GroupFixture& f, auto&) {
                // The last child is the bare object that `prepare` added. The number of children
                // stays the same, so the new rectangle alone must lead to a layout.
                f.group.GetChild(f.group.childCount() - 1).AddComponent<RectTransform>().sizeDelta = {10, 10};
            },
            [](GroupFixture& f) { f.world.scene.CreateGameObject("Bare", &f.group); }},
        QuietChange{"ChildResizedAndMarked", false,
                    [](GroupFixture&, auto& c) {
                        // A taller first child also moves the ones below it, so the comparison
                        // covers more than the marked child.
                        c[0]->sizeDelta.y = 90;
                        c[0]->MarkForLayout();
                    }},
        QuietChange{"ChildMovedAndMarked", false,
                    [](GroupFixture&, auto& c) {
                        // The position belongs to the layout, so the child must return to its
                        // place in the column.
                        c[2]->anchoredPosition = {1, 2};
                        c[2]->MarkForLayout();
                    }},
        QuietChange{"ChildAnchorsChangedAndMarked", false,
                    [](GroupFixture&, auto& c) {
                        // Stretched anchors make the size depend on the parent; the layout has to
                        // arrive at the same rectangle whatever anchors it finds.
                        c[0]->anchorMin = {0, 0};
                        c[0]->anchorMax = {1, 1};
                        c[0]->MarkForLayout();
                    }},
        QuietChange{
            "SpacingChanged", false,
            [](GroupFixture& f, auto&) { f.group.GetComponent<VerticalLayoutGroup>()->spacing = 12; }},
        QuietChange{
            "PaddingChanged", false,
            [](GroupFixture& f, auto&) { f.group.GetComponent<VerticalLayoutGroup>()->padding.top = 0; }},
        QuietChange{"GroupResized", false, [](GroupFixture& f, auto&) { f.groupRect.sizeDelta.x = 200; }},
        QuietChange{"GridCellResized", true,
                    [](GroupFixture& f, auto&) {
                        // Wider cells change the columns as well: 2 * 150 + 5 = 305 fits into the
                        // 310 units inside the padding, a third cell does not.
                        f.group.GetComponent<GridLayoutGroup>()->cellSize = {150, 40};
                    }},
        QuietChange{"GridNarrowed", true, [](GroupFixture& f, auto&) { f.groupRect.sizeDelta.x = 120; }},
        QuietChange{"GridChildAdded", true,
                    [](GroupFixture& f, auto&) {
                        // With the second child off, the new one is the third to be placed and
                        // fills the first row.
                        f.AddChild({1, 1});
                    }},
        QuietChange{"GridChildMovedAndMarked", true,
                    [](GroupFixture&, auto& c) {
                        c[2]->anchoredPosition = {1, 2};
                        c[2]->MarkForLayout();
                    }}),
    [](const ::testing::TestParamInfo<QuietChange>& param) { return param.param.name; });

} // namespace
} // namespace orvane
