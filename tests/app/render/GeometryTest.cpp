/*
 * Checks the geometry that rendering rests on against numbers worked out by hand: 2D transforms,
 * clip rectangles, the fit of a 1080 × 1920 reference canvas to a window, and the placing of a
 * dropdown's rows. Nothing is drawn and the tests share no state. Three of the four walk a table
 * of cases, so a new situation is mostly a new row.
 */
#include "app/render/Affine2D.h"
#include "app/render/CanvasScaler.h"
#include "app/render/ClipRect.h"
#include "app/render/DropdownLayout.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST(Affine2D, ComposesInnerFirstAndInverts) {
    const Affine2D m = Affine2D::Translation({10, 20}) * Affine2D::Rotation(90) * Affine2D::Scale({2, 3});
    // Scale (1, 1) -> (2, 3), turn a quarter counter-clockwise -> (-3, 2), move -> (7, 22).
    ExpectNear(m.Apply({1, 1}), {7, 22});
    // A vector has a direction but no place, so the move by (10, 20) is left out: (1, 0) scales to
    // (2, 0) and turns to (0, 2).
    ExpectNear(m.ApplyVector({1, 0}), {0, 2});
    ExpectNear(m.Inverse()->Apply({7, 22}), {1, 1});
    // A quarter turn swaps x and y and does not count as aligned, although its edges stay parallel
    // to the axes; a half turn does count.
    EXPECT_TRUE(m.AxisAligned() == false);
    EXPECT_TRUE(Affine2D::Rotation(180).AxisAligned());
    ExpectNear(Affine2D::Rotation(45).Apply({1, 0}), {0.70711f, 0.70711f});
    // A zero scale flattens the plane onto a line, which cannot be undone, so the optional comes
    // back empty.
    EXPECT_FALSE(Affine2D::Scale({0, 1}).Inverse().has_value());
}

TEST(ClipRect, IntersectsBoundsAndContains) {
    struct Case {
        ClipRect a, b, both;
    } cases[] = {
        {{0, 0, 100, 100}, {50, 50, 150, 150}, {50, 50, 100, 100}},
        {{0, 0, 100, 100}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {{0, 0, 100, 100}, {200, 0, 300, 100}, {200, 0, 200, 0}}, // apart: empty
        {{0, 0, 100, 100}, {100, 0, 200, 100}, {100, 0, 100, 0}}, // touching edges: empty
    };
    for (const Case& c : cases) {
        // An empty result collapses to its top-left corner on both axes: the pair 100 units apart
        // still shares y 0 to 100, yet gives (200, 0, 200, 0).
        EXPECT_EQ(c.a.Intersect(c.b), c.both);
        EXPECT_EQ(c.b.Intersect(c.a), c.both);
        EXPECT_EQ(c.a.Overlaps(c.b), !c.both.empty());
    }
    // Half-open: the right and bottom edges are outside.
    const ClipRect box{0, 0, 10, 10};
    EXPECT_TRUE(box.Contains({0, 0}));
    EXPECT_FALSE(box.Contains({10, 5}));
    // A turned rectangle clips to its bounding box.
    const ClipRect turned = ClipRect::Bounds(Affine2D::Rotation(45), {-1, -1, 2, 2});
    // The rectangle is given as corner and size, so it is a square from -1 to 1 whose corners lie
    // √2 from the origin; the 45 degree turn puts them on the axes.
    EXPECT_NEAR(turned.left, -1.41421f, 1e-4f);
    EXPECT_NEAR(turned.bottom, 1.41421f, 1e-4f);
}

TEST(CanvasScaler, FitsTheReferenceAndStretchesTheSpareAxis) {
    struct Case {
        Vector2 window;
        float scale;
        Vector2 canvas;
    } cases[] = {
        {{1080, 1920}, 1, {1080, 1920}},
        {{540, 960}, 0.5f, {1080, 1920}},
        {{1920, 1080}, 0.5625f, {3413.333f, 1920}}, // landscape: wider canvas, same height
        {{1080, 2400}, 1, {1080, 2400}},            // a longer phone: taller canvas
        {{800, 960}, 0.5f, {1600, 1920}},
    };
    // The scale is the smaller of width / 1080 and height / 1920. For 1920 × 1080 that is
    // min(1.778, 0.5625), and the canvas becomes 1920 / 0.5625 = 3413.333 by 1080 / 0.5625 = 1920.
    for (const Case& c : cases) {
        const CanvasScaler fit(c.window);
        ASSERT_TRUE(fit.valid());
        EXPECT_FLOAT_EQ(fit.scale(), c.scale);
        ExpectNear(fit.canvasSize(), c.canvas);
        // Canvas (0, 0) is the window's lower-left corner; y turns over.
        ExpectNear(fit.CanvasToWindow().Apply({0, 0}), {0, c.window.y});
        ExpectNear(fit.CanvasToWindow().Apply(fit.canvasSize()), {c.window.x, 0});
        ExpectNear(fit.WindowToCanvas(fit.CanvasToWindow().Apply({123, 456})), {123, 456});
    }
    EXPECT_FALSE(CanvasScaler({0, 0}).valid());
    EXPECT_FALSE(CanvasScaler({500, 0}).valid());
}

TEST(DropdownLayout, OpensBelowOrAboveAndStaysInTheWindow) {
    const ClipRect window{0, 0, 500, 1000};
    struct Case {
        ClipRect field;
        int options;
        ClipRect list;
        float rowHeight;
    } cases[] = {
        {{10, 100, 210, 150}, 3, {10, 150, 210, 300}, 50},            // room below
        {{10, 900, 210, 950}, 3, {10, 750, 210, 900}, 50},            // no room below: above
        {{10, 400, 210, 450}, 30, {10, 450, 210, 1000}, 550.0f / 30}, // too many: rows shrink to the room
    };
    // Three rows of 50 need 150 units: below a field ending at 950 they would reach 1100, past the
    // window's 1000, so they go above, 750 to 900. Thirty rows fit on neither side and share the
    // larger room, 550 below against 400 above.
    for (const Case& c : cases) {
        const auto layout = DropdownLayout::Place(c.field, c.options, 50, window);
        EXPECT_EQ(layout.list, c.list);
        EXPECT_FLOAT_EQ(layout.rowHeight, c.rowHeight);
        EXPECT_EQ(layout.RowAt({c.list.left + 1, c.list.top + 1}), 0);
        EXPECT_EQ(layout.RowAt({c.list.left + 1, c.list.bottom - 0.01f}), c.options - 1);
        EXPECT_EQ(layout.RowAt({c.list.left - 1, c.list.top + 1}), -1);
    }
    // With no options there is no row to hit, even at a point inside the field.
    EXPECT_EQ(DropdownLayout::Place({0, 0, 10, 10}, 0, 50, window).RowAt({1, 1}), -1);
}

} // namespace
} // namespace orvane
