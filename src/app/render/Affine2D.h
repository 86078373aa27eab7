#pragma once

#include "platform/ui/Geometry.h"

#include <optional>

namespace orvane {

// A 2D affine map: p' = (a·x + c·y + tx, b·x + d·y + ty). The renderer keeps one per drawn object,
// from the object's own space (canvas units around its pivot) to window pixels.
//
//   const Affine2D world = parentWorld * Affine2D::Translation(at) * Affine2D::Rotation(30) *
//   Affine2D::Scale(s); const Vector2 corner = world.Apply(rect.position());
struct Affine2D {
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float tx = 0;
    float ty = 0;

    static constexpr Affine2D Translation(Vector2 by) { return {1, 0, 0, 1, by.x, by.y}; }
    static constexpr Affine2D Scale(Vector2 by) { return {by.x, 0, 0, by.y, 0, 0}; }
    // Counter-clockwise by `degrees` in a y-up space.
    static Affine2D Rotation(float degrees);

    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies the linear part only (for offsets and drag deltas).
    constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr float Determinant() const { return a * d - b * c; }
    // None when the map squashes the plane (a zero scale).
    std::optional<Affine2D> Inverse() const;
    // Whether the map keeps axis-aligned rectangles axis-aligned (no turn other than flips).
    constexpr bool AxisAligned() const { return b == 0 && c == 0; }

    // `outer * inner` applies inner first.
    friend constexpr Affine2D operator*(const Affine2D& o, const Affine2D& i) {
        return {o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,          o.a * i.c + o.c * i.d,
                o.b * i.c + o.d * i.d, o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
    }
    friend constexpr bool operator==(const Affine2D&, const Affine2D&) = default;
};

} // namespace orvane
