/*
 * Builds turn matrices and inverts maps, handing back a new value and leaving the source map as it
 * was.
 */
#include "app/render/Affine2D.h"

#include <cmath>
#include <numbers>

namespace orvane {

Affine2D Affine2D::Rotation(float degrees) {
    // Exact quarter turns keep the matrix axis-aligned, so turned views still take the fast paths.
    const float turns = degrees / 90.0f;
    if (turns == std::round(turns)) {
        // The remainder of a negative count is negative in C++, hence the added 4: -90 degrees
        // gives -1, then 3, the default case.
        switch (((static_cast<int>(std::round(turns)) % 4) + 4) % 4) {
        case 0:
            return {};
        case 1:
            return {0, 1, -1, 0, 0, 0};
        case 2:
            return {-1, 0, 0, -1, 0, 0};
        default:
            return {0, -1, 1, 0, 0, 0};
        }
    }
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const auto cosine = static_cast<float>(std::cos(radians));
    const auto sine = static_cast<float>(std::sin(radians));
    return {cosine, sine, -sine, cosine, 0, 0};
}

std::optional<Affine2D> Affine2D::Inverse() const {
    const float det = Determinant();
    // The negated test also catches a NaN determinant.
    if (!(std::abs(det) > 1e-12f))
        return std::nullopt;
    const float inv = 1.0f / det;
    const float ia = d * inv;
    const float ib = -b * inv;
    const float ic = -c * inv;
    const float id = a * inv;
    // The old offset goes through the inverted linear part and is negated: scale 2 with tx 10
    // gives ia 0.5 and offset -5.
    return Affine2D{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

} // namespace orvane
