#pragma once

#include "app/render/GlyphCoverageCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct ImDrawData;

namespace orvane {

struct RecordedShapes;

// A picture the CPU renderer samples; a draw command's texture id points at one (a null id
// samples as opaque white).
struct SoftwareTexture {
    enum class Format : uint8_t {
        Coverage8, // one byte a texel, sampled as white with that alpha (the font atlas)
        Rgba8,     // four bytes a texel in the order R, G, B, A (video pictures)
    };
    Format format = Format::Rgba8;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
    const uint8_t* pixels = nullptr;
    // Changes whenever the pixels change while `pixels` stays: frames are redrawn where it is used.
    uint64_t revision = 0;
};

// Where the CPU renderer draws: 32-bit pixels 0xAARRGGBB in native byte order, of which it
// writes alpha as 0xFF (an opaque window). The stride is a multiple of 4 of at least 4 · width.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
};

// Draws ImGui's draw data on the CPU, the way ImGui's OpenGL backend has the GPU draw it, for
// machines whose GL would be a software rasteriser anyway. Main thread (any one thread at a time),
// one frame at a time: it keeps state from one Draw to the next.
//
// What it draws matches GL (Mesa's llvmpipe) to within a level or two per channel:
//  - positions (pos − DisplayPos) · FramebufferScale, snapped to 1/256 pixel; each command
//    clipped to its ClipRect as GL's scissor box (corner and size truncated) and to the target;
//  - a pixel is drawn when its centre lies inside a triangle; a centre exactly on an edge counts
//    on left and bottom edges only (GL's top-left rule in its y-up window coordinates), so the
//    two triangles of a quad draw each pixel once;
//  - colour and uv interpolated at the pixel centre; the texel filtered bilinearly with clamp to
//    edge (a null texture id is opaque white, an empty or malformed texture opaque black, as GL
//    samples an incomplete one); source = texel × colour; dst = src·a + dst·(1 − a), alpha 0xFF.
// Callbacks run in order; ImDrawCallback_ResetRenderState is skipped. Bad input (indices past the
// vertices, NaN or huge coordinates, a target with rows shorter than its width or a stride that
// is not a whole number of pixels) never writes outside the target and the clip rectangle;
// positions beyond ±2^20 pixels are clamped there, and a target side beyond 2^20 pixels is drawn
// up to that.
//
// ImGui's common shapes take fast paths: axis-aligned rectangles (fills, glyphs, images), convex
// fans in one colour (rounded rectangles, circles) and anti-aliasing fringes.
//
// Rectangles of a Coverage8 texture (glyphs) are filtered once and their coverage kept from frame
// to frame (GlyphCoverageCache: entries unused for about a second of Draws dropped, at most the
// constructor's `coverageCacheBytes` held): text that stays the same is blended without reading the texture.
// A kept coverage is drawn exactly as a freshly filtered one. Entries name a texture by its pixels
// pointer, size and stride, so pointing a SoftwareTexture at other pixels needs nothing more;
// whoever changes a Coverage8 texture's pixels under the same pointer (rewrites them, or frees
// them while a new texture may be given the same address, size and stride) calls
// ForgetTextures() before the next Draw.
//
// A frame is drawn in bands of rows, each small enough to stay in a core's cache while every shape
// over it is drawn: the commands' shapes are found first, then painted band by band, and a
// callback paints what came before it first.
//
// Drawn over a background into the same target as the last frame, a band whose inputs (the
// background and the shapes, clips and textures that reach into it) are those of the last frame
// is left as it is: drawnRows() tells which rows changed. So the target's pixels must be left as
// the last Draw made them, and a texture's revision must change with its pixels; Invalidate()
// when either cannot hold (the window was exposed, resized, or drawn by someone else).
//
//   SoftwareRasterizer rasterizer;
//   rasterizer.Draw(*ImGui::GetDrawData(), target, 0x202124);
//   present(rasterizer.drawnRows());
class SoftwareRasterizer {
public:
    // `bandRows` 0 draws bands of about 256 KB of pixels; others are for tests.
    explicit SoftwareRasterizer(size_t coverageCacheBytes = GlyphCoverageCache::kDefaultBudget,
                                int bandRows = 0);
    ~SoftwareRasterizer();
    SoftwareRasterizer(const SoftwareRasterizer&) = delete;
    SoftwareRasterizer& operator=(const SoftwareRasterizer&) = delete;

    // Draws every command of `data` over what the target holds, or, given a `background`
    // (0xRRGGBB; the top byte is ignored), over the whole target filled with it opaque.
    void Draw(const ImDrawData& data, const PixelTarget& target, std::optional<uint32_t> background = {});
    // Drops the coverage kept of every texture; the next frame is drawn in full.
    void ForgetTextures();
    // Draws the next frame in full.
    void Invalidate();

    // Rows [y0, y1) of the target.
    struct RowRange {
        int y0 = 0, y1 = 0;
    };
    // The rows the last Draw wrote, top to bottom, adjacent ones merged.
    const std::vector<RowRange>& drawnRows() const { return _drawnRows; }

    // Bytes of coverage kept for the next frames (at most the budget given to the constructor).
    size_t coverageCacheBytes() const { return _glyphs.bytes(); }

private:
    GlyphCoverageCache _glyphs;
    int _bandRows;
    std::unique_ptr<RecordedShapes> _shapes; // this frame's, storage kept for the next
    PixelTarget _lastTarget;
    std::vector<uint64_t> _bandSignatures; // the last frame's, band by band; none: draw in full
    std::vector<RowRange> _drawnRows;
};

} // namespace orvane
