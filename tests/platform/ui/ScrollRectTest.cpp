/*
 * Checks scrolling by normalized position, drag, wheel and inertia on content taller than its
 * view. The methods all move content.anchoredPosition, which the tests read back. It runs from 0
 * at the top to 900 - 300 = 600 at the bottom. Dragging and wheel turns act at once, while
 * coasting after a release needs frames to pass.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/runtime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A 200 x 300 scroll area whose content, anchored along its top edge, is 900 units tall.
struct ScrollFixture {
    testing::ManualWorld world;
    GameObject& area = world.scene.CreateGameObject("Scroll View");
    RectTransform& view = area.AddComponent<RectTransform>();
    ScrollRect& scroll = area.AddComponent<ScrollRect>();
    RectTransform& content = world.scene.CreateGameObject("Content", &area).AddComponent<RectTransform>();

    ScrollFixture() {
        view.sizeDelta = {200, 300};
        // Anchors and pivot share the top edge, so anchoredPosition.y is exactly the distance
        // scrolled down.
        content.anchorMin = {0, 1};
        content.anchorMax = {1, 1};
        content.pivot = {0.5f, 1};
        content.sizeDelta = {0, 900};
        scroll.content = content;
        scroll.horizontal = false;
    }
};

TEST(ScrollRectTest, NormalizedPositionRunsFromTheBottomToTheTopOfTheContent) {
    ScrollFixture f;
    EXPECT_FLOAT_EQ(f.scroll.normalizedPosition().y, 1);

    f.scroll.SetNormalizedPosition({0, 0});
    EXPECT_FLOAT_EQ(f.content.anchoredPosition.y, 600);
    // The scale is reversed against the position: y = (1 - 0.25) * 600 = 450.
    f.scroll.SetNormalizedPosition({0, 0.25f});
    EXPECT_FLOAT_EQ(f.content.anchoredPosition.y, 450);
    EXPECT_FLOAT_EQ(f.scroll.normalizedPosition().y, 0.25f);
    EXPECT_FLOAT_EQ(f.content.anchoredPosition.x, 0); // horizontal scrolling is off
}

TEST(ScrollRectTest, DragsAndWheelTurnsStayWithinTheContent) {
    ScrollFixture f;
    f.scroll.BeginDrag();
    f.scroll.Drag({50, -100}); // past the top
    EXPECT_EQ(f.content.anchoredPosition, (Vector2{0, 0}));
    // The step counts from the clamped position: 0 + 250. The 100 units pulled past the top are
    // not carried over.
    f.scroll.Drag({0, 250});
    EXPECT_FLOAT_EQ(f.content.anchoredPosition.y, 250);
    f.scroll.Drag({0, 1000}); // past the bottom
    EXPECT_FLOAT_EQ(f.content.anchoredPosition.y, 600);
    f.scroll.EndDrag();

    f.scroll.scrollSensitivity = 10;
    // A turn of 3 at sensitivity 10 moves 30 units: 600 - 30 = 570.
    f.scroll.Scroll({0, 3}); // toward the top
    EXPECT_FLOAT_EQ(f.content.anchoredPosition.y, 570);
}

// The range would be 100 - 300 = -200, so there is nothing to scroll and the content is held at 0.
TEST(ScrollRectTest, ContentSmallerThanTheViewStaysAtTheTop) {
    ScrollFixture f;
    f.content.sizeDelta = {0, 100};
    f.scroll.Scroll({0, -5});
    EXPECT_FLOAT_EQ(f.content.anchoredPosition.y, 0);
}

TEST(ScrollRectTest, AReleasedDragCoastsSlowerAndSlowerAndStopsAtTheEnd) {
    ScrollFixture f;
    f.world.Frame();
    f.scroll.BeginDrag();
    for (int i = 0; i < 10; ++i) {
        f.scroll.Drag({0, 10}); // 500 units per second
        f.world.Frame(0.02);
    }
    // The bound is well below 500, which leaves room for a velocity that lags behind the drag.
    EXPECT_GT(f.scroll.velocity.y, 300);
    f.scroll.EndDrag();
    const float released = f.content.anchoredPosition.y;

    f.world.Frame(0.02);
    const float firstStep = f.content.anchoredPosition.y - released;
    const float firstVelocity = f.scroll.velocity.y;
    f.world.Frame(0.02);
    const float secondStep = f.content.anchoredPosition.y - released - firstStep;
    EXPECT_GT(firstStep, 0);
    EXPECT_LT(secondStep, firstStep);
    EXPECT_LT(f.scroll.velocity.y, firstVelocity);

    // Ten seconds of coasting. The velocity must reach exactly zero, not merely shrink towards it.
    f.world.Frames(500, 0.02);
    EXPECT_LE(f.content.anchoredPosition.y, 600);
    EXPECT_EQ(f.scroll.velocity, (Vector2{}));
}

} // namespace
} // namespace orvane
