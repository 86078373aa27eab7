#include "ui/RectTransformExtensions.h"

#include "platform/runtime/Scene.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(RectTransformExtensionsTest, EachEdgeMovesAlone) {
    Scene scene;
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<RectTransform>().sizeDelta = {400, 200};
    auto& rt = scene.CreateGameObject("Panel", &canvas).AddComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.3f, 0.6f};
    rt.sizeDelta = {0, 0};

    RectTransformExtensions::SetLeft(rt, 10);
    RectTransformExtensions::SetRight(rt, 20);
    RectTransformExtensions::SetTop(rt, 30);
    RectTransformExtensions::SetBottom(rt, 40);

    EXPECT_EQ(rt.offsetMin(), (Vector2{10, 40}));
    EXPECT_EQ(rt.offsetMax(), (Vector2{-20, -30}));
    const Rect area = rt.RectInParent();
    EXPECT_FLOAT_EQ(area.xMin(), -190);
    EXPECT_FLOAT_EQ(area.xMax(), 180);
    EXPECT_FLOAT_EQ(area.yMin(), -60);
    EXPECT_FLOAT_EQ(area.yMax(), 70);
}

} // namespace
} // namespace orvane
