/*
 * Checks what a display list holds once it is built from a canvas tree: the order, clip and
 * opacity of its items, which item a pointer hits, its fingerprint, and the backdrop that lets
 * drawing start late. Each test puts boxes and controls on a 1080 × 1920 canvas shown at half size
 * in a window, changes a field, builds again and looks at the result. The world owns one list and
 * refills it on each Build, and HitAt builds too, so item references from an earlier build must be
 * used before the next.
 */
#include "RenderTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialDropdown.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::CanvasWorld;

// Looks the object up by address, so it works where names repeat. The reference points into the
// list and is good only until the list is built again; an object that was skipped throws, which
// fails the test instead of reading a wrong item.
const DisplayItem& ItemOf(const DisplayList& list, const GameObject& object) {
    for (const DisplayItem& item : list.items())
        if (item.object == &object)
            return item;
    throw std::logic_error("not drawn: " + object.name());
}

// Gives the place in drawing order of the first item with this name, so names must be unique in a
// test that uses it. The result can be compared with a backdrop's firstDrawn.
size_t IndexOf(const DisplayList& list, const std::string& name) {
    for (size_t i = 0; i < list.items().size(); ++i)
        if (list.items()[i].object->name() == name)
            return i;
    throw std::logic_error("not drawn: " + name);
}

// A 200 × 100 button centred at (540, 960) under a holder, turned and scaled as the case says.
TEST(DisplayList, HitTestingFollowsTurnAndScale) {
    // The points have y up, and turn and scales apply about the button's centre. At 45 degrees,
    // (60, 60) from the centre lies about 85 units along the long side, within its half of 100;
    // (60, -60) lies 85 units across it, past the half of 50.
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
        // The holder covers the canvas and is centred on it, so its scale shrinks the button
        // without moving its centre: at 0.5 the half-width of 100 becomes 50, which takes in the
        // point at 45 and leaves out the one at 55.
        holder.localScale = {c.holderScale.x, c.holderScale.y, 1};
        RectTransform& button = world.Box("Button", {0, 0}, {200, 100}, &holder.gameObject());
        button.localRotationZ = c.turn;
        button.localScale = {c.scale.x, c.scale.y, 1};
        button.gameObject().AddComponent<Button>();
        EXPECT_EQ(world.HitAt(c.point) == "Button", c.hit)
            << "turn " << c.turn << " scale " << c.scale.x << " point " << c.point.x << "," << c.point.y;
    }
}

// Boxes made later are drawn later and win where they overlap. Over spans 540 to 740 in x and
// Under 340 to 740, so x 690 is in both and goes to Over, while x 440 is in Under alone of the
// two; Decoration covers it there but takes no pointer.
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
    // The expected clip is worked out from the area's own transform, in window pixels: 400 canvas
    // units become 200 pixels, so it runs from 170 to 370 across and from 380 to 580 down.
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
    // Clips are worked out while building, so the new parent and viewport show only after another
    // Build. The viewport is 200 units tall and lies within the 400 unit area, so where both clip,
    // the result is still the viewport's own rectangle.
    const DisplayList& again = world.Build();
    EXPECT_EQ(ItemOf(again, inside.gameObject()).clip,
              ClipRect::Bounds(ItemOf(again, viewportRect.gameObject()).toWindow, viewportRect.rect()));
}

// Opacity is the product of the enabled groups above an object: 0.5 × 0.5 = 0.25, or 0.5 with the
// inner group off. The two input switches differ: a group that does not block lets the pointer
// pass, while one that is not interactable still catches it and only marks the control as
// unusable.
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
    // Every case sets all three switches, so the shared world carries nothing over from the case
    // before.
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
    // Kept as a number, not as the list, since the next Build overwrites the list. Building twice
    // without a change must give the same value, or an idle picture would look new.
    const uint64_t first = world.Build().fingerprint();
    EXPECT_EQ(world.Build().fingerprint(), first);
    image.color.a = 0.5f;
    const uint64_t faded = world.Build().fingerprint();
    EXPECT_NE(faded, first);
    // One canvas unit is only half a window pixel, and the digest must still notice it.
    box.anchoredPosition.x += 1;
    EXPECT_NE(world.Build().fingerprint(), faded);
    box.gameObject().SetActive(false);
    EXPECT_EQ(world.Build().items().size(), 1u); // the canvas alone
}

// A window-sized image between two small ones, changed as each case says. The last backdrop hides
// everything before it: drawing starts after it and the window clears to its colour.
TEST(DisplayList, TheLastOpaquePlainRectangleOverTheWholeWindowIsTheBackdrop) {
    // Its channels need rounding: 0.11 × 255 = 28.05 gives 28 and 0.45 × 255 = 114.75 gives 115.
    // The clear colour is expected after that rounding, as kPaintIn8Bits has it.
    static constexpr Color kPaint{0.11f, 0.45f, 0.8f, 1};
    static constexpr Color kPaintIn8Bits{28 / 255.0f, 115 / 255.0f, 204 / 255.0f, 1};
    static constexpr Color kThemeBackground{18 / 255.0f, 20 / 255.0f, 23 / 255.0f, 1}; // #121417
    static constexpr Color kBlack{0, 0, 0, 1};
    using Change = void (*)(CanvasWorld&, RectTransform&);
    struct Case {
        const char* what;
        Change change;
        const char* backdrop; // the object expected as the backdrop, "" for none
        Color clear;
    } cases[] = {
        {"a full-window opaque image", [](CanvasWorld&, RectTransform&) {}, "Backdrop", kPaintIn8Bits},
        {"larger than the window",
         [](CanvasWorld&, RectTransform& b) {
             b.sizeDelta = {3000, 3000};
         },
         "Backdrop", kPaintIn8Bits},
        {"a later second one",
         [](CanvasWorld& w, RectTransform&) {
             w.Box("Second", {0, 0}, {1080, 1920}).gameObject().AddComponent<Image>().color = kBlack;
         },
         "Second", kBlack},
        {"translucent",
         [](CanvasWorld&, RectTransform& b) { b.gameObject().GetComponent<Image>()->color.a = 0.99f; }, "",
         kThemeBackground},
        {"in a translucent group",
         [](CanvasWorld&, RectTransform& b) { b.gameObject().AddComponent<CanvasGroup>().alpha = 0.99f; }, "",
         kThemeBackground},
        {"turned",
         [](CanvasWorld&, RectTransform& b) {
             b.sizeDelta = {3000, 3000}; // still over the whole window
             // At 3000 units a side, a turn of one degree leaves no corner of the window bare, so
             // it is the turn itself that rules the image out, not a gap.
             b.localRotationZ = 1;
         },
         "", kThemeBackground},
        {"scaled short of an edge",
         [](CanvasWorld&, RectTransform& b) {
             // 0.99 of 1080 is 1069.2 units, which leaves 5.4 units, under three pixels, bare at
             // each side.
             b.localScale = {0.99f, 1, 1};
         },
         "", kThemeBackground},
        {"clipped by a scroll area",
         [](CanvasWorld& w, RectTransform& b) {
             RectTransform& area = w.Box("Area", {0, 0}, {1080, 1000});
             area.gameObject().AddComponent<ScrollRect>();
             b.gameObject().SetParent(&area.gameObject());
         },
         "", kThemeBackground},
        {"showing an icon",
         [](CanvasWorld&, RectTransform& b) {
             b.gameObject().GetComponent<Image>()->sprite = Sprite::Glyph("menu");
         },
         "", kThemeBackground},
        {"a button", [](CanvasWorld&, RectTransform& b) { b.gameObject().AddComponent<Button>(); }, "",
         kThemeBackground},
        {"a toggle", [](CanvasWorld&, RectTransform& b) { b.gameObject().AddComponent<Toggle>(); }, "",
         kThemeBackground},
        {"a dropdown",
         [](CanvasWorld&, RectTransform& b) { b.gameObject().AddComponent<MaterialDropdown>(); }, "",
         kThemeBackground},
        {"a hold trigger", [](CanvasWorld&, RectTransform& b) { b.gameObject().AddComponent<HoldTrigger>(); },
         "", kThemeBackground},
        {"with text",
         [](CanvasWorld&, RectTransform& b) { b.gameObject().AddComponent<Text>().text = "Hello"; }, "",
         kThemeBackground},
        {"with its image disabled",
         [](CanvasWorld&, RectTransform& b) { b.gameObject().GetComponent<Image>()->SetEnabled(false); }, "",
         kThemeBackground},
        {"absent", [](CanvasWorld&, RectTransform& b) { b.gameObject().SetActive(false); }, "",
         kThemeBackground},
    };
    for (const Case& c : cases) {
        CanvasWorld world;
        world.Box("Before", {0, 0}, {100, 100}).gameObject().AddComponent<Image>();
        RectTransform& backdrop = world.Box("Backdrop", {0, 0}, {1080, 1920});
        backdrop.gameObject().AddComponent<Image>().color = kPaint;
        world.Box("After", {0, 0}, {100, 100}).gameObject().AddComponent<Image>();
        c.change(world, backdrop);

        const DisplayList& list = world.Build();
        const Backdrop found = list.FindBackdrop({0, 0, CanvasWorld::kWindow.x, CanvasWorld::kWindow.y});
        // Drawing starts one past the backdrop: with the canvas as item 0, Before 1 and Backdrop
        // 2, the expected value is 3. An empty name reads as its terminating zero and gives 0, so
        // everything is drawn.
        const size_t firstDrawn = *c.backdrop ? IndexOf(list, c.backdrop) + 1 : 0;
        EXPECT_EQ(found.firstDrawn, firstDrawn) << c.what;
        EXPECT_EQ(found.clearColor, c.clear) << c.what;
    }
}

} // namespace
} // namespace orvane
