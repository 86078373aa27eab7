/*
 * Checks how a RectTransform derives its rectangle, offsets and local position from its anchors,
 * pivot, anchoredPosition and sizeDelta. The inputs are set on a child of a 400 x 200 canvas, and
 * the results are read back in the child's own space, where the pivot is the origin, and in the
 * canvas's space. Further tests cover a root without a parent, nested stretching and the setters,
 * which work backwards from a wanted result to the stored fields.
 */
#include "platform/ui/RectTransform.h"

#include "platform/runtime/Scene.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place, which absorbs the rounding from fractions
// such as 0.2 and 0.7.
void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

void ExpectNear(Rect actual, Rect expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// A 400 x 200 canvas root with its pivot in the middle: its rectangle spans (-200, -100)..(200, 100).
struct CanvasFixture {
    // The scene comes first because the references below point at objects it creates. The child is
    // created under the canvas, which makes root the parent rectangle for rt.
    Scene scene;
    GameObject& canvas = scene.CreateGameObject("Canvas");
    RectTransform& root = canvas.AddComponent<RectTransform>();
    GameObject& child = scene.CreateGameObject("Child", &canvas);
    RectTransform& rt = child.AddComponent<RectTransform>();

    CanvasFixture() { root.sizeDelta = {400, 200}; }
};

// The first six fields are inputs and expected results for one transform. The size is the anchor
// span times the parent size, plus sizeDelta.
struct AnchorCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;         // in the child's own space
    Rect rectInParent; // in the canvas's space
    // Each offset is the distance of a corner from its own anchor: offsetMin = anchoredPosition -
    // pivot * sizeDelta, and offsetMax = anchoredPosition + (1 - pivot) * sizeDelta.
    Vector2 offsetMin, offsetMax;
};

class AnchorModelTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorModelTest, DerivesRectanglesAndOffsetsFromTheParent) {
    const AnchorCase& c = GetParam();
    CanvasFixture f;
    f.rt.anchorMin = c.anchorMin;
    f.rt.anchorMax = c.anchorMax;
    f.rt.pivot = c.pivot;
    f.rt.anchoredPosition = c.anchoredPosition;
    f.rt.sizeDelta = c.sizeDelta;

    ExpectNear(f.rt.rect(), c.rect);
    ExpectNear(f.rt.RectInParent(), c.rectInParent);
    ExpectNear(f.rt.offsetMin(), c.offsetMin);
    ExpectNear(f.rt.offsetMax(), c.offsetMax);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnchorModelTest,
                         ::testing::Values(AnchorCase{"CentredPoint",
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {10, 20},
                                                      {100, 50},
                                                      {-50, -25, 100, 50},
                                                      {-40, -5, 100, 50},
                                                      {-40, -5},
                                                      {60, 45}},
                                           AnchorCase{"StretchedWithMargin",
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {-20, -20},
                                                      {-190, -90, 380, 180},
                                                      {-190, -90, 380, 180},
                                                      {10, 10},
                                                      {-10, -10}},
                                           AnchorCase{"TopLeftCorner",
                                                      {0, 1},
                                                      {0, 1},
                                                      {0, 1},
                                                      {5, -5},
                                                      {50, 30},
                                                      {0, -30, 50, 30},
                                                      {-195, 65, 50, 30},
                                                      {5, -35},
                                                      {55, -5}},
                                           AnchorCase{"HorizontalStretchPivotAtBottom",
                                                      {0, 0.5f},
                                                      {1, 0.5f},
                                                      {0.5f, 0},
                                                      {0, 10},
                                                      {-40, 60},
                                                      {-180, 0, 360, 60},
                                                      {-180, 10, 360, 60},
                                                      {20, 10},
                                                      {-20, 70}},
                                           AnchorCase{"OffCentrePivot",
                                                      {0.25f, 0},
                                                      {0.75f, 1},
                                                      {0.2f, 0.7f},
                                                      {3, -4},
                                                      {10, -50},
                                                      {-42, -105, 210, 150},
                                                      {-99, -69, 210, 150},
                                                      {1, 31},
                                                      {11, -19}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RectTransformTest, RootMeasuresItsSizeDeltaAroundItsAnchoredPosition) {
    Scene scene;
    auto& root = scene.CreateGameObject("Canvas").AddComponent<RectTransform>();
    root.anchorMin = {0, 0};
    // Stretched anchors add nothing here, so sizeDelta alone is the size and anchoredPosition
    // places the pivot. A zero pivot makes the lower left corner land on (7, 9).
    root.anchorMax = {1, 1}; // no parent rectangle to stretch over
    root.pivot = {0, 0};
    root.anchoredPosition = {7, 9};
    root.sizeDelta = {1920, 1080};

    ExpectNear(root.rect(), {0, 0, 1920, 1080});
    ExpectNear(root.RectInParent(), {7, 9, 1920, 1080});
}

// The child is 400 - 20 = 380 wide and 200 - 20 = 180 high, and the grandchild covers its left
// half, 190 wide. Its size must come from the child's derived rectangle, as the child's sizeDelta
// is only (-20, -20).
TEST(RectTransformTest, NestedStretchFollowsTheParentsDerivedSize) {
    CanvasFixture f;
    f.rt.anchorMin = {0, 0};
    f.rt.anchorMax = {1, 1};
    f.rt.sizeDelta = {-20, -20};
    auto& grandchild = f.scene.CreateGameObject("Grandchild", &f.child).AddComponent<RectTransform>();
    grandchild.anchorMin = {0, 0};
    grandchild.anchorMax = {0.5f, 1};
    grandchild.sizeDelta = {0, 0};

    ExpectNear(grandchild.rect(), {-95, -90, 190, 180});
    ExpectNear(grandchild.RectInParent(), {-190, -90, 190, 180});
    // Nothing is refreshed by hand after this change: the child becomes 780 wide and the
    // grandchild 390, so sizes must follow a change two levels up.
    f.root.sizeDelta = {800, 200};
    EXPECT_FLOAT_EQ(grandchild.rect().width, 390);
}

TEST(RectTransformTest, SettingOneOffsetKeepsTheOtherCorner) {
    CanvasFixture f;
    f.rt.anchorMin = {0, 0};
    f.rt.anchorMax = {1, 1};
    f.rt.pivot = {0.2f, 0.7f};
    f.rt.sizeDelta = {0, 0};

    // Moving one corner changes both stored fields. To keep offsetMax at 0, sizeDelta becomes
    // (-10, -20) and anchoredPosition (0 + 0.2 * 10 - 0 + 6, 6) has to balance the pivot share,
    // giving (8, 6).
    f.rt.SetOffsetMin({10, 20});
    ExpectNear(f.rt.offsetMax(), {0, 0});
    f.rt.SetOffsetMax({-30, -40});
    ExpectNear(f.rt.offsetMin(), {10, 20});
    ExpectNear(f.rt.offsetMax(), {-30, -40});
    // The margins are 10 left, 20 bottom, 30 right and 40 top, which leaves 400 - 40 = 360 by 200
    // - 60 = 140.
    ExpectNear(f.rt.RectInParent(), {-190, -80, 360, 140});
}

TEST(RectTransformTest, LocalPositionIsThePivotInTheParentsSpace) {
    CanvasFixture f;
    f.rt.anchorMin = f.rt.anchorMax = {0, 1};
    f.rt.pivot = {0, 1};
    f.rt.anchoredPosition = {5, -5};
    // Both anchors sit on the canvas's top left corner (-200, 100), and adding (5, -5) gives
    // (-195, 95). The child's size plays no part.
    EXPECT_EQ(f.rt.localPosition(), (Vector3{-195, 95, 0}));

    // The setter solves for anchoredPosition: (0, 0) - (-200, 100) = (200, -100). Anchors have no
    // depth, so z is kept as given.
    f.rt.SetLocalPosition({0, 0, 3});
    ExpectNear(f.rt.anchoredPosition, {200, -100});
    EXPECT_EQ(f.rt.localPosition(), (Vector3{0, 0, 3}));
}

} // namespace
} // namespace orvane
