#include "RenderTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::CanvasWorld;

const DisplayItem& ItemOf(const DisplayList& list, const GameObject& object) {
    for (const DisplayItem& item : list.items())
        if (item.object == &object)
            return item;
    throw std::logic_error("not drawn: " + object.name());
}

// A 200 × 100 button centred at (540, 960) under a holder, turned and scaled as the case says.
TEST(DisplayList, HitTestingFollowsTurnAndScale) {
    struct Case {
        float turn;
        Vector2 scale;
        Vector2 holderScale;
        Vector2 point; // canvas units
        bool hit;
    } cases[] = {
        {0, {1, 1}, {1, 1}, {540 + 95, 960 + 45}, true},
        {0, {1, 1}, {1, 1}, {540 + 105, 960}, false},
        {90, {1, 1}, {1, 1}, {540, 960 + 95}, true}, // turned upright: tall, narrow
        {90, {1, 1}, {1, 1}, {540 + 95, 960}, false},
        {45, {1, 1}, {1, 1}, {540 + 60, 960 + 60}, true},  // along the turned long side
        {45, {1, 1}, {1, 1}, {540 + 60, 960 - 60}, false}, // across it, beyond the half-height
        {0, {2, 2}, {1, 1}, {540 + 195, 960 + 95}, true},
        {0, {2, 2}, {1, 1}, {540 + 205, 960}, false},
        {0, {1, 1}, {0.5f, 0.5f}, {540 + 45, 960}, true}, // the holder's scale shrinks it
        {0, {1, 1}, {0.5f, 0.5f}, {540 + 55, 960}, false},
        {0, {-1, 1}, {1, 1}, {540 + 95, 960}, true}, // mirrored
        {0, {0, 1}, {1, 1}, {540, 960}, false},      // squashed flat: nothing to hit
    };
    for (const Case& c : cases) {
        CanvasWorld world;
        RectTransform& holder = world.Box("Holder", {0, 0}, {1080, 1920});
        holder.localScale = {c.holderScale.x, c.holderScale.y, 1};
        RectTransform& button = world.Box("Button", {0, 0}, {200, 100}, &holder.gameObject());
        button.localRotationZ = c.turn;
        button.localScale = {c.scale.x, c.scale.y, 1};
        button.gameObject().AddComponent<Button>();
        EXPECT_EQ(world.HitAt(c.point) == "Button", c.hit)
            << "turn " << c.turn << " scale " << c.scale.x << " point " << c.point.x << "," << c.point.y;
    }
}

TEST(DisplayList, TopMostTargetWinsAndPlainObjectsAreNotTargets) {
    CanvasWorld world;
    world.Box("Under", {0, 0}, {400, 400}).gameObject().AddComponent<Button>();
    world.Box("Over", {100, 0}, {200, 200}).gameObject().AddComponent<Button>();
    world.Box("Decoration", {-100, 0}, {100, 100}); // no graphic, no control
    auto& label = world.Box("Label", {0, 150}, {100, 50}).gameObject().AddComponent<Text>();
    EXPECT_EQ(world.HitAt({540 + 150, 960}), "Over");
    EXPECT_EQ(world.HitAt({540 - 100, 960}), "Under");
    EXPECT_EQ(world.HitAt({540, 960 + 150}), "Label");
    label.raycastTarget = false;
    EXPECT_EQ(world.HitAt({540, 960 + 150}), "Under");
}

TEST(DisplayList, ScrollAreasClipTheirContent) {
    CanvasWorld world;
    RectTransform& area = world.Box("Area", {0, 0}, {400, 400});
    auto& scroll = area.gameObject().AddComponent<ScrollRect>();
    RectTransform& content = world.Box("Content", {0, 0}, {400, 2000}, &area.gameObject());
    scroll.content = content;
    RectTransform& inside = world.Box("Inside", {0, 900}, {100, 100}, &content.gameObject());
    inside.gameObject().AddComponent<Button>();
    RectTransform& outside = world.Box("Outside", {0, -500}, {100, 100}, &content.gameObject());
    outside.gameObject().AddComponent<Button>();
    content.anchoredPosition = {0, -800}; // "Inside" now at canvas y 960 + 100

    const DisplayList& list = world.Build();
    const ClipRect viewport = ClipRect::Bounds(ItemOf(list, area.gameObject()).toWindow, area.rect());
    EXPECT_EQ(ItemOf(list, inside.gameObject()).clip, viewport);
    EXPECT_EQ(ItemOf(list, area.gameObject()).clip, (ClipRect{0, 0, 540, 960}));
    EXPECT_EQ(world.HitAt({540, 960 + 100}), "Inside");
    // "Outside" lies under the pointer at canvas y 960 - 1300, below the viewport: clipped away.
    EXPECT_EQ(world.HitAt({540, 960 - 1300}), "");

    // A separate viewport clips the content, not the scroll rect's own rectangle.
    RectTransform& viewportRect = world.Box("Viewport", {0, 0}, {400, 200}, &area.gameObject());
    content.gameObject().SetParent(&viewportRect.gameObject());
    scroll.viewport = viewportRect;
    const DisplayList& again = world.Build();
    EXPECT_EQ(ItemOf(again, inside.gameObject()).clip,
              ClipRect::Bounds(ItemOf(again, viewportRect.gameObject()).toWindow, viewportRect.rect()));
}

TEST(DisplayList, GroupOpacityMultipliesDownAndGroupsGateInput) {
    CanvasWorld world;
    RectTransform& panel = world.Box("Panel", {0, 0}, {600, 600});
    auto& outer = panel.gameObject().AddComponent<CanvasGroup>();
    outer.alpha = 0.5f;
    RectTransform& inner = world.Box("Inner", {0, 0}, {400, 400}, &panel.gameObject());
    auto& innerGroup = inner.gameObject().AddComponent<CanvasGroup>();
    innerGroup.alpha = 0.5f;
    RectTransform& button = world.Box("Button", {0, 0}, {200, 200}, &inner.gameObject());
    button.gameObject().AddComponent<Button>();
    RectTransform& sibling = world.Box("Sibling", {0, 0}, {100, 100});

    struct Case {
        bool innerEnabled;
        bool innerBlocks;
        bool outerInteractable;
        float alpha;
        std::string hit;
        bool interactable;
    } cases[] = {
        {true, true, true, 0.25f, "Button", true},
        {false, true, true, 0.5f, "Button", true}, // a disabled group has no effect
        {true, false, true, 0.25f, "", true},      // lets pointers through to what is below: nothing
        {true, true, false, 0.25f, "Button", false},
    };
    for (const Case& c : cases) {
        innerGroup.SetEnabled(c.innerEnabled);
        innerGroup.blocksRaycasts = c.innerBlocks;
        outer.interactable = c.outerInteractable;
        const DisplayList& list = world.Build();
        EXPECT_FLOAT_EQ(ItemOf(list, button.gameObject()).alpha, c.alpha);
        EXPECT_FLOAT_EQ(ItemOf(list, sibling.gameObject()).alpha, 1);
        EXPECT_EQ(ItemOf(list, button.gameObject()).ControlInteractable(), c.interactable);
        EXPECT_EQ(world.HitAt({540 + 75, 960}), c.hit);
    }
}

TEST(DisplayList, SkipsInactiveObjectsAndTracksChangesInItsDigest) {
    CanvasWorld world;
    RectTransform& box = world.Box("Box", {0, 0}, {100, 100});
    auto& image = box.gameObject().AddComponent<Image>();
    const uint64_t first = world.Build().fingerprint();
    EXPECT_EQ(world.Build().fingerprint(), first);
    image.color.a = 0.5f;
    const uint64_t faded = world.Build().fingerprint();
    EXPECT_NE(faded, first);
    box.anchoredPosition.x += 1;
    EXPECT_NE(world.Build().fingerprint(), faded);
    box.gameObject().SetActive(false);
    EXPECT_EQ(world.Build().items().size(), 1u); // the canvas alone
}

} // namespace
} // namespace orvane
