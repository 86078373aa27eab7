#include "app/render/SoftwareRasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <imgui.h>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane {
namespace {

// Vertex positions snap to 1/256 pixel, as a GPU's do; coverage is then decided exactly in
// integers. Positions beyond ±2^20 pixels are clamped there, which keeps every edge function
// product below 2^60.
constexpr int64_t kOne = 256;
constexpr int64_t kHalf = kOne / 2;
constexpr float kMaxCoordinate = 1 << 20;
constexpr int kMaxTargetSide = 1 << 20;
// Frames are drawn in bands of rows of about this size, which stay in the core's cache while
// every shape over them is drawn.
constexpr int kBandBytes = 256 << 10;

int64_t FloorDiv(int64_t n, int64_t d) { // d > 0
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t n, int64_t d) { // d > 0
    const int64_t q = n / d;
    return (n % d != 0 && n > 0) ? q + 1 : q;
}

// The first pixel whose centre lies at or after the fixed-point coordinate `edge`.
int64_t FirstPixelFrom(int64_t edge) {
    return CeilDiv(edge - kHalf, kOne);
}

// The first pixel whose centre lies after the fixed-point coordinate `edge`.
int64_t FirstPixelAfter(int64_t edge) {
    return FloorDiv(edge - kHalf, kOne) + 1;
}

// A half-open pixel rectangle.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Converts a float to int the way a C cast does, with NaN and out-of-range values clamped
// first (a cast of those is undefined).
int ClampToInt(float v) {
    constexpr float kLimit = 1 << 30;
    if (!(v > -kLimit))
        return -(1 << 30);
    return static_cast<int>(std::min(v, kLimit));
}

// Draw-data space to framebuffer pixels.
struct Projection {
    ImVec2 offset;
    ImVec2 scale;
    float X(float x) const { return (x - offset.x) * scale.x; }
    float Y(float y) const { return (y - offset.y) * scale.y; }
};

// A command's clip rectangle as GL's scissor box takes it: truncated corner and size.
PixelRect ScissorOf(const ImVec4& clip, const Projection& projection) {
    const float minX = projection.X(clip.x), minY = projection.Y(clip.y);
    const float maxX = projection.X(clip.z), maxY = projection.Y(clip.w);
    if (!(maxX > minX) || !(maxY > minY))
        return {};
    const int x0 = ClampToInt(minX), y0 = ClampToInt(minY);
    const int64_t x1 = int64_t{x0} + ClampToInt(maxX - minX);
    const int64_t y1 = int64_t{y0} + ClampToInt(maxY - minY);
    return {x0, y0, static_cast<int>(std::min<int64_t>(x1, kMaxTargetSide)),
            static_cast<int>(std::min<int64_t>(y1, kMaxTargetSide))};
}

// A vertex in framebuffer space: position in 1/256 pixel, uv, colour as IM_COL32.
struct Corner {
    int64_t x = 0, y = 0;
    float u = 0, v = 0;
    ImU32 col = 0;
};

// floor(v) for |v| < 2^62: a truncation and a compare, where std::floor is a library call on
// baseline x86-64. Exact: a float of 2^24 or more is a whole number.
int64_t FloorToInt(float v) {
    const auto truncated = static_cast<int64_t>(v);
    return truncated - (static_cast<float>(truncated) > v);
}

// False for a NaN position (nothing sensible to draw); infinities and huge values clamp.
bool Snap(float pixels, int64_t& out) {
    if (std::isnan(pixels))
        return false;
    out = FloorToInt(std::clamp(pixels, -kMaxCoordinate, kMaxCoordinate) * kOne + 0.5f);
    return true;
}

bool ToCorner(const ImDrawVert& vertex, const Projection& projection, Corner& out) {
    out.u = vertex.uv.x;
    out.v = vertex.uv.y;
    out.col = vertex.col;
    return Snap(projection.X(vertex.pos.x), out.x) && Snap(projection.Y(vertex.pos.y), out.y);
}

// Sets `count` pixels to `value`. On x86-64 with a string store, which measured twice as fast as
// a vector loop on a frame larger than the caches.
void FillPixels(uint32_t* pixels, int count, uint32_t value) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (count >= 32) {
        size_t n = static_cast<size_t>(count);
        asm volatile("rep stosl" : "+D"(pixels), "+c"(n) : "a"(value) : "memory");
        return;
    }
#endif
    std::fill_n(pixels, count, value);
}

// Opaque white vertices: a texture shown as it is (pictures).
constexpr ImU32 kUntinted = 0xFFFFFFFFu;

// A colour with channels 0..255 (floats: texels are filtered, colours interpolated).
struct Rgba {
    float r, g, b, a;
};

Rgba Unpack(ImU32 col) {
    return {static_cast<float>(col & 0xFF), static_cast<float>((col >> 8) & 0xFF),
            static_cast<float>((col >> 16) & 0xFF), static_cast<float>(col >> 24)};
}

// What the fragment stage outputs: texel × vertex colour.
Rgba Modulate(const Rgba& texel, const Rgba& colour) {
    constexpr float k = 1.0f / 255;
    return {texel.r * colour.r * k, texel.g * colour.g * k, texel.b * colour.b * k, texel.a * colour.a * k};
}

// src·a + dst·(1 − a) per channel, rounded; alpha written opaque. `src` channels are 0..255.
inline uint32_t BlendOver(uint32_t dst, const Rgba& src) {
    const float a = std::clamp(src.a, 0.0f, 255.0f) * (1.0f / 255);
    const auto channel = [&](int shift, float s) {
        const float d = static_cast<float>((dst >> shift) & 0xFF);
        return static_cast<uint32_t>(d + (std::clamp(s, 0.0f, 255.0f) - d) * a + 0.5f) << shift;
    };
    return 0xFF000000u | channel(16, src.r) | channel(8, src.g) | channel(0, src.b);
}

// dst·(1 − α) + src·α per channel with α = alpha16 / 65536 (below 65536), rounded; alpha written
// opaque. Red and blue blend together in two 32-bit lanes of one 64-bit product.
inline uint32_t BlendFixed(uint32_t dst, uint32_t srcRgb, uint32_t alpha16) {
    const uint64_t keep = 65536 - alpha16;
    const auto spread = [](uint32_t rgb) { return (uint64_t{rgb & 0xFF0000} << 16) | (rgb & 0xFF); };
    const uint64_t rb = (spread(dst) * keep + spread(srcRgb) * alpha16 + 0x0000800000008000) >> 16;
    const uint32_t g =
        (((dst >> 8) & 0xFF) * static_cast<uint32_t>(keep) + ((srcRgb >> 8) & 0xFF) * alpha16 + 32768) >> 16;
    return 0xFF000000u | static_cast<uint32_t>((rb >> 16) & 0xFF0000) | static_cast<uint32_t>(rb & 0xFF) |
           g << 8;
}

// Paints spans in one colour. Integral colours (every solid shape: ImGui samples the atlas's
// white texel) blend in exact integer arithmetic; others per pixel in float.
class SolidPaint {
public:
    explicit SolidPaint(const Rgba& src) : _src(src) {
        const auto integral = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
        const float a = std::clamp(std::round(src.a), 0.0f, 255.0f);
        if (a == 0 && integral(src.a)) {
            _mode = Mode::None;
            return;
        }
        if (!integral(src.r) || !integral(src.g) || !integral(src.b) || !integral(src.a)) {
            _mode = Mode::Float;
            return;
        }
        const auto byte = [](float v) {
            return static_cast<uint32_t>(std::clamp(std::round(v), 0.0f, 255.0f));
        };
        const uint32_t r = byte(src.r), g = byte(src.g), b = byte(src.b), alpha = byte(src.a);
        _opaque = 0xFF000000u | r << 16 | g << 8 | b;
        _mode = alpha == 255 ? Mode::Opaque : Mode::Blend;
        _keep = 255 - alpha;
        _addRb = (r << 16 | b) * alpha;
        _addG = g * alpha;
    }

    bool Visible() const { return _mode != Mode::None; }

    void Fill(uint32_t* pixels, int count) const {
        switch (_mode) {
        case Mode::None:
            return;
        case Mode::Opaque:
            FillPixels(pixels, count, _opaque);
            return;
        case Mode::Blend:
            for (int i = 0; i < count; ++i) {
                const uint32_t dst = pixels[i];
                const uint32_t rb = Div255Pair((dst & 0x00FF00FF) * _keep + _addRb);
                const uint32_t g = Div255Pair(((dst >> 8) & 0xFF) * _keep + _addG);
                pixels[i] = 0xFF000000u | rb | g << 8;
            }
            return;
        case Mode::Float:
            for (int i = 0; i < count; ++i)
                pixels[i] = BlendOver(pixels[i], _src);
            return;
        }
    }

private:
    enum class Mode : uint8_t { None, Opaque, Blend, Float };

    // Two 16-bit lanes (bits 0-15, 16-31), each at most 255 · 255, divided by 255 and rounded
    // exactly, the result in bits 0-7 and 16-23.
    static uint32_t Div255Pair(uint32_t v) {
        v += 0x00800080;
        return ((v + ((v >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    }

    Rgba _src;
    Mode _mode = Mode::None;
    uint32_t _opaque = 0;
    uint32_t _keep = 0;
    uint32_t _addRb = 0;
    uint32_t _addG = 0;
};

// GL_LINEAR along one axis with clamp to edge: the two texels a texture coordinate falls between
// and the weight of the second.
struct Tap {
    int i0 = 0, i1 = 0;
    float w = 0;
    uint32_t w16 = 0; // w in 1/65536
};

inline Tap TapAt(float coordinate, int size) {
    float t = coordinate * static_cast<float>(size) - 0.5f;
    if (!(t > -1.0f)) // NaN too
        t = -1.0f;
    t = std::min(t, static_cast<float>(size));
    const auto i = static_cast<int>(FloorToInt(t));
    const float w = t - static_cast<float>(i);
    return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), w,
            static_cast<uint32_t>(w * 65536 + 0.5f)};
}

// The texel columns of a run of pixel columns, found once for all the rows of a rectangle.
struct ColumnTaps {
    static constexpr int kMost = 256;
    Tap at[kMost];
    int count = 0;
};

float Lerp(float a, float b, float w) {
    return a + (b - a) * w;
}

// A texture that samples as one colour: opaque white (no texture), opaque black (an empty one,
// as GL samples an incomplete texture).
class ConstantSampler {
public:
    explicit ConstantSampler(Rgba texel) : _texel(texel) {}
    Tap TapX(float) const { return {}; }
    Tap TapY(float) const { return {}; }
    Rgba At(const Tap&, const Tap&) const { return _texel; }
    Rgba At(float, float) const { return _texel; }

private:
    Rgba _texel;
};

// What the texture samplers share: GL_LINEAR taps over the texture's size, and its rows.
class TexelGrid {
public:
    explicit TexelGrid(const SoftwareTexture& texture) : _t(texture) {}
    Tap TapX(float u) const { return TapAt(u, _t.width); }
    Tap TapY(float v) const { return TapAt(v, _t.height); }
    const SoftwareTexture& texture() const { return _t; }

protected:
    const uint8_t* Row(int i) const { return _t.pixels + static_cast<ptrdiff_t>(i) * _t.stride; }

    const SoftwareTexture& _t;
};

class CoverageSampler : public TexelGrid {
public:
    using TexelGrid::TexelGrid;
    Rgba At(float u, float v) const { return At(TapX(u), TapY(v)); }
    Rgba At(const Tap& x, const Tap& y) const {
        const uint8_t* row0 = Row(y.i0);
        const uint8_t* row1 = Row(y.i1);
        const float top = Lerp(row0[x.i0], row0[x.i1], x.w);
        const float bottom = Lerp(row1[x.i0], row1[x.i1], x.w);
        return {255, 255, 255, Lerp(top, bottom, y.w)};
    }

    // The coverage at `columns` of one row, filtered in integers: 1/65536 of a level,
    // 0 .. 255 · 65536.
    void Filter(const ColumnTaps& columns, const Tap& row, uint32_t* out) const {
        // Rows on texel centres (most text) read one texel row, others two.
        if (row.w16 == 0)
            Filter<false>(columns, row, out);
        else
            Filter<true>(columns, row, out);
    }

    // Asks for the texels of a small block (a glyph) between two rows ahead of use: its rows lie
    // a whole atlas row apart, each a cache miss the hardware does not foresee.
    void Prefetch(const ColumnTaps& columns, const Tap& firstRow, const Tap& lastRow) const {
        constexpr int kMostRows = 128, kLine = 64;
        const int row0 = std::min(firstRow.i0, lastRow.i0), row1 = std::max(firstRow.i1, lastRow.i1);
        const Tap &left = columns.at[0], &right = columns.at[columns.count - 1];
        const int column0 = std::min(left.i0, right.i0), column1 = std::max(left.i1, right.i1);
        if (row1 - row0 >= kMostRows || column1 - column0 >= 4 * kLine)
            return;
        for (int r = row0; r <= row1; ++r)
            for (int c = column0 & ~(kLine - 1); c <= column1; c += kLine)
                __builtin_prefetch(Row(r) + c);
    }

private:
    template <bool kTwoRows> void Filter(const ColumnTaps& columns, const Tap& row, uint32_t* out) const {
        const uint8_t* top = Row(row.i0);
        const uint8_t* bottom = Row(row.i1);
        const uint32_t wy = row.w16;
        for (int i = 0; i < columns.count; ++i) {
            const Tap& x = columns.at[i];
            uint32_t coverage = top[x.i0] * (65536 - x.w16) + top[x.i1] * x.w16;
            if constexpr (kTwoRows) {
                const uint32_t below = bottom[x.i0] * (65536 - x.w16) + bottom[x.i1] * x.w16;
                coverage = static_cast<uint32_t>(
                    (uint64_t{coverage} * (65536 - wy) + uint64_t{below} * wy + 32768) >> 16);
            }
            out[i] = coverage;
        }
    }
};

// Blends `count` pixels in one colour by their coverage (1/65536 of a level, 0 .. 255 · 65536),
// the blend itself in integers.
#if defined(__SSE2__)
// Four pixels at once, without branches (text's coverage changes from pixel to pixel, so a branch
// per pixel is mispredicted often). Per channel d·(1 − β) + s·β with β = coverage · alpha in
// 1/65535, in 16-bit lanes: each product keeps its top 16 bits, in 1/256 of a level, and the sum
// is rounded to a level. That is within 3/256 of a level of the exact blend, exact where β is 0
// or 1. Pixels of zero coverage keep their alpha; the others are written opaque.
inline __m128i BlendFour(__m128i dst, __m128i coverage, __m128 scale, __m128i src16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i beta32 =
        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(coverage), scale), _mm_set1_ps(0.5f)));
    // To unsigned 16 bits, clamped to 0 .. 65535, by a signed pack of β − 32768.
    const __m128i beta16 = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(beta32, _mm_set1_epi32(32768)), zero),
                                         _mm_set1_epi16(static_cast<short>(0x8000)));
    const __m128i pairs = _mm_unpacklo_epi16(beta16, beta16);
    const auto blendTwo = [&](__m128i dst16, __m128i beta) { // two pixels, channels as value · 256
        const __m128i keep = _mm_xor_si128(beta, _mm_set1_epi16(-1));
        const __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(dst16, keep), _mm_mulhi_epu16(src16, beta));
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
    };
    const __m128i blended =
        _mm_packus_epi16(blendTwo(_mm_unpacklo_epi8(zero, dst), _mm_unpacklo_epi32(pairs, pairs)),
                         blendTwo(_mm_unpackhi_epi8(zero, dst), _mm_unpackhi_epi32(pairs, pairs)));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i untouched = _mm_cmpeq_epi32(coverage, zero);
    return _mm_or_si128(_mm_andnot_si128(untouched, _mm_or_si128(blended, alpha)),
                        _mm_and_si128(untouched, dst));
}

void BlendCoverage(uint32_t* pixels, const uint32_t* coverage, int count, ImU32 col) {
    const uint32_t rgb = (col & 0xFF) << 16 | (col & 0xFF00) | ((col >> 16) & 0xFF);
    const __m128 scale = _mm_set1_ps(static_cast<float>((col >> 24) * 65535.0 / (65025.0 * 65536.0)));
    const __m128i src16 = _mm_unpacklo_epi8(_mm_setzero_si128(), _mm_set1_epi32(static_cast<int>(rgb)));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        _mm_storeu_si128(at, BlendFour(_mm_loadu_si128(at),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i)), scale,
                                       src16));
    }
    // The last one to three pixels in the same arithmetic, so that a pixel's value does not
    // depend on where its run starts.
    const float scalar = _mm_cvtss_f32(scale);
    for (; i < count; ++i) {
        if (coverage[i] == 0)
            continue;
        const auto beta =
            std::min(static_cast<uint32_t>(static_cast<float>(coverage[i]) * scalar + 0.5f), 65535u);
        const uint32_t keep = 65535 - beta;
        const auto channel = [&](int shift) {
            const uint32_t d = (pixels[i] >> shift & 0xFF) << 8, s = (rgb >> shift & 0xFF) << 8;
            return ((d * keep >> 16) + (s * beta >> 16) + 128) >> 8 << shift;
        };
        pixels[i] = 0xFF000000u | channel(16) | channel(8) | channel(0);
    }
}
#else
void BlendCoverage(uint32_t* pixels, const uint32_t* coverage, int count, ImU32 col) {
    const uint32_t rgb = (col & 0xFF) << 16 | (col & 0xFF00) | ((col >> 16) & 0xFF);
    // alpha16 = coverage · (colour alpha / 255) / 255, by one multiply with 32 fraction bits.
    const uint64_t alphaScale = ((uint64_t{col >> 24} << 32) + 65025 / 2) / 65025;
    for (int i = 0; i < count; ++i) {
        if (coverage[i] == 0)
            continue; // most of a glyph's box
        const auto alpha16 = static_cast<uint32_t>((coverage[i] * alphaScale + (1ull << 31)) >> 32);
        pixels[i] = alpha16 >= 65536 ? 0xFF000000u | rgb : BlendFixed(pixels[i], rgb, alpha16);
    }
}
#endif

class RgbaSampler : public TexelGrid {
public:
    using TexelGrid::TexelGrid;

    // Blends texels over `pixels` as they are (untinted), filtered and blended in integers (each
    // channel to 1/65536 of a level, then rounded): pixel i shows the texel at column taps[i] of
    // row `fixed`, or, turned a quarter, at row taps[i] of column `fixed`.
    template <bool kTurned = false>
    void BlendRow(const ColumnTaps& taps, const Tap& fixed, uint32_t* pixels) const {
        for (int i = 0; i < taps.count; ++i) {
            const Tap& x = kTurned ? fixed : taps.at[i];
            const Tap& y = kTurned ? taps.at[i] : fixed;
            const uint8_t* top = Row(y.i0);
            const uint8_t* bottom = Row(y.i1);
            const uint64_t below = y.w16, above = 65536 - below;
            const uint32_t right = x.w16, left = 65536 - right;
            const uint8_t *p00 = top + 4 * x.i0, *p01 = top + 4 * x.i1;
            const uint8_t *p10 = bottom + 4 * x.i0, *p11 = bottom + 4 * x.i1;
            uint32_t texel[4]; // 0 .. 255 · 65536
            for (int k = 0; k < 4; ++k) {
                const uint64_t upper = p00[k] * left + p01[k] * right;
                const uint64_t lower = p10[k] * left + p11[k] * right;
                texel[k] = static_cast<uint32_t>((upper * above + lower * below + 32768) >> 16);
            }
            if (texel[3] == 0)
                continue;
            const auto level = [](uint32_t v) { return (v + 32768) >> 16; };
            const uint32_t rgb = level(texel[0]) << 16 | level(texel[1]) << 8 | level(texel[2]);
            const uint32_t alpha16 = (texel[3] + 127) / 255;
            pixels[i] = alpha16 >= 65536 ? 0xFF000000u | rgb : BlendFixed(pixels[i], rgb, alpha16);
        }
    }

    Rgba At(float u, float v) const { return At(TapX(u), TapY(v)); }
    Rgba At(const Tap& x, const Tap& y) const {
        const uint8_t* row0 = Row(y.i0);
        const uint8_t* row1 = Row(y.i1);
        const uint8_t* p00 = row0 + 4 * x.i0;
        const uint8_t* p01 = row0 + 4 * x.i1;
        const uint8_t* p10 = row1 + 4 * x.i0;
        const uint8_t* p11 = row1 + 4 * x.i1;
        float c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = Lerp(Lerp(p00[k], p01[k], x.w), Lerp(p10[k], p11[k], x.w), y.w);
        return {c[0], c[1], c[2], c[3]};
    }
};

// A texture that can be sampled: pixels, rows long enough, sides that texel arithmetic in float
// handles exactly.
bool Usable(const SoftwareTexture& texture) {
    constexpr int kMostSide = 1 << 24;
    const int bytes = texture.format == SoftwareTexture::Format::Coverage8 ? 1 : 4;
    return texture.pixels && texture.width > 0 && texture.height > 0 && texture.width <= kMostSide &&
           texture.height <= kMostSide && texture.stride >= int64_t{texture.width} * bytes;
}

// The drawing target's rows.
class Surface {
public:
    explicit Surface(const PixelTarget& target)
        : _base(reinterpret_cast<uint8_t*>(target.pixels)),
          _stride(target.stride), _bounds{0, 0, std::min(target.width, kMaxTargetSide),
                                          std::min(target.height, kMaxTargetSide)} {
        const bool valid = target.pixels && target.width > 0 && target.height > 0 && target.stride % 4 == 0 &&
                           target.stride / 4 >= target.width;
        if (!valid)
            _bounds = {};
    }
    const PixelRect& bounds() const { return _bounds; }
    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(_base + static_cast<ptrdiff_t>(y) * _stride);
    }

private:
    uint8_t* _base;
    int _stride;
    PixelRect _bounds;
};

// The most vertices of a polygon drawn at once; longer fans are drawn in pieces.
constexpr int kMaxPolygon = 64;

int Sign(int64_t v) {
    return (v > 0) - (v < 0);
}

// +1 when the polygon is convex and runs clockwise on screen (the edge functions' positive
// side inside), -1 when convex and counter-clockwise, 0 when not convex or degenerate. Repeated
// points are ignored; the edge directions must turn one way and wind once.
int ConvexWinding(const Corner* const* v, int count) {
    int64_t dx[kMaxPolygon], dy[kMaxPolygon];
    int edges = 0;
    for (int i = 0; i < count; ++i) {
        const Corner& from = *v[i];
        const Corner& to = *v[(i + 1) % count];
        if (from.x != to.x || from.y != to.y) {
            dx[edges] = to.x - from.x;
            dy[edges] = to.y - from.y;
            ++edges;
        }
    }
    int winding = 0, xFlips = 0, yFlips = 0, lastX = 0, lastY = 0;
    for (int pass = 0; pass < 2; ++pass) // the second pass counts the flips across the wrap
        for (int i = 0; i < edges; ++i) {
            const int sx = Sign(dx[i]), sy = Sign(dy[i]);
            if (pass == 1) {
                xFlips += sx != 0 && lastX != 0 && sx != lastX;
                yFlips += sy != 0 && lastY != 0 && sy != lastY;
            }
            lastX = sx != 0 ? sx : lastX;
            lastY = sy != 0 ? sy : lastY;
            if (pass == 1)
                continue;
            const int j = (i + 1) % edges;
            const int turn = Sign(dx[i] * dy[j] - dy[i] * dx[j]);
            if (turn == 0 && dx[i] * dx[j] + dy[i] * dy[j] < 0)
                return 0; // folds back on itself
            if (turn != 0 && winding != 0 && turn != winding)
                return 0;
            winding = turn != 0 ? turn : winding;
        }
    return xFlips <= 2 && yFlips <= 2 ? winding : 0;
}

// The pixels whose centres lie inside a convex polygon, row by row. A centre exactly on an edge
// counts as inside on left and bottom edges only: GL's top-left rule in its own window
// coordinates, whose y points up. So a pixel on the edge two triangles share is drawn once, and
// edges on pixel centres fall where Mesa's GL puts them. A row's span is bounded by the edges
// that reach its height only, so a polygon of many edges costs little more per row than a
// triangle.
template <int kMaxVertices> class ConvexCoverage {
public:
    // `v` runs so that the inside is on the positive side of every edge (clockwise on screen);
    // count <= kMaxVertices. False when no pixel of `clip` is covered.
    bool Setup(const Corner* const* v, int count, const PixelRect& clip) {
        int64_t minX = v[0]->x, maxX = minX, minY = v[0]->y, maxY = minY;
        _count = 0;
        for (int i = 0; i < count; ++i) {
            const Corner& from = *v[i];
            const Corner& to = *v[(i + 1) % count];
            minX = std::min(minX, from.x);
            maxX = std::max(maxX, from.x);
            minY = std::min(minY, from.y);
            maxY = std::max(maxY, from.y);
            if (from.x == to.x && from.y == to.y)
                continue;
            Edge& e = _edges[_count++];
            e.a = from.y - to.y;
            e.b = to.x - from.x;
            e.c = -(e.a * from.x + e.b * from.y);
            // On screen (y down, clockwise) a left edge runs up, a bottom edge runs left.
            e.bias = (e.a > 0 || (e.a == 0 && e.b < 0)) ? 0 : 1;
            e.top = std::min(from.y, to.y);
            e.bottom = std::max(from.y, to.y);
        }
        _box = Intersect(clip,
                         {static_cast<int>(FirstPixelFrom(minX)), static_cast<int>(FirstPixelFrom(minY)),
                          static_cast<int>(FirstPixelAfter(maxX)), static_cast<int>(FirstPixelAfter(maxY))});
        return _count >= 3 && !_box.Empty();
    }

    // Calls span(y, x0, x1) for each row's covered pixels [x0, x1), top to bottom.
    //
    // Pixel x is inside a sloped edge when a·(256x + 128) + b·py + c >= bias, that is when
    // x >= −floor(m / 256a) (a > 0) or x <= floor(m / −256a) (a < 0), with
    // m = b·py + c + 128a − bias. Each such bound is kept as a quotient and remainder and stepped
    // from row to row without dividing, over the rows the edge spans only.
    template <class Span> void ForEachSpan(Span&& span) const {
        struct Bound {
            int first, last; // the rows whose centres lie within the edge's extent: those it bounds
            int64_t q, r, d, stepQ, stepR;
        };
        Bound bounds[kMaxVertices];
        for (int i = 0; i < _count; ++i) {
            const Edge& e = _edges[i];
            Bound& bound = bounds[i];
            bound.first = static_cast<int>(std::max<int64_t>(_box.y0, FirstPixelFrom(e.top)));
            bound.last = static_cast<int>(std::min<int64_t>(_box.y1 - 1, FirstPixelAfter(e.bottom) - 1));
            if (e.a == 0 || bound.first > bound.last)
                continue;
            const int64_t m = e.b * (bound.first * kOne + kHalf) + e.c + e.a * kHalf - e.bias;
            const int64_t step = e.b * kOne; // m's change from one row to the next
            bound.d = (e.a > 0 ? e.a : -e.a) * kOne;
            bound.q = FloorDiv(m, bound.d);
            bound.r = m - bound.q * bound.d;
            bound.stepQ = FloorDiv(step, bound.d);
            bound.stepR = step - bound.stepQ * bound.d;
        }
        for (int y = _box.y0; y < _box.y1; ++y) {
            int64_t x0 = _box.x0, x1 = _box.x1;
            for (int i = 0; i < _count; ++i) {
                Bound& bound = bounds[i];
                if (y < bound.first || y > bound.last)
                    continue; // a convex polygon's other edges hold the whole row
                const Edge& e = _edges[i];
                if (e.a == 0) {
                    if (e.b * (y * kOne + kHalf) + e.c < e.bias)
                        x1 = x0;
                    continue;
                }
                if (e.a > 0)
                    x0 = std::max(x0, -bound.q);
                else
                    x1 = std::min(x1, bound.q + 1);
                bound.q += bound.stepQ;
                bound.r += bound.stepR;
                if (bound.r >= bound.d) {
                    bound.r -= bound.d;
                    ++bound.q;
                }
            }
            if (x0 < x1)
                span(y, static_cast<int>(x0), static_cast<int>(x1));
        }
    }

    // Edge i's function's gradient: E = a·px + b·py + c.
    int64_t EdgeA(int i) const { return _edges[i].a; }
    int64_t EdgeB(int i) const { return _edges[i].b; }

private:
    struct Edge {
        int64_t a, b, c;     // E(px, py) = a·px + b·py + c over fixed-point sample positions
        int64_t bias;        // inside when E >= bias: 0 on left and bottom edges, 1 elsewhere
        int64_t top, bottom; // the edge's extent in y
    };

    Edge _edges[kMaxVertices];
    int _count = 0;
    PixelRect _box;
};

// One triangle's coverage and the barycentric interpolation of its vertices' attributes.
class Triangle {
public:
    // False when nothing of it is to be drawn (zero area, outside `clip`).
    bool Setup(const Corner& a, const Corner& b, const Corner& c, const PixelRect& clip) {
        _v[0] = &a;
        _v[1] = &b;
        _v[2] = &c;
        int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0)
            return false;
        _swapped = area < 0;
        if (_swapped) { // make every edge function positive inside
            std::swap(_v[1], _v[2]);
            area = -area;
        }
        _area = static_cast<double>(area);
        return _coverage.Setup(_v, 3, clip);
    }

    template <class Span> void ForEachSpan(Span&& span) const { _coverage.ForEachSpan(span); }

    // A per-vertex attribute (given in the order of the Setup arguments) interpolated over the
    // triangle: its value at pixel centres, relative to the first vertex for precision.
    class Plane {
    public:
        float At(int x, int y) const {
            return static_cast<float>(_origin + _dx * static_cast<double>(x * kOne + kHalf - _x0) +
                                      _dy * static_cast<double>(y * kOne + kHalf - _y0));
        }
        float Step() const { return static_cast<float>(_dx * kOne); } // one pixel to the right

    private:
        friend class Triangle;
        double _origin = 0, _dx = 0, _dy = 0;
        int64_t _x0 = 0, _y0 = 0;
    };
    Plane PlaneOf(float f0, float f1, float f2) const {
        // Edge 2 weighs the second vertex, edge 0 the third (each the vertex opposite it).
        const double d1 = (static_cast<double>(_swapped ? f2 : f1) - f0) / _area;
        const double d2 = (static_cast<double>(_swapped ? f1 : f2) - f0) / _area;
        Plane plane;
        plane._origin = f0;
        plane._dx =
            d1 * static_cast<double>(_coverage.EdgeA(2)) + d2 * static_cast<double>(_coverage.EdgeA(0));
        plane._dy =
            d1 * static_cast<double>(_coverage.EdgeB(2)) + d2 * static_cast<double>(_coverage.EdgeB(0));
        plane._x0 = _v[0]->x;
        plane._y0 = _v[0]->y;
        return plane;
    }

private:
    const Corner* _v[3] = {};
    bool _swapped = false; // _v holds the second and third vertices swapped
    double _area = 1;
    ConvexCoverage<3> _coverage;
};

// Two triangles that tile an axis-aligned rectangle with one colour on all four corners and uv
// that varies with x and y separately (or not at all): what ImGui makes of every filled
// rectangle, glyph and image. A picture turned a quarter (full-screen video) has u varying with
// y and v with x: `turned`.
struct Rectangle {
    int64_t x0, y0, x1, y1; // fixed point, x0 < x1, y0 < y1
    ImVec2 uv0, uv1;        // at (x0, y0) and (x1, y1)
    ImU32 col;
    bool turned = false;
};

bool MatchRectangle(const Corner* first, const Corner* second, Rectangle& out) {
    const int64_t x0 = std::min({first[0].x, first[1].x, first[2].x});
    const int64_t x1 = std::max({first[0].x, first[1].x, first[2].x});
    const int64_t y0 = std::min({first[0].y, first[1].y, first[2].y});
    const int64_t y1 = std::max({first[0].y, first[1].y, first[2].y});
    if (x0 == x1 || y0 == y1)
        return false;
    const ImU32 col = first[0].col;
    // Corner k: bit 0 = right, bit 1 = bottom. Each triangle must hold three distinct corners, and
    // the two must miss opposite ones (else they overlap).
    const Corner* at[4] = {};
    int missing[2] = {};
    for (int t = 0; t < 2; ++t) {
        const Corner* tri = t == 0 ? first : second;
        int seen = 0;
        for (int i = 0; i < 3; ++i) {
            const Corner& c = tri[i];
            if ((c.x != x0 && c.x != x1) || (c.y != y0 && c.y != y1) || c.col != col)
                return false;
            const int k = (c.x == x1 ? 1 : 0) | (c.y == y1 ? 2 : 0);
            if (seen & (1 << k))
                return false;
            seen |= 1 << k;
            if (at[k] && (at[k]->u != c.u || at[k]->v != c.v))
                return false;
            at[k] = &c;
        }
        missing[t] = std::countr_zero(static_cast<unsigned>(~seen & 0xF));
    }
    if ((missing[0] ^ missing[1]) != 3)
        return false;
    // u must follow x alone and v y alone, or (turned) u y alone and v x alone.
    const bool straight =
        at[0]->u == at[2]->u && at[1]->u == at[3]->u && at[0]->v == at[1]->v && at[2]->v == at[3]->v;
    const bool turned = !straight && at[0]->u == at[1]->u && at[2]->u == at[3]->u && at[0]->v == at[2]->v &&
                        at[1]->v == at[3]->v;
    if (!straight && !turned)
        return false;
    out = {x0, y0, x1, y1, {at[0]->u, at[0]->v}, {at[3]->u, at[3]->v}, col, turned};
    return true;
}

// The pixels whose centres a rectangle covers and the uv at those centres: linear in x and in y
// from the first pixel's, so they depend on the rectangle's size and position modulo one pixel
// only, not on where it is or how it is clipped.
struct RectangleSampling {
    PixelRect box;
    double u0 = 0, du = 0, v0 = 0, dv = 0; // at the centre of the box's first pixel; per pixel
    // The box's first column (row when turned) for U, first row (column when turned) for V.
    int uFrom = 0, vFrom = 0;
    // u at a column (row when turned), v at a row (column when turned).
    float U(int at) const { return static_cast<float>(u0 + du * (at - uFrom)); }
    float V(int at) const { return static_cast<float>(v0 + dv * (at - vFrom)); }
};

// For a turned rectangle U is given a row and V a column (u follows y, v follows x).
RectangleSampling SamplingOf(const Rectangle& rect) {
    RectangleSampling s;
    s.box = {static_cast<int>(FirstPixelFrom(rect.x0)), static_cast<int>(FirstPixelAfter(rect.y0)),
             static_cast<int>(FirstPixelFrom(rect.x1)), static_cast<int>(FirstPixelAfter(rect.y1))};
    const double w = static_cast<double>(rect.x1 - rect.x0), h = static_cast<double>(rect.y1 - rect.y0);
    // The distance from the rectangle's first edge to the centre of the box's first pixel, in x
    // and in y, in pixels.
    const double startX = static_cast<double>(s.box.x0 * kOne + kHalf - rect.x0) / kOne;
    const double startY = static_cast<double>(s.box.y0 * kOne + kHalf - rect.y0) / kOne;
    s.du = (rect.uv1.x - rect.uv0.x) / (rect.turned ? h : w) * kOne;
    s.dv = (rect.uv1.y - rect.uv0.y) / (rect.turned ? w : h) * kOne;
    s.u0 = rect.uv0.x + s.du * (rect.turned ? startY : startX);
    s.v0 = rect.uv0.y + s.dv * (rect.turned ? startX : startY);
    s.uFrom = rect.turned ? s.box.y0 : s.box.x0;
    s.vFrom = rect.turned ? s.box.x0 : s.box.y0;
    return s;
}

// Draws one command's triangles through one kind of texture sampler; coverage rectangles
// (glyphs) through `glyphs` when given.
template <class Sampler> class CommandPainter {
public:
    CommandPainter(const Surface& surface, const PixelRect& clip, const Sampler& sampler,
                   GlyphCoverageCache* glyphs)
        : _surface(surface), _clip(clip), _sampler(sampler), _glyphs(glyphs) {}

    void Draw(const Corner* tri) {
        if ((tri[0].col | tri[1].col | tri[2].col) >> 24 == 0)
            return; // fully transparent
        Triangle triangle;
        if (!triangle.Setup(tri[0], tri[1], tri[2], _clip))
            return;
        const bool oneColour = tri[0].col == tri[1].col && tri[1].col == tri[2].col;
        const bool oneUv =
            tri[0].u == tri[1].u && tri[1].u == tri[2].u && tri[0].v == tri[1].v && tri[1].v == tri[2].v;
        if (oneColour && oneUv) {
            const SolidPaint paint(Modulate(_sampler.At(tri[0].u, tri[0].v), Unpack(tri[0].col)));
            if (paint.Visible())
                triangle.ForEachSpan(
                    [&](int y, int x0, int x1) { paint.Fill(_surface.Row(y) + x0, x1 - x0); });
        } else if (oneColour) {
            Shade<false, true>(triangle, tri);
        } else if (oneUv && (((tri[0].col ^ tri[1].col) | (tri[0].col ^ tri[2].col)) & 0xFFFFFF) == 0) {
            ShadeFading(triangle, tri);
        } else if (oneUv) {
            Shade<true, false>(triangle, tri);
        } else {
            Shade<true, true>(triangle, tri);
        }
    }

    // Draws the rectangle. A turned one is an untinted picture (DrawsAsRectangle).
    void Draw(const Rectangle& rect) {
        if (rect.turned) {
            if constexpr (std::is_same_v<Sampler, RgbaSampler>)
                DrawTurnedPicture(rect);
            return;
        }
        if (rect.col >> 24 == 0)
            return;
        const RectangleSampling sampling = SamplingOf(rect);
        const PixelRect visible = Intersect(_clip, sampling.box);
        if (visible.Empty())
            return;
        const Rgba colour = Unpack(rect.col);
        if (rect.uv0.x == rect.uv1.x && rect.uv0.y == rect.uv1.y) {
            const SolidPaint paint(Modulate(_sampler.At(rect.uv0.x, rect.uv0.y), colour));
            if (!paint.Visible())
                return;
            for (int y = visible.y0; y < visible.y1; ++y)
                paint.Fill(_surface.Row(y) + visible.x0, visible.x1 - visible.x0);
            return;
        }
        if constexpr (std::is_same_v<Sampler, CoverageSampler>) {
            DrawCoverage(rect, sampling, visible);
        } else {
            const bool untinted = rect.col == kUntinted;
            for (int chunk = visible.x0; chunk < visible.x1; chunk += ColumnTaps::kMost) {
                const ColumnTaps columns =
                    TapColumns(sampling, chunk, std::min(visible.x1, chunk + ColumnTaps::kMost));
                for (int y = visible.y0; y < visible.y1; ++y) {
                    const Tap row = _sampler.TapY(sampling.V(y));
                    uint32_t* pixels = _surface.Row(y) + chunk;
                    if constexpr (std::is_same_v<Sampler, RgbaSampler>) {
                        if (untinted) {
                            _sampler.BlendRow(columns, row, pixels);
                            continue;
                        }
                    }
                    for (int i = 0; i < columns.count; ++i) {
                        const Rgba texel = _sampler.At(columns.at[i], row);
                        if (texel.a != 0)
                            pixels[i] = BlendOver(pixels[i], Modulate(texel, colour));
                    }
                }
            }
        }
    }

    // Fills a convex polygon, its corners running clockwise on screen, in the colour and uv of its
    // first corner: as its fan triangulation would be drawn (ImGui's filled shapes: rounded
    // rectangles, circles, convex paths).
    void FillConvex(const Corner* const* clockwise, int count) {
        ConvexCoverage<kMaxPolygon> coverage;
        const SolidPaint paint(
            Modulate(_sampler.At(clockwise[0]->u, clockwise[0]->v), Unpack(clockwise[0]->col)));
        if (paint.Visible() && coverage.Setup(clockwise, count, _clip))
            coverage.ForEachSpan([&](int y, int x0, int x1) { paint.Fill(_surface.Row(y) + x0, x1 - x0); });
    }

private:
    // An untinted picture turned a quarter: along a row the texture's column stays, down a
    // column its row.
    void DrawTurnedPicture(const Rectangle& rect) {
        const RectangleSampling sampling = SamplingOf(rect);
        const PixelRect visible = Intersect(_clip, sampling.box);
        for (int chunk = visible.x0; chunk < visible.x1; chunk += ColumnTaps::kMost) {
            ColumnTaps rows; // the texture row of each pixel column
            rows.count = std::min(visible.x1 - chunk, ColumnTaps::kMost);
            for (int i = 0; i < rows.count; ++i)
                rows.at[i] = _sampler.TapY(sampling.V(chunk + i));
            for (int y = visible.y0; y < visible.y1; ++y)
                _sampler.template BlendRow<true>(rows, _sampler.TapX(sampling.U(y)), _surface.Row(y) + chunk);
        }
    }

    // The texel columns of pixel columns [x0, x1), at most ColumnTaps::kMost.
    ColumnTaps TapColumns(const RectangleSampling& sampling, int x0, int x1) const {
        ColumnTaps columns;
        columns.count = x1 - x0;
        for (int x = x0; x < x1; ++x)
            columns.at[x - x0] = _sampler.TapX(sampling.U(x));
        return columns;
    }

    // Text and icons: a coverage texture in one colour. A rectangle that fits the cache is
    // filtered once over its whole box and kept, and blended from there while it is drawn frame
    // after frame; others are filtered where visible.
    void DrawCoverage(const Rectangle& rect, const RectangleSampling& sampling, const PixelRect& visible) {
        static_assert(GlyphCoverageCache::kMostSide <= ColumnTaps::kMost);
        const PixelRect& box = sampling.box;
        const int width = box.x1 - box.x0, height = box.y1 - box.y0;
        if (_glyphs && width <= GlyphCoverageCache::kMostSide && height <= GlyphCoverageCache::kMostSide) {
            const GlyphCoverageCache::Key key = KeyOf(rect);
            const GlyphCoverageCache::Glyph* glyph = _glyphs->Find(key);
            if (!glyph) {
                const ColumnTaps columns = TapColumns(sampling, box.x0, box.x1);
                _sampler.Prefetch(columns, _sampler.TapY(sampling.V(box.y0)),
                                  _sampler.TapY(sampling.V(box.y1 - 1)));
                glyph = _glyphs->Store(key, width, height, [&](int row, uint32_t* out) {
                    _sampler.Filter(columns, _sampler.TapY(sampling.V(box.y0 + row)), out);
                });
            }
            if (glyph) {
                for (int y = visible.y0; y < visible.y1; ++y) {
                    const GlyphCoverageCache::Row& row = glyph->rows[static_cast<size_t>(y - box.y0)];
                    const int x0 = std::max(visible.x0, box.x0 + row.first);
                    const int x1 = std::min(visible.x1, box.x0 + row.end);
                    if (x0 < x1)
                        BlendCoverage(_surface.Row(y) + x0,
                                      glyph->coverage.data() + row.offset + (x0 - box.x0 - row.first),
                                      x1 - x0, rect.col);
                }
                return;
            }
        }
        uint32_t coverage[ColumnTaps::kMost];
        for (int chunk = visible.x0; chunk < visible.x1; chunk += ColumnTaps::kMost) {
            const ColumnTaps columns =
                TapColumns(sampling, chunk, std::min(visible.x1, chunk + ColumnTaps::kMost));
            _sampler.Prefetch(columns, _sampler.TapY(sampling.V(visible.y0)),
                              _sampler.TapY(sampling.V(visible.y1 - 1)));
            for (int y = visible.y0; y < visible.y1; ++y) {
                _sampler.Filter(columns, _sampler.TapY(sampling.V(y)), coverage);
                BlendCoverage(_surface.Row(y) + chunk, coverage, columns.count, rect.col);
            }
        }
    }

    // What decides a coverage rectangle's filtered pixels (its box at most kMostSide a side).
    GlyphCoverageCache::Key KeyOf(const Rectangle& rect) const {
        const SoftwareTexture& texture = _sampler.texture();
        return {texture.pixels,
                texture.width,
                texture.height,
                texture.stride,
                std::bit_cast<uint32_t>(rect.uv0.x),
                std::bit_cast<uint32_t>(rect.uv0.y),
                std::bit_cast<uint32_t>(rect.uv1.x),
                std::bit_cast<uint32_t>(rect.uv1.y),
                static_cast<int32_t>(rect.x1 - rect.x0),
                static_cast<int32_t>(rect.y1 - rect.y0),
                static_cast<uint8_t>(rect.x0 & (kOne - 1)),
                static_cast<uint8_t>(rect.y0 & (kOne - 1))};
    }

    // One colour whose alpha varies over the triangle: ImGui's anti-aliasing fringe, blended in
    // integers when the texel is opaque white (as the atlas's white texel is).
    void ShadeFading(const Triangle& triangle, const Corner* tri) {
        const Rgba texel = _sampler.At(tri[0].u, tri[0].v);
        if (texel.r != 255 || texel.g != 255 || texel.b != 255 || texel.a != 255) {
            Shade<true, false>(triangle, tri);
            return;
        }
        const ImU32 col = tri[0].col;
        const uint32_t rgb = (col & 0xFF) << 16 | (col & 0xFF00) | ((col >> 16) & 0xFF);
        constexpr float kScale = 65536.0f / 255;
        const Triangle::Plane alpha = triangle.PlaneOf(static_cast<float>(tri[0].col >> 24) * kScale,
                                                       static_cast<float>(tri[1].col >> 24) * kScale,
                                                       static_cast<float>(tri[2].col >> 24) * kScale);
        triangle.ForEachSpan([&](int y, int x0, int x1) {
            uint32_t* row = _surface.Row(y);
            float a = alpha.At(x0, y);
            const float step = alpha.Step();
            for (int x = x0; x < x1; ++x, a += step) {
                const auto alpha16 = static_cast<uint32_t>(std::clamp(a + 0.5f, 0.0f, 65536.0f));
                if (alpha16 != 0)
                    row[x] = alpha16 >= 65536 ? 0xFF000000u | rgb : BlendFixed(row[x], rgb, alpha16);
            }
        });
    }

    template <bool kColourVaries, bool kUvVaries> void Shade(const Triangle& triangle, const Corner* tri) {
        const Rgba ca = Unpack(tri[0].col), cb = Unpack(tri[1].col), cc = Unpack(tri[2].col);
        const Triangle::Plane r = triangle.PlaneOf(ca.r, cb.r, cc.r), g = triangle.PlaneOf(ca.g, cb.g, cc.g),
                              b = triangle.PlaneOf(ca.b, cb.b, cc.b), a = triangle.PlaneOf(ca.a, cb.a, cc.a),
                              u = triangle.PlaneOf(tri[0].u, tri[1].u, tri[2].u),
                              v = triangle.PlaneOf(tri[0].v, tri[1].v, tri[2].v);
        const Rgba flatTexel = _sampler.At(tri[0].u, tri[0].v);
        triangle.ForEachSpan([&](int y, int x0, int x1) {
            uint32_t* row = _surface.Row(y);
            Rgba colour = ca, step{};
            if constexpr (kColourVaries) {
                colour = {r.At(x0, y), g.At(x0, y), b.At(x0, y), a.At(x0, y)};
                step = {r.Step(), g.Step(), b.Step(), a.Step()};
            }
            float uAt = 0, vAt = 0;
            if constexpr (kUvVaries) {
                uAt = u.At(x0, y);
                vAt = v.At(x0, y);
            }
            for (int x = x0; x < x1; ++x) {
                Rgba texel = flatTexel;
                if constexpr (kUvVaries) {
                    texel = _sampler.At(uAt, vAt);
                    uAt += u.Step();
                    vAt += v.Step();
                }
                row[x] = BlendOver(row[x], Modulate(texel, colour));
                if constexpr (kColourVaries) {
                    colour.r += step.r;
                    colour.g += step.g;
                    colour.b += step.b;
                    colour.a += step.a;
                }
            }
        });
    }

    const Surface& _surface;
    PixelRect _clip;
    const Sampler& _sampler;
    GlyphCoverageCache* _glyphs;
};

// How a command's texture is sampled.
enum class SamplerKind : uint8_t {
    White,    // no texture
    Black,    // an empty or malformed one, as GL samples an incomplete texture
    Coverage, // a Coverage8 texture (the font atlas)
    Rgba,     // an Rgba8 texture (pictures)
};

SamplerKind SamplerKindOf(const SoftwareTexture* texture) {
    if (!texture)
        return SamplerKind::White;
    if (!Usable(*texture))
        return SamplerKind::Black;
    return texture->format == SoftwareTexture::Format::Coverage8 ? SamplerKind::Coverage : SamplerKind::Rgba;
}

// The rectangle path draws every rectangle but a turned one other than an untinted picture,
// which goes as its two triangles.
bool DrawsAsRectangle(const Rectangle& rect, SamplerKind sampler) {
    return !rect.turned || (sampler == SamplerKind::Rgba && rect.col == kUntinted);
}

// A 64-bit digest of a sequence of values, order included: two bands whose inputs give the same
// digest are taken to have the same pixels. Each step is a bijection of the state for a given
// value, so sequences that differ in one value always differ; the result is mixed once more.
class Signature {
public:
    void Add(uint64_t value) {
        _state = (_state ^ value) * 0x9E3779B97F4A7C15ull;
        _state ^= _state >> 29;
    }
    void Add(int64_t value) { Add(static_cast<uint64_t>(value)); }
    void Add(float value) { Add(uint64_t{std::bit_cast<uint32_t>(value)}); }
    void Add(const void* pointer) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer))); }
    uint64_t value() const {
        uint64_t z = _state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t _state = 0x6A09E667F3BCC908ull;
};

// A corner in three values: its position (each coordinate within 32 bits), its uv, its colour.
void AddCorner(Signature& signature, const Corner& corner) {
    signature.Add(static_cast<uint64_t>(corner.x) << 32 ^ static_cast<uint32_t>(corner.y));
    signature.Add(uint64_t{std::bit_cast<uint32_t>(corner.u)} << 32 | std::bit_cast<uint32_t>(corner.v));
    signature.Add(uint64_t{corner.col});
}

uint64_t SignatureOf(const Rectangle& rect) {
    Signature signature;
    for (const int64_t v : {rect.x0, rect.y0, rect.x1, rect.y1})
        signature.Add(v);
    for (const float v : {rect.uv0.x, rect.uv0.y, rect.uv1.x, rect.uv1.y})
        signature.Add(v);
    signature.Add(uint64_t{rect.col} << 1 | uint64_t{rect.turned});
    return signature.value();
}

uint64_t SignatureOf(const PixelRect& clip, const SoftwareTexture* texture, SamplerKind sampler) {
    Signature signature;
    for (const int v : {clip.x0, clip.y0, clip.x1, clip.y1})
        signature.Add(int64_t{v});
    signature.Add(uint64_t{static_cast<uint8_t>(sampler)});
    if (texture) {
        signature.Add(texture->pixels);
        for (const int v :
             {static_cast<int>(texture->format), texture->width, texture->height, texture->stride})
            signature.Add(int64_t{v});
        signature.Add(texture->revision);
    }
    return signature.value();
}

} // namespace

// The shapes of the commands met since the last paint, in order, with the pixel rows each may
// touch; painted band by band so that a band's pixels stay in the cache while every shape over
// them is drawn. Kept by the rasteriser so that its storage is reused from frame to frame.
struct RecordedShapes {
    struct Shape {
        enum class Kind : uint8_t { Triangle, Rectangle, Polygon };
        Kind kind;
        uint8_t count;      // a polygon's corners, clockwise on screen
        uint32_t first;     // its first corner in `corners`, or its rectangle in `rectangles`
        int y0, y1;         // rows [y0, y1) it may touch, within its command's clip
        uint64_t signature; // of its kind and geometry
    };
    struct Command {
        PixelRect clip;
        const SoftwareTexture* texture;
        SamplerKind sampler;
        uint32_t firstShape, endShape;
        uint64_t signature; // of its clip and texture
    };

    // Marks a vertex with a NaN position among the projected ones.
    static constexpr int64_t kNoPosition = std::numeric_limits<int64_t>::min();
    std::vector<Corner> projected; // the vertices of the list being recorded
    std::vector<Corner> corners;
    std::vector<Rectangle> rectangles;
    std::vector<Shape> shapes;
    std::vector<Command> commands;
    // The shapes that reach into each band of rows, in recording order: band b's are
    // bandShapes[bandStart[b] .. bandStart[b + 1]) (Bin).
    std::vector<uint32_t> bandStart, bandShapes;

    // Indexes the shapes by the bands of `bandRows` rows they reach into, so that a band's
    // painting and signature visit its own shapes only.
    void Bin(int bandRows, size_t bands) {
        const auto forEachBand = [&](const Shape& shape, auto&& visit) {
            const auto last = std::min(bands - 1, static_cast<size_t>((shape.y1 - 1) / bandRows));
            for (auto b = static_cast<size_t>(shape.y0 / bandRows); b <= last; ++b)
                visit(b);
        };
        bandStart.assign(bands + 1, 0);
        for (const Shape& shape : shapes)
            forEachBand(shape, [&](size_t b) { ++bandStart[b + 1]; });
        for (size_t b = 0; b < bands; ++b)
            bandStart[b + 1] += bandStart[b];
        bandShapes.resize(bandStart[bands]);
        _binned.assign(bandStart.begin(), bandStart.end() - 1);
        for (size_t i = 0; i < shapes.size(); ++i)
            forEachBand(shapes[i], [&](size_t b) { bandShapes[_binned[b]++] = static_cast<uint32_t>(i); });
    }

    // Calls visit(command, first, end) for each command with shapes in band b, in order, with
    // those shapes' indices [first, end).
    template <class Visit> void ForEachCommandIn(size_t b, Visit&& visit) const {
        const uint32_t* entry = bandShapes.data() + bandStart[b];
        const uint32_t* const end = bandShapes.data() + bandStart[b + 1];
        auto command = commands.begin();
        while (entry != end) {
            while (*entry >= command->endShape)
                ++command;
            const uint32_t* const first = entry;
            while (entry != end && *entry < command->endShape)
                ++entry;
            visit(*command, first, entry);
        }
    }

    void Clear() {
        corners.clear();
        rectangles.clear();
        shapes.clear();
        commands.clear();
    }

    // Takes the vertices of the list whose commands are recorded next into framebuffer space, once
    // for all the triangles that share them.
    void Project(const ImDrawList& list, const Projection& projection) {
        projected.resize(static_cast<size_t>(list.VtxBuffer.Size));
        for (int i = 0; i < list.VtxBuffer.Size; ++i)
            if (!ToCorner(list.VtxBuffer[i], projection, projected[static_cast<size_t>(i)]))
                projected[static_cast<size_t>(i)].x = kNoPosition;
    }

    // Records one command of the list last projected: its triangles as ImGui's shapes, rectangles
    // (two triangles), convex fans in one colour and uv, and single triangles.
    void Record(const ImDrawList& list, const ImDrawCmd& cmd, const PixelRect& clip) {
        const auto idxSize = static_cast<unsigned>(list.IdxBuffer.Size);
        const auto vtxSize = static_cast<unsigned>(list.VtxBuffer.Size);
        if (cmd.IdxOffset > idxSize || cmd.VtxOffset > vtxSize)
            return;
        const auto* texture = static_cast<const SoftwareTexture*>(cmd.TextureId);
        const SamplerKind sampler = SamplerKindOf(texture);
        Command& command =
            commands.emplace_back(Command{clip, texture, sampler, static_cast<uint32_t>(shapes.size()), 0,
                                          SignatureOf(clip, texture, sampler)});
        const unsigned triangles = std::min(cmd.ElemCount, idxSize - cmd.IdxOffset) / 3;
        const ImDrawIdx* indices = list.IdxBuffer.Data + cmd.IdxOffset;
        const Corner* vertices = projected.data() + cmd.VtxOffset;
        const unsigned vertexCount = vtxSize - cmd.VtxOffset;
        const auto fetchVertex = [&](unsigned index, Corner& out) {
            if (index >= vertexCount || vertices[index].x == kNoPosition)
                return false;
            out = vertices[index];
            return true;
        };
        const auto fetch = [&](unsigned t, Corner* out) {
            return fetchVertex(indices[3 * t], out[0]) && fetchVertex(indices[3 * t + 1], out[1]) &&
                   fetchVertex(indices[3 * t + 2], out[2]);
        };
        // Triangles t, t+1, ... of a fan (a, b1, b2), (a, b2, b3), ...: how many, at most enough
        // for one polygon.
        const auto fanLength = [&](unsigned t) {
            unsigned length = 1;
            while (t + length < triangles && length + 2 < kMaxPolygon &&
                   indices[3 * (t + length)] == indices[3 * t] &&
                   indices[3 * (t + length) + 1] == indices[3 * (t + length) - 1])
                ++length;
            return length;
        };
        // Keeps a shape whose rows are [FirstPixelFrom(minY), FirstPixelAfter(maxY)) and those of the clip
        // meet.
        const auto add = [&](Shape::Kind kind, int count, size_t first, int64_t minY, int64_t maxY,
                             uint64_t signature) {
            const int y0 = std::max(clip.y0, static_cast<int>(FirstPixelFrom(minY)));
            const int y1 = std::min(clip.y1, static_cast<int>(FirstPixelAfter(maxY)));
            if (y0 >= y1)
                return false;
            shapes.push_back(
                {kind, static_cast<uint8_t>(count), static_cast<uint32_t>(first), y0, y1, signature});
            return true;
        };
        const auto addCorners = [&](Shape::Kind kind, const Corner* const* from, int count) {
            int64_t minY = from[0]->y, maxY = minY;
            Signature signature;
            signature.Add(int64_t{static_cast<int>(kind)});
            for (int i = 0; i < count; ++i) {
                minY = std::min(minY, from[i]->y);
                maxY = std::max(maxY, from[i]->y);
                AddCorner(signature, *from[i]);
            }
            const size_t first = corners.size();
            for (int i = 0; i < count; ++i)
                corners.push_back(*from[i]);
            if (!add(kind, count, first, minY, maxY, signature.value()))
                corners.resize(first);
        };
        const auto addTriangle = [&](const Corner* tri) {
            const Corner* at[3] = {&tri[0], &tri[1], &tri[2]};
            addCorners(Shape::Kind::Triangle, at, 3);
        };

        Corner tri[3], next[3], fan[kMaxPolygon];
        const Corner* polygon[kMaxPolygon];
        for (unsigned t = 0; t < triangles;) {
            if (!fetch(t, tri)) {
                ++t;
                continue;
            }
            Rectangle rect;
            if (t + 1 < triangles && fetch(t + 1, next) && MatchRectangle(tri, next, rect) &&
                DrawsAsRectangle(rect, sampler)) {
                if (add(Shape::Kind::Rectangle, 0, rectangles.size(), rect.y0, rect.y1, SignatureOf(rect)))
                    rectangles.push_back(rect);
                t += 2;
                continue;
            }
            // A fan's vertices while they share the first one's colour and uv (ImGui's fill of a
            // convex path goes on with its anti-aliased fringe from the same first vertex).
            const int most = static_cast<int>(fanLength(t)) + 2;
            int count = 0;
            while (count < most &&
                   fetchVertex(indices[3 * t + (count < 2 ? count : 3 * (count - 2) + 2)], fan[count]) &&
                   fan[count].col == fan[0].col && fan[count].u == fan[0].u && fan[count].v == fan[0].v) {
                polygon[count] = &fan[count];
                ++count;
            }
            const unsigned length = count >= 4 ? static_cast<unsigned>(count - 2) : 1;
            if (length >= 2) {
                if (const int winding = ConvexWinding(polygon, count); winding != 0) {
                    if (winding < 0)
                        std::reverse(polygon, polygon + count);
                    addCorners(Shape::Kind::Polygon, polygon, count);
                } else {
                    for (unsigned k = 0; k < length; ++k)
                        if (fetch(t + k, tri))
                            addTriangle(tri);
                }
                t += length;
                continue;
            }
            addTriangle(tri);
            ++t;
        }
        command.endShape = static_cast<uint32_t>(shapes.size());
        if (command.firstShape == command.endShape)
            commands.pop_back();
    }

private:
    std::vector<uint32_t> _binned; // Bin's next free entry of each band
};

namespace {

// Draws shapes [first, end) of a recorded command within `clip` (its own clip within one band).
template <class Sampler>
void PaintCommand(const RecordedShapes& recording, const uint32_t* first, const uint32_t* end,
                  const Surface& surface, const PixelRect& clip, const Sampler& sampler,
                  GlyphCoverageCache* glyphs = nullptr) {
    using Shape = RecordedShapes::Shape;
    CommandPainter<Sampler> painter(surface, clip, sampler, glyphs);
    for (const uint32_t* i = first; i != end; ++i) {
        const Shape& shape = recording.shapes[*i];
        const Corner* corners = recording.corners.data() + shape.first;
        switch (shape.kind) {
        case Shape::Kind::Triangle:
            painter.Draw(corners);
            break;
        case Shape::Kind::Rectangle:
            painter.Draw(recording.rectangles[shape.first]);
            break;
        case Shape::Kind::Polygon: {
            const Corner* clockwise[kMaxPolygon];
            for (int k = 0; k < shape.count; ++k)
                clockwise[k] = &corners[k];
            painter.FillConvex(clockwise, shape.count);
            break;
        }
        }
    }
}

// Paints the shapes that reach into band b, over `background` when given.
void PaintBand(const RecordedShapes& shapes, const Surface& surface, size_t b, const PixelRect& band,
               std::optional<uint32_t> background, GlyphCoverageCache& glyphs) {
    if (background)
        for (int y = band.y0; y < band.y1; ++y)
            FillPixels(surface.Row(y), band.x1 - band.x0, *background);
    shapes.ForEachCommandIn(
        b, [&](const RecordedShapes::Command& command, const uint32_t* first, const uint32_t* end) {
            const PixelRect clip = Intersect(command.clip, band);
            switch (command.sampler) {
            case SamplerKind::White:
                PaintCommand(shapes, first, end, surface, clip, ConstantSampler({255, 255, 255, 255}));
                break;
            case SamplerKind::Black:
                PaintCommand(shapes, first, end, surface, clip, ConstantSampler({0, 0, 0, 255}));
                break;
            case SamplerKind::Coverage:
                PaintCommand(shapes, first, end, surface, clip, CoverageSampler(*command.texture), &glyphs);
                break;
            case SamplerKind::Rgba:
                PaintCommand(shapes, first, end, surface, clip, RgbaSampler(*command.texture));
                break;
            }
        });
}

// What decides band b's pixels when it is painted over a background: the background and every
// shape that reaches into it, with its command's clip and texture.
uint64_t BandSignature(const RecordedShapes& shapes, size_t b, uint32_t background) {
    Signature signature;
    signature.Add(uint64_t{background});
    shapes.ForEachCommandIn(
        b, [&](const RecordedShapes::Command& command, const uint32_t* first, const uint32_t* end) {
            signature.Add(command.signature);
            for (const uint32_t* i = first; i != end; ++i)
                signature.Add(shapes.shapes[*i].signature);
        });
    return signature.value();
}

} // namespace

SoftwareRasterizer::SoftwareRasterizer(size_t coverageCacheBytes, int bandRows)
    : _glyphs(coverageCacheBytes), _bandRows(bandRows), _shapes(std::make_unique<RecordedShapes>()) {}

SoftwareRasterizer::~SoftwareRasterizer() = default;

void SoftwareRasterizer::ForgetTextures() {
    _glyphs.Clear();
    Invalidate();
}

void SoftwareRasterizer::Invalidate() {
    _bandSignatures.clear();
}

void SoftwareRasterizer::Draw(const ImDrawData& data, const PixelTarget& target,
                              std::optional<uint32_t> background) {
    _glyphs.NextFrame();
    _drawnRows.clear();
    const Surface surface(target);
    const PixelRect& bounds = surface.bounds();
    if (bounds.Empty())
        return;
    const int bandRows = _bandRows > 0 ? _bandRows : std::max<int>(1, kBandBytes / (4 * bounds.x1));
    const bool sameTarget = target.pixels == _lastTarget.pixels && target.width == _lastTarget.width &&
                            target.height == _lastTarget.height && target.stride == _lastTarget.stride;
    _lastTarget = target;
    if (background)
        background = 0xFF000000u | (*background & 0xFFFFFF);
    // A callback may change the target in ways no signature shows: such a frame is drawn in full.
    bool callbacks = false;
    for (int n = 0; data.CmdLists && n < data.CmdListsCount; ++n)
        if (const ImDrawList* list = data.CmdLists[n])
            for (const ImDrawCmd& cmd : list->CmdBuffer)
                callbacks |= cmd.UserCallback && cmd.UserCallback != ImDrawCallback_ResetRenderState;
    const bool tracking = background && !callbacks;
    if (!sameTarget || !tracking)
        Invalidate();
    const bool tracked = !_bandSignatures.empty();
    const size_t bands = static_cast<size_t>((bounds.y1 + bandRows - 1) / bandRows);
    _bandSignatures.resize(bands);

    // Paints the bands whose inputs changed since the last frame (all when untracked), then
    // readies the next part of the frame: the shapes after a callback go over what is there.
    const auto paint = [&] {
        _shapes->Bin(bandRows, bands);
        for (size_t i = 0; i < bands; ++i) {
            const int top = static_cast<int>(i) * bandRows;
            const PixelRect band{0, top, bounds.x1, std::min(bounds.y1, top + bandRows)};
            if (tracking) {
                const uint64_t signature = BandSignature(*_shapes, i, *background);
                if (tracked && _bandSignatures[i] == signature)
                    continue;
                _bandSignatures[i] = signature;
            }
            PaintBand(*_shapes, surface, i, band, background, _glyphs);
            // Next to the last rows drawn, or (after a callback, which makes every band drawn)
            // within them.
            if (_drawnRows.empty() || _drawnRows.back().y1 < band.y0)
                _drawnRows.push_back({band.y0, band.y1});
            else
                _drawnRows.back().y1 = std::max(_drawnRows.back().y1, band.y1);
        }
        background.reset();
        _shapes->Clear();
    };
    const Projection projection{data.DisplayPos, data.FramebufferScale};
    _shapes->Clear();
    for (int n = 0; data.CmdLists && n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        if (!list)
            continue;
        _shapes->Project(*list, projection);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) {
                    paint(); // what the commands before it draw is there when it runs
                    cmd.UserCallback(list, &cmd);
                }
                continue;
            }
            const PixelRect clip = Intersect(ScissorOf(cmd.ClipRect, projection), bounds);
            if (!clip.Empty())
                _shapes->Record(*list, cmd, clip);
        }
    }
    paint();
    if (!tracking)
        Invalidate();
}

} // namespace orvane
