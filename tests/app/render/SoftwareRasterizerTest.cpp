/*
 * Checks the software rasteriser's pixels against a slow, plain model of the OpenGL pipeline, and
 * its kept state against a rasteriser that has none. Tests fill a Frame with raw draw lists, or
 * take a real ImGui frame, and draw it into a Canvas whose border of canary pixels shows stray
 * writes. Reference draws the same data into a copy, and Compare gives the largest channel
 * difference: at most 1 is allowed against the model, 0 against a new rasteriser. Where glyph
 * coverage or unchanged bands are kept from frame to frame, one rasteriser must live through all
 * the draws.
 */
#include "app/render/SoftwareRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <imgui.h>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orvane {
namespace {

constexpr uint32_t kCanary = 0x5A5A5A5A; // not opaque: the rasteriser never writes it

// A target inside a larger buffer: a margin of canary pixels around it and canary padding at
// the end of each row show any write outside.
struct Canvas {
    // With a 16 × 12 target the pitch is 16 + 6 + 2 = 24 pixels and the buffer has 18 rows, so
    // target pixel (0, 0) is element 3 × 24 + 3 = 75.
    static constexpr int kMargin = 3;
    static constexpr int kPadding = 2;
    // pitch counts pixels, while the stride in target counts bytes, four to a pixel. These come
    // before buffer because members are initialised in this order and the buffer's size needs the
    // pitch.
    int width, height, pitch;
    std::vector<uint32_t> buffer;
    PixelTarget target;

    Canvas(int w, int h, uint32_t fill = 0xFF000000)
        : width(w), height(h), pitch(w + 2 * kMargin + kPadding),
          buffer(static_cast<size_t>(pitch) * (h + 2 * kMargin), kCanary) {
        target = {&buffer[static_cast<size_t>(kMargin) * pitch + kMargin], w, h, pitch * 4};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(x, y) = fill;
    }
    // A plain member copy would leave target pointing into the other canvas, and drawing into the
    // copy would change the original. The buffer is copied whole, margins included, so that both
    // can be compared element by element.
    Canvas(const Canvas& other)
        : width(other.width), height(other.height), pitch(other.pitch), buffer(other.buffer),
          target(other.target) {
        target.pixels = &buffer[static_cast<size_t>(kMargin) * pitch + kMargin];
    }
    Canvas& operator=(const Canvas&) = delete;
    uint32_t& At(int x, int y) { return target.pixels[y * pitch + x]; }
    // Pixels of the target outside [x0, x1) × [y0, y1) that differ from `before`, and canaries
    // overwritten outside the target.
    int ChangedOutside(const Canvas& before, int x0, int y0, int x1, int y1) const {
        int changed = 0;
        // Walks the whole buffer, not the target alone, and turns each element back into target
        // coordinates: with a pitch of 24, element 74 is column 2 of row 3, that is (-1, 0), in
        // the left margin.
        for (size_t i = 0; i < buffer.size(); ++i) {
            const int x = static_cast<int>(i % pitch) - kMargin, y = static_cast<int>(i / pitch) - kMargin;
            // A pixel may change only if it is in the given rectangle and in the target as well,
            // so a rectangle larger than the target does not excuse the margin. An empty rectangle
            // asks for the two buffers to be equal throughout.
            const bool allowed =
                x >= x0 && x < x1 && y >= y0 && y < y1 && x >= 0 && x < width && y >= 0 && y < height;
            if (!allowed && buffer[i] != before.buffer[i])
                ++changed;
        }
        return changed;
    }
};

// Draw lists built by hand, one command at a time.
struct Frame {
    // Held by pointer so that a reference from NewList stays good when another list is added.
    std::vector<std::unique_ptr<ImDrawList>> lists;
    std::vector<ImDrawList*> pointers;
    ImDrawData data;

    Frame(ImVec2 displayPos = {0, 0}, ImVec2 scale = {1, 1}) {
        data.Valid = true;
        data.DisplayPos = displayPos;
        data.FramebufferScale = scale;
    }
    ImDrawList& NewList() {
        // Made without ImGui's shared data, so only the raw vertex, index and command buffers are
        // used, not its shape functions.
        lists.push_back(std::make_unique<ImDrawList>(nullptr));
        return *lists.back();
    }
    // Starts a command over the list's next indices.
    ImDrawCmd& NewCommand(ImDrawList& list, ImVec4 clip, const SoftwareTexture* texture,
                          unsigned vtxOffset = 0) {
        ImDrawCmd cmd;
        cmd.ClipRect = clip;
        cmd.TextureId = const_cast<SoftwareTexture*>(texture);
        cmd.VtxOffset = vtxOffset;
        // The command's indices begin where the list's index buffer ends now, so all its triangles
        // must be added before the next command is started.
        cmd.IdxOffset = static_cast<unsigned>(list.IdxBuffer.Size);
        list.CmdBuffer.push_back(cmd);
        // The reference lasts until the next command is added, which may move the command buffer.
        return list.CmdBuffer.back();
    }
    static void Triangle(ImDrawList& list, ImDrawIdx a, ImDrawIdx b, ImDrawIdx c) {
        list.IdxBuffer.push_back(a);
        list.IdxBuffer.push_back(b);
        list.IdxBuffer.push_back(c);
        list.CmdBuffer.back().ElemCount += 3;
    }
    static ImDrawIdx Vertex(ImDrawList& list, unsigned vtxOffset, ImVec2 pos, ImVec2 uv, ImU32 col) {
        list.VtxBuffer.push_back({pos, uv, col});
        // The returned index counts from vtxOffset, as the command will read it: the 13th vertex
        // has index 12 with offset 0, and index 0 with offset 12.
        return static_cast<ImDrawIdx>(static_cast<unsigned>(list.VtxBuffer.Size) - 1 - vtxOffset);
    }
    // A quad in ImGui's own order (a, b, c), (a, c, d).
    static void Quad(ImDrawList& list, ImVec2 p0, ImVec2 p1, ImU32 col, ImVec2 uv0 = {0, 0},
                     ImVec2 uv1 = {0, 0}) {
        // The corners are numbered from the newest command's offset, so the quad works for
        // commands with and without one. p0 and p1 are opposite corners, and uv0 and uv1 belong to
        // them.
        const unsigned offset = list.CmdBuffer.back().VtxOffset;
        const ImDrawIdx a = Vertex(list, offset, p0, uv0, col);
        const ImDrawIdx b = Vertex(list, offset, {p1.x, p0.y}, {uv1.x, uv0.y}, col);
        const ImDrawIdx c = Vertex(list, offset, p1, uv1, col);
        const ImDrawIdx d = Vertex(list, offset, {p0.x, p1.y}, {uv0.x, uv1.y}, col);
        Triangle(list, a, b, c);
        Triangle(list, a, c, d);
    }
    const ImDrawData& Data() {
        // The pointers are gathered on every call since lists may have been added. The result
        // points into this frame, so the frame must live until the draw returns.
        pointers.clear();
        for (auto& list : lists)
            pointers.push_back(list.get());
        data.CmdLists = pointers.data();
        data.CmdListsCount = static_cast<int>(pointers.size());
        return data;
    }
};

// The OpenGL pipeline written out plainly: every pixel centre of the scissor box tested against
// every triangle in double precision, float bilinear sampling and blending.
class Reference {
public:
    // Takes well-behaved frames only: it checks no index and converts clip corners to int as they
    // come, so the tests with broken input do not use it. User callbacks are not run either.
    static void Draw(const ImDrawData& data, const PixelTarget& target) {
        for (int n = 0; n < data.CmdListsCount; ++n) {
            const ImDrawList& list = *data.CmdLists[n];
            for (const ImDrawCmd& cmd : list.CmdBuffer) {
                const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
                const float minX = (cmd.ClipRect.x - off.x) * scale.x,
                            minY = (cmd.ClipRect.y - off.y) * scale.y;
                const float maxX = (cmd.ClipRect.z - off.x) * scale.x,
                            maxY = (cmd.ClipRect.w - off.y) * scale.y;
                // Written as a negated comparison so that a NaN corner skips the command, like an
                // empty or inverted rectangle.
                if (!(maxX > minX) || !(maxY > minY))
                    continue;
                const int x0 = std::max(0, static_cast<int>(minX)), y0 = std::max(0, static_cast<int>(minY));
                // The far edge is the truncated corner plus the truncated size, not the truncated
                // far corner: from 4.5 to 18 gives 4 + 13 = 17.
                const int x1 = std::min(target.width, static_cast<int>(minX) + static_cast<int>(maxX - minX));
                const int y1 =
                    std::min(target.height, static_cast<int>(minY) + static_cast<int>(maxY - minY));
                const auto* texture = static_cast<const SoftwareTexture*>(cmd.TextureId);
                for (unsigned i = 0; i + 3 <= cmd.ElemCount; i += 3) {
                    const ImDrawVert* v[3];
                    for (int k = 0; k < 3; ++k)
                        v[k] = &list.VtxBuffer[static_cast<int>(
                            cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)])];
                    DrawTriangle(v, off, scale, texture, target, x0, y0, x1, y1);
                }
            }
        }
    }

private:
    struct P {
        double x, y;
    };

    // Rounds to the nearest 1/256 pixel after limiting to 2^20 pixels either way: 2.5 becomes 640.
    // With whole numbers, a pixel centre near the target can be tested for lying exactly on an
    // edge.
    static double Snap(float v) { return std::floor(std::clamp(v, -1048576.0f, 1048576.0f) * 256 + 0.5f); }

    static void DrawTriangle(const ImDrawVert* const* v, ImVec2 off, ImVec2 scale,
                             const SoftwareTexture* texture, const PixelTarget& target, int x0, int y0,
                             int x1, int y1) {
        P p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = {Snap((v[k]->pos.x - off.x) * scale.x), Snap((v[k]->pos.y - off.y) * scale.y)};
        // Twice the area, signed by the direction the corners go round. Zero means a point or a
        // line, which covers no pixel and would make the weights below divide by zero.
        const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
        if (area == 0)
            return;
        // Turns every edge the same way, so both directions are drawn and nothing is culled.
        const double sign = area > 0 ? 1 : -1;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // The centre of the pixel in the same units: pixel 2 has its centre at 2 × 256 +
                // 128 = 640, that is 2.5.
                const P c{x * 256.0 + 128, y * 256.0 + 128};
                double w[3];
                bool inside = true;
                for (int k = 0; k < 3; ++k) {
                    // Edge from p[k] to p[k+1], oriented so that the inside is positive.
                    const P a = p[k], b = p[(k + 1) % 3];
                    const double dx = (b.x - a.x) * sign, dy = (b.y - a.y) * sign;
                    const double e = dx * (c.y - a.y) - dy * (c.x - a.x);
                    // On the edge: inside on left and bottom edges (GL's rule, its y pointing up).
                    const bool leftOrBottom = dy < 0 || (dy == 0 && dx < 0);
                    // An edge shared by two triangles side by side runs in opposite directions in
                    // them, so a centre exactly on it is inside one and outside the other, and it
                    // is blended once.
                    inside = inside && (e > 0 || (e == 0 && leftOrBottom));
                    // The edge value is twice the area between the centre and this edge, so
                    // divided by the whole it is the weight of the corner opposite, (k + 2) % 3.
                    // The three weights add up to 1.
                    w[(k + 2) % 3] = e / (area * sign);
                }
                if (!inside)
                    continue;
                double col[4] = {}, u = 0, t = 0;
                for (int k = 0; k < 3; ++k) {
                    // The vertex colour has red in its lowest byte, so channel 0 is red and 3 is
                    // alpha.
                    for (int ch = 0; ch < 4; ++ch)
                        col[ch] += w[k] * ((v[k]->col >> (8 * ch)) & 0xFF);
                    u += w[k] * v[k]->uv.x;
                    t += w[k] * v[k]->uv.y;
                }
                double texel[4];
                Sample(texture, u, t, texel);
                uint32_t& dst = target.pixels[y * (target.stride / 4) + x];
                const double a = texel[3] * col[3] / 255 / 255;
                uint32_t out = 0xFF000000;
                for (int ch = 0; ch < 3; ++ch) {
                    // The target has red at bit 16 and blue at bit 0, the reverse of the vertex
                    // colour's order.
                    const int shift = 16 - 8 * ch;
                    const double d = (dst >> shift) & 0xFF;
                    const double s = texel[ch] * col[ch] / 255;
                    // The usual source-over blend, with the result stored opaque. Red 255 at alpha
                    // 128 over black gives 255 × 128 / 255 = 128, or 0xFF800000.
                    out |= static_cast<uint32_t>(std::lround(s * a + d * (1 - a))) << shift;
                }
                dst = out;
            }
        }
    }

    static void Sample(const SoftwareTexture* texture, double u, double v, double* out) {
        if (!texture) {
            // No texture leaves the vertex colour as it is: 255 is a factor of one.
            std::fill_n(out, 4, 255.0);
            return;
        }
        if (!texture->pixels || texture->width <= 0 || texture->height <= 0) {
            // A texture without texels reads as opaque black, as GL samples an incomplete one.
            std::fill_n(out, 3, 0.0);
            out[3] = 255;
            return;
        }
        const bool coverage = texture->format == SoftwareTexture::Format::Coverage8;
        const auto texel = [&](int x, int y, int ch) -> double {
            // Reads past an edge repeat the edge texel, so uv outside 0 to 1 is allowed.
            x = std::clamp(x, 0, texture->width - 1);
            y = std::clamp(y, 0, texture->height - 1);
            const uint8_t* row = texture->pixels + y * texture->stride;
            // A coverage map is white with its byte as alpha, so the vertex colour gives the glyph
            // its tint.
            if (coverage)
                return ch == 3 ? row[x] : 255;
            return row[4 * x + ch];
        };
        // Texel centres are at half units: in a texture 5 wide, u = 0.1 gives 0, exactly the first
        // texel. u = 0 gives -0.5, an even mix of texels -1 and 0, both clamped to the first.
        const double tx = u * texture->width - 0.5, ty = v * texture->height - 0.5;
        const double fx = std::floor(tx), fy = std::floor(ty);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double wx = tx - fx, wy = ty - fy;
        for (int ch = 0; ch < 4; ++ch) {
            const double top = texel(ix, iy, ch) * (1 - wx) + texel(ix + 1, iy, ch) * wx;
            const double bottom = texel(ix, iy + 1, ch) * (1 - wx) + texel(ix + 1, iy + 1, ch) * wx;
            out[ch] = top * (1 - wy) + bottom * wy;
        }
    }
};

// The largest channel difference between two targets of the same size, and where.
struct Difference {
    int worst = 0;
    std::string where;
};

// Looks at the target pixels, alpha included, and not at the margins; those are for
// ChangedOutside. Both canvases must have the same size. Of several equal differences the first is
// reported.
Difference Compare(Canvas& a, Canvas& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(static_cast<int>((a.At(x, y) >> shift) & 0xFF) -
                                          static_cast<int>((b.At(x, y) >> shift) & 0xFF));
                if (diff > d.worst) {
                    d.worst = diff;
                    d.where = "pixel " + std::to_string(x) + "," + std::to_string(y);
                }
            }
    return d;
}

// Textures for the random frames: a small coverage map and a small colour picture with a row
// stride wider than its pixels.
struct Textures {
    std::vector<uint8_t> coverageTexels, colourTexels;
    SoftwareTexture coverage, colour;

    explicit Textures(std::mt19937& random) {
        std::uniform_int_distribution<int> byte(0, 255);
        coverageTexels.resize(7 * 5);
        for (auto& t : coverageTexels)
            t = static_cast<uint8_t>(byte(random));
        // Each row is 24 bytes of pixels and 8 of padding: the stride is 32 bytes. A reader that
        // took the width for the stride would go wrong from the second row on.
        colourTexels.resize(5 * (6 * 4 + 8));
        for (auto& t : colourTexels)
            t = static_cast<uint8_t>(byte(random));
        // Both textures point into this object's own vectors, so it must stay in place and outlive
        // the frames that refer to it.
        coverage = {SoftwareTexture::Format::Coverage8, 7, 5, 7, coverageTexels.data()};
        colour = {SoftwareTexture::Format::Rgba8, 6, 5, 6 * 4 + 8, colourTexels.data()};
    }
};

// Random frame: random triangles and axis-aligned quads (both index orders, one colour, flat or
// axis-aligned uv), random colours (white among them), alphas, textures, clip rectangles and vertex offsets.
void FillRandomFrame(Frame& frame, std::mt19937& random, const Textures& textures, ImVec2 display) {
    std::uniform_real_distribution<float> unit(0, 1);
    // Reaches a fifth of the size past either side, -8 to 48 for a size of 40, and goes in steps
    // of 1/8, so that edges often fall right on pixel centres.
    const auto coordinate = [&](float size) {
        return std::round((unit(random) * 1.4f - 0.2f) * size * 8) / 8;
    };
    const auto point = [&] {
        return ImVec2{frame.data.DisplayPos.x + coordinate(display.x),
                      frame.data.DisplayPos.y + coordinate(display.y)};
    };
    const auto uv = [&] { return ImVec2{unit(random) * 1.4f - 0.2f, unit(random) * 1.4f - 0.2f}; };
    const auto colour = [&] {
        if (random() % 5 == 0) // untinted: how pictures are drawn
            return IM_COL32_WHITE;
        const uint32_t alphas[] = {0, 255, static_cast<uint32_t>(random() & 0xFF)};
        return (static_cast<uint32_t>(random()) & 0xFFFFFF) | alphas[random() % 3] << 24;
    };
    const SoftwareTexture* choices[] = {nullptr, &textures.coverage, &textures.colour};
    const int listCount = 1 + static_cast<int>(random() % 2);
    for (int l = 0; l < listCount; ++l) {
        ImDrawList& list = frame.NewList();
        const int commands = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < commands; ++c) {
            const ImVec2 a = point(), b = point();
            ImVec4 clip{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            if (random() % 3 == 0) // the whole display, as most commands have
                clip = {frame.data.DisplayPos.x, frame.data.DisplayPos.y, frame.data.DisplayPos.x + display.x,
                        frame.data.DisplayPos.y + display.y};
            const unsigned offset = static_cast<unsigned>(list.VtxBuffer.Size);
            // About half of the commands start their vertex numbering at their own first vertex
            // and the others at 0; base is passed to Vertex so that the indices fit either.
            frame.NewCommand(list, clip, choices[random() % 3], random() % 2 ? offset : 0);
            const unsigned base = list.CmdBuffer.back().VtxOffset;
            for (int shape = 0, shapes = 1 + static_cast<int>(random() % 6); shape < shapes; ++shape) {
                const unsigned kind = random() % 5;
                if (kind < 2) {
                    // Sometimes one colour fading in alpha, as ImGui's anti-aliasing fringe is.
                    const bool fading = random() % 3 == 0;
                    const ImU32 rgb = colour() & 0xFFFFFF;
                    const ImVec2 flatUv = uv();
                    ImDrawIdx idx[3];
                    for (auto& i : idx)
                        i = fading ? Frame::Vertex(list, base, point(), flatUv, rgb | (colour() & 0xFF000000))
                                   : Frame::Vertex(list, base, point(), uv(), colour());
                    Frame::Triangle(list, idx[0], idx[1], idx[2]);
                    continue;
                }
                if (kind == 2) {
                    // A fan (a, b1, b2), (a, b2, b3), ... around an ellipse, either way round, convex
                    // or (with uneven radii) not, in one colour and uv or not; sometimes more
                    // points than one polygon takes.
                    const ImVec2 centre = point();
                    const float rx = unit(random) * display.x / 2, ry = unit(random) * display.y / 2;
                    const int points = 3 + static_cast<int>(random() % 8) + (random() % 8 == 0 ? 70 : 0);
                    const bool uneven = random() % 3 == 0, oneColour = random() % 4 != 0;
                    const float turn = random() % 2 ? 1.0f : -1.0f;
                    const ImU32 col = colour();
                    const ImVec2 flatUv = uv();
                    std::vector<ImDrawIdx> ring;
                    for (int k = 0; k < points; ++k) {
                        const float angle =
                            turn * 6.2831853f * static_cast<float>(k) / static_cast<float>(points);
                        const float radius = uneven ? 0.3f + unit(random) : 1.0f;
                        const ImVec2 at{std::round((centre.x + std::cos(angle) * rx * radius) * 8) / 8,
                                        std::round((centre.y + std::sin(angle) * ry * radius) * 8) / 8};
                        ring.push_back(Frame::Vertex(list, base, at, oneColour ? flatUv : uv(),
                                                     oneColour ? col : colour()));
                    }
                    // The fan starts from the first ring point, not from the centre: 5 points give
                    // the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4).
                    for (int k = 2; k < points; ++k)
                        Frame::Triangle(list, ring[0], ring[static_cast<size_t>(k - 1)],
                                        ring[static_cast<size_t>(k)]);
                    continue;
                }
                // A quad: one colour or one a corner; flat, axis-aligned, turned a quarter (u along
                // y, v along x: a picture turned for full screen) or free uv; split along either
                // diagonal.
                const ImVec2 p0 = point(), p1 = point();
                const ImVec2 pos[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
                ImVec2 uvs[4];
                const ImVec2 uv0 = uv(), uv1 = uv();
                const unsigned uvKind = random() % 4;
                for (int k = 0; k < 4; ++k) {
                    const bool right = k == 1 || k == 2, bottom = k >= 2;
                    uvs[k] = uvKind == 0   ? uv0
                             : uvKind == 1 ? ImVec2{right ? uv1.x : uv0.x, bottom ? uv1.y : uv0.y}
                             : uvKind == 2 ? ImVec2{bottom ? uv1.x : uv0.x, right ? uv1.y : uv0.y}
                                           : uv();
                }
                const ImU32 col = colour();
                const bool gradient = random() % 4 == 0;
                ImDrawIdx v[4];
                for (int k = 0; k < 4; ++k)
                    v[k] = Frame::Vertex(list, base, pos[k], uvs[k], gradient ? colour() : col);
                // Sometimes the second triangle has corners of its own, at the same places but with
                // shifted uv: two pictures, not one rectangle.
                ImDrawIdx w[4] = {v[0], v[1], v[2], v[3]};
                if (random() % 4 == 0)
                    for (int k = 0; k < 4; ++k)
                        w[k] = Frame::Vertex(list, base, pos[k], {uvs[k].x + 0.25f, uvs[k].y + 0.125f}, col);
                if (random() % 2) {
                    Frame::Triangle(list, v[0], v[1], v[2]);
                    Frame::Triangle(list, w[0], w[2], w[3]);
                    continue;
                }
                Frame::Triangle(list, v[1], v[2], v[3]);
                Frame::Triangle(list, w[3], w[0], w[1]);
            }
        }
    }
}

TEST(SoftwareRasterizerTest, RandomFramesMatchTheReferencePipeline) {
    // A fixed seed, so a failing round fails again on the next run.
    std::mt19937 random(20261223);
    // One band for these small targets, and bands of 7 rows, whose edges cut most shapes.
    SoftwareRasterizer wholeTargets, bandsOf7(GlyphCoverageCache::kDefaultBudget, 7);
    for (int round = 0; round < 300; ++round) {
        // Both rasterisers live through all 300 rounds, so anything kept from earlier frames has a
        // chance to show up wrongly in a later one.
        SoftwareRasterizer& rasterizer = round % 2 ? bandsOf7 : wholeTargets;
        const Textures textures(random);
        const float scale = random() % 2 ? 2.0f : 1.0f;
        const ImVec2 displayPos = random() % 2 ? ImVec2{0, 0} : ImVec2{-7.25f, 13.5f};
        const int width = 20 + static_cast<int>(random() % 40), height = 20 + static_cast<int>(random() % 30);
        Frame frame(displayPos, {scale, scale});
        // The shapes are placed in display units and the scale brings them back to framebuffer
        // pixels: at scale 2, a 40 pixel wide target is 20 units.
        FillRandomFrame(frame, random, textures, {width / scale, height / scale});
        Canvas mine(width, height, 0xFF000000u | (static_cast<uint32_t>(random()) & 0xFFFFFF));
        Canvas expected = mine;
        rasterizer.Draw(frame.Data(), mine.target);
        Reference::Draw(frame.Data(), expected.target);
        const Difference d = Compare(mine, expected);
        // One level is left for rounding: the reference works in double precision up to its last
        // step.
        ASSERT_LE(d.worst, 1) << "round " << round << " at " << d.where;
        // The rectangle is the whole target, so this compares just the canaries around it.
        ASSERT_EQ(mine.ChangedOutside(expected, 0, 0, width, height), 0) << "round " << round;
        rasterizer.ForgetTextures(); // the next round's texels may land at the same address
    }
}

// How a quad reaches the rasteriser: the split and the data that decide its drawing path.
struct QuadCase {
    const char* name;
    bool otherDiagonal;
    bool freeUv; // uv that does not follow x and y: not drawn as a rectangle
};

TEST(SoftwareRasterizerTest, QuadCoversThePixelCentresInsideItOnce) {
    // A half-transparent red quad over black with its edges on pixel centres: the pixels whose
    // centres lie in [2.5, 10.5) × (3.5, 7.5] (GL's rule with y up: left and bottom edges are
    // inside) turn 128 red, no other changes, no pixel blended twice along the diagonal.
    const QuadCase cases[] = {{"rectangle", false, false},
                              {"rectangle other diagonal", true, false},
                              {"triangles", false, true},
                              {"triangles other diagonal", true, true}};
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        ImDrawList& list = frame.NewList();
        frame.NewCommand(list, {0, 0, 16, 12}, nullptr);
        const ImVec2 pos[4] = {{2.5f, 3.5f}, {10.5f, 3.5f}, {10.5f, 7.5f}, {2.5f, 7.5f}};
        // With 0.5 in place of 1 at the second corner, u no longer follows x alone. There is no
        // texture, so the colours expected are the same.
        const ImVec2 uvs[4] = {{0, 0}, {c.freeUv ? 0.5f : 1.0f, 0}, {1, 1}, {0, 1}};
        ImDrawIdx v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = Frame::Vertex(list, 0, pos[k], uvs[k], IM_COL32(255, 0, 0, 128));
        if (c.otherDiagonal) {
            Frame::Triangle(list, v[1], v[2], v[3]);
            Frame::Triangle(list, v[3], v[0], v[1]);
        } else {
            Frame::Triangle(list, v[0], v[1], v[2]);
            Frame::Triangle(list, v[0], v[2], v[3]);
        }
        Canvas canvas(16, 12);
        SoftwareRasterizer().Draw(frame.Data(), canvas.target);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                // Pixel 2 has its centre on the left edge and is in, pixel 10 on the right edge
                // and is out; row 3 is on the top edge and out, row 7 on the bottom edge and in.
                const bool inside = x >= 2 && x < 10 && y >= 4 && y < 8;
                // Blended twice, a pixel would show about 192 of red, not 128.
                ASSERT_EQ(canvas.At(x, y), inside ? 0xFF800000u : 0xFF000000u) << x << "," << y;
            }
    }
}

TEST(SoftwareRasterizerTest, ClipRectAndTargetBoundEveryWrite) {
    // Shapes far larger than the target under a clip rectangle converted as GL's scissor box is:
    // corner and size truncated, in framebuffer pixels.
    struct Case {
        const char* name;
        ImVec2 displayPos, scale;
        ImVec4 clip;
        int x0, y0, x1, y1; // the pixels that may change
    };
    // In the offset and scaled case x goes from (12.25 - 10) × 2 = 4.5 to (19 - 10) × 2 = 18, so
    // it starts at 4 and ends at 4 + 13 = 17; y goes from 3 to 20.
    const Case cases[] = {
        {"inside", {0, 0}, {1, 1}, {5.7f, 4.2f, 20.9f, 15.5f}, 5, 4, 20, 15},
        {"beyond the target", {0, 0}, {1, 1}, {-50, -50, 500, 500}, 0, 0, 32, 24},
        {"offset and scaled", {10, 20}, {2, 2}, {12.25f, 21.5f, 19.0f, 30.0f}, 4, 3, 17, 20},
        {"empty", {0, 0}, {1, 1}, {8, 8, 8, 20}, 0, 0, 0, 0},
        {"inverted", {0, 0}, {1, 1}, {20, 8, 4, 20}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(c.displayPos, c.scale);
        ImDrawList& list = frame.NewList();
        frame.NewCommand(list, c.clip, nullptr);
        // The opaque quad covers the target in each case, so the loop below can ask that no
        // allowed pixel is still black.
        Frame::Quad(list, {-1000, -1000}, {1000, 1000}, IM_COL32(0, 255, 0, 255));
        const ImDrawIdx a = Frame::Vertex(list, 0, {-3000, 5}, {0, 0}, IM_COL32(255, 0, 0, 255));
        const ImDrawIdx b = Frame::Vertex(list, 0, {3000, -2000}, {0, 0}, IM_COL32(0, 0, 255, 255));
        const ImDrawIdx d = Frame::Vertex(list, 0, {40, 4000}, {0, 0}, IM_COL32(255, 255, 255, 128));
        Frame::Triangle(list, a, b, d);
        Canvas canvas(32, 24);
        const Canvas before = canvas;
        SoftwareRasterizer().Draw(frame.Data(), canvas.target);
        // The empty and inverted clips give an empty rectangle here, so the canvas must be
        // untouched.
        EXPECT_EQ(canvas.ChangedOutside(before, c.x0, c.y0, c.x1, c.y1), 0);
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x)
                ASSERT_NE(canvas.At(x, y), 0xFF000000u) << x << "," << y;
    }
}

TEST(SoftwareRasterizerTest, CoverageGlyphAtOneTexelAPixelReproducesItsCoverage) {
    const uint8_t texels[3 * 6] = {0,   17,  255, 128, 3,   0, // stride 6: one byte of padding
                                   255, 254, 1,   0,   200, 0, //
                                   64,  0,   99,  255, 255, 0};
    const SoftwareTexture glyph{SoftwareTexture::Format::Coverage8, 5, 3, 6, texels};
    for (const ImU32 col : {IM_COL32(255, 255, 255, 255), IM_COL32(255, 0, 0, 255)}) {
        Frame frame;
        ImDrawList& list = frame.NewList();
        frame.NewCommand(list, {0, 0, 12, 8}, &glyph);
        // The quad is 5 × 3 pixels at whole coordinates, so pixel centres meet texel centres: the
        // centre 3.5 gives u = 0.5 / 5 = 0.1, which is texel 0 with no share of its neighbour.
        Frame::Quad(list, {3, 2}, {8, 5}, col, {0, 0}, {1, 1});
        Canvas canvas(12, 8);
        SoftwareRasterizer().Draw(frame.Data(), canvas.target);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint32_t c = texels[y * 6 + x];
                const uint32_t expected = col == IM_COL32(255, 255, 255, 255)
                                              ? 0xFF000000u | c << 16 | c << 8 | c
                                              : 0xFF000000u | c << 16;
                ASSERT_EQ(canvas.At(3 + x, 2 + y), expected) << x << "," << y;
            }
    }
}

TEST(SoftwareRasterizerTest, BadInputWritesNothingOutsideTheClipRect) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const uint8_t texel = 255;
    // These three cannot be read as described: one has no area, one no pixels, and one has rows of
    // 3 bytes where 4 texels need 16. Only a single byte stands behind the first and the last.
    const SoftwareTexture empty{SoftwareTexture::Format::Rgba8, 0, 0, 0, &texel};
    const SoftwareTexture noPixels{SoftwareTexture::Format::Coverage8, 4, 4, 4, nullptr};
    const SoftwareTexture shortRows{SoftwareTexture::Format::Rgba8, 4, 1, 3, &texel};
    struct Case {
        const char* name;
        ImVec2 a, b, c;
        ImVec2 uv = {0, 0};
        const SoftwareTexture* texture = nullptr;
        int indexShift = 0; // added to the last index
        unsigned idxOffset = 0, vtxOffset = 0, extraElems = 0;
        // The default clip is also the rectangle checked at the end, so cases that bring a clip of
        // their own are held to it as well.
        ImVec4 clip = {4, 3, 20, 15};
        ImVec2 displayPos = {0, 0};
    };
    const Case cases[] = {
        {"index past the vertices", {5, 5}, {15, 5}, {5, 12}, {}, nullptr, 100},
        {"NaN position", {nan, 5}, {15, 5}, {5, 12}},
        {"infinite positions", {-inf, -inf}, {inf, 0}, {0, inf}},
        {"huge positions", {-1e30f, -1e30f}, {1e30f, 0}, {0, 1e30f}},
        {"huge and tiny", {-1e30f, 5}, {1e30f, 5.001f}, {3, 1e-30f}},
        {"zero area", {5, 5}, {10, 10}, {15, 15}},
        {"NaN uv", {5, 5}, {15, 5}, {5, 12}, {nan, nan}, &noPixels},
        {"empty texture", {5, 5}, {15, 5}, {5, 12}, {inf, -inf}, &empty},
        {"texture rows shorter than a texel row", {5, 5}, {15, 5}, {5, 12}, {0.5f, 0.5f}, &shortRows},
        {"index offset past the indices", {5, 5}, {15, 5}, {5, 12}, {}, nullptr, 0, 1000},
        {"vertex offset past the vertices", {5, 5}, {15, 5}, {5, 12}, {}, nullptr, 0, 0, 1000},
        {"element count past the indices", {5, 5}, {15, 5}, {5, 12}, {}, nullptr, 0, 0, 0, 7},
        {"NaN clip rect", {5, 5}, {15, 5}, {5, 12}, {}, nullptr, 0, 0, 0, 0, {nan, 0, 20, 15}},
        {"huge clip rect",
         {-1e30f, -1e30f},
         {1e30f, 0},
         {0, 1e30f},
         {},
         nullptr,
         0,
         0,
         0,
         0,
         {-1e30f, -inf, 1e30f, 1e38f}},
        {"NaN display position",
         {5, 5},
         {15, 5},
         {5, 12},
         {},
         nullptr,
         0,
         0,
         0,
         0,
         {4, 3, 20, 15},
         {nan, nan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(c.displayPos);
        ImDrawList& list = frame.NewList();
        ImDrawCmd& cmd = frame.NewCommand(list, c.clip, c.texture);
        const ImDrawIdx a = Frame::Vertex(list, 0, c.a, c.uv, IM_COL32(255, 255, 255, 200));
        const ImDrawIdx b = Frame::Vertex(list, 0, c.b, c.uv, IM_COL32(255, 255, 255, 200));
        const ImDrawIdx d = Frame::Vertex(list, 0, c.c, c.uv, IM_COL32(0, 255, 255, 255));
        Frame::Triangle(list, a, b, static_cast<ImDrawIdx>(d + c.indexShift));
        // The fields are changed only after the triangle is in place, since Triangle itself counts
        // up ElemCount. cmd is still valid here: vertices and indices were added in between, but
        // no command.
        cmd.IdxOffset += c.idxOffset;
        cmd.VtxOffset += c.vtxOffset;
        // With 7 more, the command claims 10 indices while the list holds 3.
        cmd.ElemCount += c.extraElems;
        Canvas canvas(24, 18);
        const Canvas before = canvas;
        SoftwareRasterizer().Draw(frame.Data(), canvas.target);
        // Only the outside is checked: what a broken shape paints within the rectangle is left
        // open.
        EXPECT_EQ(canvas.ChangedOutside(before, 4, 3, 20, 15), 0);
    }
}

TEST(SoftwareRasterizerTest, UnusableTargetIsLeftAlone) {
    Frame frame;
    ImDrawList& list = frame.NewList();
    frame.NewCommand(list, {-1e9f, -1e9f, 1e9f, 1e9f}, nullptr);
    Frame::Quad(list, {-100, -100}, {100, 100}, IM_COL32(255, 255, 255, 255));
    Canvas canvas(8, 8);
    const Canvas before = canvas;
    // One thing is wrong in each. The stride of the null target, 32 + 4 × 8 = 64 bytes, is the
    // canvas's real one, so the pointer alone rules it out. A stride of 33 is long enough for 8
    // pixels but not a multiple of 4.
    const PixelTarget targets[] = {{nullptr, 8, 8, 32 + 4 * (Canvas::kPadding + 2 * Canvas::kMargin)},
                                   {canvas.target.pixels, 0, 8, canvas.target.stride},
                                   {canvas.target.pixels, 8, -3, canvas.target.stride},
                                   {canvas.target.pixels, 8, 8, 16}, // rows shorter than the width
                                   {canvas.target.pixels, 8, 8, 33}};
    SoftwareRasterizer rasterizer;
    for (const PixelTarget& target : targets) {
        // A background is given too, so the fill as well as the shapes must leave these targets
        // alone.
        rasterizer.Draw(frame.Data(), target, 0x123456);
    }
    EXPECT_EQ(canvas.ChangedOutside(before, 0, 0, 0, 0), 0);
}

TEST(SoftwareRasterizerTest, ABackgroundFillsTheTargetOpaque) {
    Canvas canvas(7, 5, 0x11223344);
    const Canvas before = canvas;
    // The frame has no lists, so the fill is all there is to draw. The temporary Frame lives to
    // the end of this statement, long enough for Draw.
    SoftwareRasterizer().Draw(Frame().Data(), canvas.target, 0xAB123456); // the top byte is not a colour
    EXPECT_EQ(canvas.ChangedOutside(before, 0, 0, 7, 5), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(canvas.At(x, y), 0xFF123456u);
}

TEST(SoftwareRasterizerTest, CallbacksRunInOrderAndResetRenderStateIsSkipped) {
    // Static because a lambda turned into a plain function pointer cannot capture a local. It is
    // cleared first as it outlives one run of the test.
    static std::vector<const ImDrawCmd*> called;
    called.clear();
    Frame frame;
    ImDrawList& list = frame.NewList();
    // ImDrawCallback_ResetRenderState is a marker value, not a function; calling it would crash,
    // so it has to be recognised before any callback is run.
    frame.NewCommand(list, {0, 0, 8, 8}, nullptr).UserCallback = ImDrawCallback_ResetRenderState;
    ImDrawCmd& first = frame.NewCommand(list, {0, 0, 8, 8}, nullptr);
    // Set at once, because the next NewCommand may move the commands and leave first dangling.
    first.UserCallback = [](const ImDrawList*, const ImDrawCmd* cmd) { called.push_back(cmd); };
    frame.NewCommand(list, {0, 0, 8, 8}, nullptr);
    Frame::Quad(list, {0, 0}, {8, 8}, IM_COL32(255, 255, 255, 255));
    Canvas canvas(8, 8);
    SoftwareRasterizer().Draw(frame.Data(), canvas.target);
    ASSERT_EQ(called.size(), 1u);
    // The address is taken anew after all commands are in. It also shows that the callback gets
    // the list's own command and not a copy.
    EXPECT_EQ(called[0], &list.CmdBuffer[1]);
    EXPECT_EQ(canvas.At(4, 4), 0xFFFFFFFFu);
}

// A real ImGui frame: text of the built-in font (some of it clipped), rounded and anti-aliased
// shapes, lines, an image.
class ImGuiFrame {
public:
    // ImGui's calls work on the current context, so only one ImGuiFrame should exist at a time.
    ImGuiFrame() : _context(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        // ImGui has no platform backend here, so the display size and a time step above zero must
        // be set by hand before NewFrame.
        io.DisplaySize = {160, 120};
        io.DeltaTime = 1.0f / 60;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        unsigned char* texels = nullptr;
        int width = 0, height = 0;
        // Builds the font atlas, which must be done before NewFrame. The texels stay in the atlas
        // and _font only points at them.
        io.Fonts->GetTexDataAsAlpha8(&texels, &width, &height);
        _font = {SoftwareTexture::Format::Coverage8, width, height, width, texels};
        // The draw commands will carry the addresses of _font and _picture, so the object must
        // stay where it is; copying is deleted below.
        io.Fonts->SetTexID(&_font);
        _pictureTexels.resize(4 * 3 * 4);
        for (size_t i = 0; i < _pictureTexels.size(); ++i)
            _pictureTexels[i] = static_cast<uint8_t>(i * 37 + 11);
        _picture = {SoftwareTexture::Format::Rgba8, 4, 3, 16, _pictureTexels.data()};

        ImGui::NewFrame();
        // The foreground list needs no window, so the shapes below can be added without opening
        // one.
        ImDrawList& draw = *ImGui::GetForegroundDrawList();
        draw.AddRectFilled({4.5f, 3.25f}, {90.75f, 50.5f}, IM_COL32(40, 120, 200, 255), 9.0f);
        draw.AddRectFilled({30, 20}, {150, 70}, IM_COL32(250, 200, 20, 140), 14.0f);
        draw.AddCircleFilled({120, 90}, 22.3f, IM_COL32(200, 30, 90, 220));
        draw.AddCircle({40, 90}, 18, IM_COL32(255, 255, 255, 255), 0, 2.5f);
        draw.AddLine({5, 115}, {155, 60}, IM_COL32(0, 255, 128, 200), 1.5f);
        draw.AddTriangleFilled({70, 80}, {100, 118}, {60, 110}, IM_COL32(90, 90, 255, 180));
        draw.AddImage(&_picture, {100.3f, 5.6f}, {140.8f, 33.1f});
        draw.AddImageQuad(&_picture, {10, 60}, {40, 55}, {45, 80}, {12, 85});
        draw.PushClipRect({8, 8}, {100, 40});
        draw.AddText({10.5f, 12}, IM_COL32(255, 255, 255, 255), "Orvane Talk 0123 /\\ jqg");
        draw.PopClipRect();
        draw.AddText({20, 100}, IM_COL32(20, 20, 20, 200), "Ready");
        // Ends the frame and fills the draw data; Data() has nothing valid to give before this.
        ImGui::Render();
    }
    ~ImGuiFrame() { ImGui::DestroyContext(_context); }
    ImGuiFrame(const ImGuiFrame&) = delete;
    ImGuiFrame& operator=(const ImGuiFrame&) = delete;

    const ImDrawData& Data() const { return *ImGui::GetDrawData(); }

private:
    ImGuiContext* _context;
    SoftwareTexture _font, _picture;
    std::vector<uint8_t> _pictureTexels;
};

TEST(SoftwareRasterizerTest, ImGuiFrameMatchesTheReferencePipeline) {
    const ImGuiFrame frame;
    Canvas mine(160, 120, 0xFF303030);
    Canvas expected = mine;
    SoftwareRasterizer().Draw(frame.Data(), mine.target);
    Reference::Draw(frame.Data(), expected.target);
    const Difference d = Compare(mine, expected);
    EXPECT_LE(d.worst, 1) << d.where;
    EXPECT_EQ(mine.ChangedOutside(expected, 0, 0, 160, 120), 0);
}

TEST(SoftwareRasterizerTest, RepeatedFrameIsDrawnFromKeptCoverageUnchanged) {
    const ImGuiFrame frame;
    SoftwareRasterizer rasterizer;
    Canvas first(160, 120, 0xFF303030);
    Canvas second = first;
    rasterizer.Draw(frame.Data(), first.target);
    // Some coverage must be kept after the first draw, or the second would prove nothing.
    const size_t kept = rasterizer.coverageCacheBytes();
    EXPECT_GT(kept, 0u);
    rasterizer.Draw(frame.Data(), second.target);
    EXPECT_EQ(rasterizer.coverageCacheBytes(), kept); // every glyph found, none filtered again
    EXPECT_EQ(Compare(first, second).worst, 0);
    EXPECT_EQ(second.ChangedOutside(first, 0, 0, 0, 0), 0);
}

// Coverage texels of a glyph: random, with a stride wider than the row.
struct GlyphTexture {
    std::vector<uint8_t> texels;
    SoftwareTexture texture;

    // The same seed gives the same texels, and different seeds give two glyphs of one size that
    // differ in their pixels.
    GlyphTexture(int width, int height, unsigned seed)
        : texels(static_cast<size_t>(width + 3) * static_cast<size_t>(height)) {
        std::mt19937 random(seed);
        for (auto& t : texels)
            t = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random() & 0xFF);
        // Points into texels, so a copy of this struct would still refer to the first one's
        // pixels.
        texture = {SoftwareTexture::Format::Coverage8, width, height, width + 3, texels.data()};
    }
};

// Glyph quads as ImGui draws text: one colour, uv following x and y.
struct Glyph {
    ImVec2 p0, p1;
    ImVec2 uv0 = {0, 0}, uv1 = {1, 1};
    ImU32 col = IM_COL32(255, 255, 255, 255);
};

void AddGlyphs(Frame& frame, const SoftwareTexture& texture, ImVec4 clip, const std::vector<Glyph>& glyphs) {
    ImDrawList& list = frame.NewList();
    frame.NewCommand(list, clip, &texture);
    for (const Glyph& g : glyphs)
        Frame::Quad(list, g.p0, g.p1, g.col, g.uv0, g.uv1);
}

// Draws `frame` with `rasterizer` and with a new one over the same canvas: the pictures must be
// the same to the bit.
::testing::AssertionResult SameAsNewRasterizer(SoftwareRasterizer& rasterizer, Frame& frame, Canvas& canvas) {
    // The copy is made before either draw, so both blend onto the same pixels. The caller's canvas
    // ends up holding the picture, which lets tests draw case after case onto it.
    Canvas fresh = canvas;
    rasterizer.Draw(frame.Data(), canvas.target);
    SoftwareRasterizer().Draw(frame.Data(), fresh.target);
    const Difference d = Compare(canvas, fresh);
    // A difference of 1 is not allowed here: both sides run the same code and differ only in what
    // they had kept.
    if (d.worst != 0)
        return ::testing::AssertionFailure() << "differs by " << d.worst << " at " << d.where;
    return ::testing::AssertionSuccess();
}

TEST(SoftwareRasterizerTest, KeptGlyphServesTheSameRectangleOnly) {
    // A glyph is drawn, then variants of it by the same rasteriser: each must come out as a new
    // rasteriser draws it (and as the reference does), whether served from the kept coverage of an
    // earlier one (the same rectangle elsewhere, clipped, in another colour) or not.
    const GlyphTexture glyph(11, 9, 7), other(11, 9, 8);
    // 11 × 9 pixels, one texel a pixel, but shifted by 0.25 and 0.5, so pixels are filtered mixes
    // of texels and not plain copies.
    const Glyph base{{5.25f, 4.5f}, {16.25f, 13.5f}};
    // Moves both corners and then grows the far one. Moving by whole pixels keeps the fractions
    // 0.25 and 0.5, on which the use of kept coverage depends.
    const auto moved = [](Glyph g, ImVec2 by, ImVec2 grow = {0, 0}) {
        g.p0 = {g.p0.x + by.x, g.p0.y + by.y};
        g.p1 = {g.p1.x + by.x + grow.x, g.p1.y + by.y + grow.y};
        return g;
    };
    struct Case {
        const char* name;
        Glyph glyph;
        const SoftwareTexture* texture;
        ImVec4 clip;
        bool stored; // its coverage kept anew (not found, not too large to keep)
    };
    const ImVec4 all{0, 0, 320, 40};
    Glyph recoloured = moved(base, {20, 0});
    recoloured.col = IM_COL32(40, 200, 90, 150);
    Glyph otherUv = base;
    otherUv.uv1 = {0.875f, 1};
    // 0.125 more in x changes the fraction from 0.25 to 0.375, so the kept coverage does not fit
    // and new coverage is stored. Clip and colour do not matter: those cases store nothing. The
    // last case stores nothing either, but because its 307.5 pixels of width are too many to keep.
    const Case cases[] = {
        {"elsewhere, whole pixels away", moved(base, {30, 17}), &glyph.texture, all, false},
        {"clipped", base, &glyph.texture, {8.5f, 6, 13, 11}, false},
        {"another colour", recoloured, &glyph.texture, all, false},
        {"another phase in x", moved(base, {40.125f, 0}), &glyph.texture, all, true},
        {"another phase in y", moved(base, {60, 1.0f / 16}), &glyph.texture, all, true},
        {"wider", moved(base, {80, 0}, {0.5f, 0}), &glyph.texture, all, true},
        {"taller", moved(base, {100, 0}, {0, 0.25f}), &glyph.texture, all, true},
        {"other uv", moved(otherUv, {120, 0}), &glyph.texture, all, true},
        {"other texture", moved(base, {140, 0}), &other.texture, all, true},
        {"wider than kept", {{2.5f, 20.5f}, {310, 38}}, &glyph.texture, all, false},
    };
    SoftwareRasterizer rasterizer;
    Canvas canvas(320, 40, 0xFF204060);
    Frame first;
    AddGlyphs(first, glyph.texture, all, {base});
    rasterizer.Draw(first.Data(), canvas.target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        AddGlyphs(frame, *c.texture, c.clip, {c.glyph});
        // Earlier cases stay on the canvas, so the reference starts from what it holds now.
        Canvas expected = canvas;
        Reference::Draw(frame.Data(), expected.target);
        const size_t kept = rasterizer.coverageCacheBytes();
        ASSERT_TRUE(SameAsNewRasterizer(rasterizer, frame, canvas));
        EXPECT_EQ(rasterizer.coverageCacheBytes() != kept, c.stored);
        const Difference d = Compare(canvas, expected);
        EXPECT_LE(d.worst, 1) << d.where;
    }
}

TEST(SoftwareRasterizerTest, ClippedTextKeepsTheValuesOfTheWholeText) {
    // Text pixels are blended several at a time: where a clip starts a row's run must not change
    // any pixel's value.
    const GlyphTexture glyph(37, 9, 11);
    const Glyph text{{2, 3}, {39, 12}, {0, 0}, {1, 1}, IM_COL32(230, 140, 40, 190)};
    Canvas background(48, 16);
    std::mt19937 random(5);
    for (int y = 0; y < background.height; ++y)
        for (int x = 0; x < background.width; ++x)
            background.At(x, y) = 0xFF000000u | (random() & 0xFFFFFF);
    Canvas whole = background;
    Frame all;
    AddGlyphs(all, glyph.texture, {0, 0, 48, 16}, {text});
    SoftwareRasterizer().Draw(all.Data(), whole.target);
    // Clips starting at 3 to 9 cut one to seven pixels off the text, which begins at x = 2, so the
    // run starts at a different place each time.
    for (int left = 3; left <= 9; ++left) {
        SCOPED_TRACE(left);
        Canvas clipped = background;
        Frame frame;
        AddGlyphs(frame, glyph.texture, {static_cast<float>(left), 0, 48, 16}, {text});
        SoftwareRasterizer().Draw(frame.Data(), clipped.target);
        for (int y = 0; y < 16; ++y)
            for (int x = left; x < 48; ++x)
                ASSERT_EQ(clipped.At(x, y), whole.At(x, y)) << x << "," << y;
    }
}

TEST(SoftwareRasterizerTest, GlyphTextureWithNewPixelsIsDrawnWithThem) {
    struct Case {
        const char* name;
        // Runs between two draws of the same frame, with the rasteriser that has already drawn the
        // glyph.
        void (*change)(GlyphTexture& glyph, const GlyphTexture& other, SoftwareRasterizer& rasterizer);
    };
    const Case cases[] = {
        {"rewritten in place, the rasteriser told",
         [](GlyphTexture& glyph, const GlyphTexture& other, SoftwareRasterizer& rasterizer) {
             // Assigning a vector of equal size reuses the buffer, so address, size and stride all
             // stay as they were and the rasteriser has to be told.
             glyph.texels = other.texels; // same size: the same buffer
             rasterizer.ForgetTextures();
         }},
        {"pointed at other pixels", [](GlyphTexture& glyph, const GlyphTexture& other,
                                       SoftwareRasterizer&) { glyph.texture.pixels = other.texels.data(); }},
        {"same pixels, another size",
         [](GlyphTexture& glyph, const GlyphTexture&, SoftwareRasterizer&) {
             // The 14 byte stride stays, so the smaller picture still lies within the same texels.
             glyph.texture.width = 9;
             glyph.texture.height = 7;
         }},
        {"same pixels, another stride",
         [](GlyphTexture& glyph, const GlyphTexture&, SoftwareRasterizer&) { glyph.texture.stride -= 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphTexture glyph(11, 9, 3);
        const GlyphTexture other(11, 9, 4);
        const uint8_t* before = glyph.texels.data();
        Frame frame;
        // The frame holds the address of glyph.texture, so a change made to it later reaches the
        // second draw without a new frame.
        AddGlyphs(frame, glyph.texture, {0, 0, 40, 20}, {{{3.5f, 2.25f}, {17.5f, 14.25f}}});
        SoftwareRasterizer rasterizer;
        Canvas canvas(40, 20);
        rasterizer.Draw(frame.Data(), canvas.target);
        c.change(glyph, other, rasterizer);
        // Makes sure that the buffer itself did not move, or the first case would pass for the
        // wrong reason.
        ASSERT_EQ(glyph.texels.data(), before);
        Canvas again(40, 20);
        EXPECT_TRUE(SameAsNewRasterizer(rasterizer, frame, again));
    }
}

TEST(SoftwareRasterizerTest, KeptCoverageStaysWithinItsBudget) {
    // Frames of many glyphs at phases and sizes never seen before, each frame's alone more than
    // the budget holds: the kept bytes stay within it and every picture is right. Idle frames
    // then drop everything.
    constexpr size_t kBudget = 64 << 10;
    const GlyphTexture glyph(16, 16, 5);
    SoftwareRasterizer rasterizer(kBudget);
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        std::vector<Glyph> glyphs;
        for (int i = 0; i < 80; ++i) {
            // Each frame shifts all glyphs by another 1/32 of a pixel, and each glyph has its own
            // fraction in y, i / 128, so no kept coverage can be used twice.
            const float x = static_cast<float>(i % 10 * 30) + static_cast<float>(f) / 32;
            const float y = static_cast<float>(i / 10 * 24) + static_cast<float>(i) / 128;
            const float size = 18 + static_cast<float>((i + f) % 7);
            glyphs.push_back({{x, y}, {x + size, y + size}});
        }
        Frame frame;
        AddGlyphs(frame, glyph.texture, {0, 0, 300, 192}, glyphs);
        Canvas canvas(300, 192);
        ASSERT_TRUE(SameAsNewRasterizer(rasterizer, frame, canvas));
        ASSERT_LE(rasterizer.coverageCacheBytes(), kBudget);
        // More than half full as well, since a cache that kept nothing would also pass the limit
        // above.
        ASSERT_GT(rasterizer.coverageCacheBytes(), kBudget / 2);
    }
    Frame empty;
    Canvas canvas(8, 8);
    // Frames without any glyph, one more than the two limits together, so that the last kept
    // coverage has gone unused long enough and a sweep has come round.
    for (uint64_t f = 0; f <= GlyphCoverageCache::kMostIdleFrames + GlyphCoverageCache::kSweepFrames; ++f)
        rasterizer.Draw(empty.Data(), canvas.target);
    EXPECT_EQ(rasterizer.coverageCacheBytes(), 0u);
}

// Frames drawn over a background into the same target: a band is drawn again only when what
// reaches into it changed.
struct TrackedFrames {
    static constexpr uint32_t kBackground = 0x203040;
    // The 64 rows fall into eight bands: band 1 is rows 8 to 15, band 5 rows 40 to 47.
    static constexpr int kBandRows = 8;
    // Rasteriser and canvas stay together through a test, since bands that are not drawn again
    // must still hold their pixels from the last frame.
    SoftwareRasterizer rasterizer{GlyphCoverageCache::kDefaultBudget, kBandRows};
    Canvas canvas{48, 64};

    // Draws `frame` and checks that the target shows what a new rasteriser draws of it.
    ::testing::AssertionResult Draw(Frame& frame) {
        Canvas fresh(canvas.width, canvas.height);
        rasterizer.Draw(frame.Data(), canvas.target, kBackground);
        SoftwareRasterizer().Draw(frame.Data(), fresh.target, kBackground);
        const Difference d = Compare(canvas, fresh);
        if (d.worst != 0)
            return ::testing::AssertionFailure() << "differs by " << d.worst << " at " << d.where;
        if (canvas.ChangedOutside(fresh, 0, 0, canvas.width, canvas.height) != 0)
            return ::testing::AssertionFailure() << "wrote outside the target";
        return ::testing::AssertionSuccess();
    }
    // The rows the last Draw wrote, as "y0-y1" ranges.
    std::string Drawn() const {
        // The end row is not included, and bands that touch are expected as one range: bands 1 and
        // 2 read "8-24".
        std::string rows;
        for (const SoftwareRasterizer::RowRange& range : rasterizer.drawnRows())
            rows += (rows.empty() ? "" : " ") + std::to_string(range.y0) + "-" + std::to_string(range.y1);
        return rows;
    }
};

// Two quads on a 48 × 64 target: one across rows 10..20 (bands 1 and 2), one that may move.
void AddTwoQuads(Frame& frame, const SoftwareTexture* texture, ImVec2 movingAt, ImU32 movingColour) {
    ImDrawList& list = frame.NewList();
    frame.NewCommand(list, {0, 0, 48, 64}, texture);
    Frame::Quad(list, {4, 10}, {40, 20}, IM_COL32(200, 30, 30, 255), {0.1f, 0.1f}, {0.9f, 0.9f});
    Frame::Quad(list, movingAt, {movingAt.x + 10, movingAt.y + 5}, movingColour);
}

TEST(SoftwareRasterizerTest, OnlyBandsWhoseShapesChangedAreDrawnAgain) {
    TrackedFrames tracked;
    // A new frame is built for every draw and freed afterwards, so bands have to be matched by
    // what the frames contain.
    const auto frameWith = [](ImVec2 movingAt, ImU32 colour) {
        auto frame = std::make_unique<Frame>();
        AddTwoQuads(*frame, nullptr, movingAt, colour);
        return frame;
    };
    const ImU32 green = IM_COL32(20, 200, 20, 255);
    ASSERT_TRUE(tracked.Draw(*frameWith({5, 40}, green)));
    EXPECT_EQ(tracked.Drawn(), "0-64"); // the first frame: all of it

    // The same frame again writes nothing: a pixel changed behind the rasteriser's back stays.
    tracked.canvas.At(1, 1) = 0xFF00FFFF;
    // Calls the rasteriser directly, because tracked.Draw would compare the picture and fail on
    // the stray pixel.
    tracked.rasterizer.Draw(frameWith({5, 40}, green)->Data(), tracked.canvas.target,
                            TrackedFrames::kBackground);
    EXPECT_EQ(tracked.Drawn(), "");
    EXPECT_EQ(tracked.canvas.At(1, 1), 0xFF00FFFFu);
    // After this nothing on the target counts as drawn, so the next frame covers the stray pixel.
    tracked.rasterizer.Invalidate();
    ASSERT_TRUE(tracked.Draw(*frameWith({5, 40}, green)));
    EXPECT_EQ(tracked.Drawn(), "0-64");

    struct Step {
        const char* name;
        ImVec2 movingAt;
        ImU32 colour;
        const char* drawn;
    };
    // The steps run in order, each measured against the one before. In the third the quad leaves
    // rows 42.5 to 47.5, band 5, for rows 29 to 34, bands 3 and 4, so 24-48 is drawn. The fourth
    // takes it from there to bands 1 and 2, so 8-40 is drawn.
    const Step steps[] = {
        {"recoloured", {5, 40}, IM_COL32(20, 20, 200, 255), "40-48"},
        {"moved down within its band", {5, 42.5f}, IM_COL32(20, 20, 200, 255), "40-48"},
        {"moved across bands: where it was and where it is", {5, 29}, IM_COL32(20, 20, 200, 255), "24-48"},
        {"moved over the other quad", {20, 12}, IM_COL32(20, 20, 200, 255), "8-40"},
        {"hidden (transparent): its bands still drawn", {20, 12}, IM_COL32(20, 20, 200, 0), "8-24"},
        {"unchanged", {20, 12}, IM_COL32(20, 20, 200, 0), ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(tracked.Draw(*frameWith(step.movingAt, step.colour)));
        EXPECT_EQ(tracked.Drawn(), step.drawn);
    }
}

TEST(SoftwareRasterizerTest, WhatShapesCannotShowMakesTheWholeFrameDrawn) {
    struct Case {
        const char* name;
        // Changes what the next frame is drawn with; false when it draws without a background.
        bool (*change)(TrackedFrames& tracked, Textures& textures, Frame& frame);
        const char* drawn;
        const char* drawnAfter = ""; // of the same frame drawn again next
    };
    const Case cases[] = {
        {"nothing", [](TrackedFrames&, Textures&, Frame&) { return true; }, ""},
        {"the texture's pixels, with a new revision",
         [](TrackedFrames&, Textures& textures, Frame&) {
             // Only one byte changes and the address stays, so the raised revision is what tells
             // the rasteriser.
             textures.colourTexels[0] ^= 0xFF;
             ++textures.colour.revision;
             return true;
         },
         "8-24 40-48"}, // both quads sample it
        {"the texture's pixels pointer",
         [](TrackedFrames&, Textures& textures, Frame&) {
             // The new vector brings its own buffer and the old one is freed, so the texture has
             // to be pointed at the new pixels before it is drawn.
             textures.colourTexels = std::vector<uint8_t>(textures.colourTexels.size(), 77);
             textures.colour.pixels = textures.colourTexels.data();
             return true;
         },
         "8-24 40-48"},
        {"invalidated (the window was exposed)",
         [](TrackedFrames& tracked, Textures&, Frame&) {
             tracked.rasterizer.Invalidate();
             return true;
         },
         "0-64"},
        {"textures forgotten (the atlas was rebuilt)",
         [](TrackedFrames& tracked, Textures&, Frame&) {
             tracked.rasterizer.ForgetTextures();
             return true;
         },
         "0-64"},
        {"a callback in the frame",
         [](TrackedFrames&, Textures&, Frame& frame) {
             // Added to the frame's last list, after both quads. What a callback paints cannot be
             // known from the shapes, so the frame is drawn in full, and so is the next one,
             // although it has no callback.
             frame.NewCommand(*frame.lists.back(), {0, 0, 48, 64}, nullptr).UserCallback =
                 [](const ImDrawList*, const ImDrawCmd*) {};
             return true;
         },
         "0-64", "0-64"},
        {"no background (drawn over what is there)", [](TrackedFrames&, Textures&, Frame&) { return false; },
         "0-64", "0-64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        Textures textures(random);
        TrackedFrames tracked;
        Frame first;
        AddTwoQuads(first, &textures.colour, {5, 40}, IM_COL32(20, 200, 20, 255));
        ASSERT_TRUE(tracked.Draw(first));
        Frame next;
        AddTwoQuads(next, &textures.colour, {5, 40}, IM_COL32(20, 200, 20, 255));
        if (c.change(tracked, textures, next)) {
            EXPECT_TRUE(tracked.Draw(next));
        } else {
            // Without a background the picture depends on what was there before, so it is not
            // compared with a new rasteriser's but only drawn.
            tracked.rasterizer.Draw(next.Data(), tracked.canvas.target);
        }
        EXPECT_EQ(tracked.Drawn(), c.drawn);
        Frame same;
        // The same shapes as in the first frame, without what the change added. After most cases
        // nothing is left to draw; after a callback or a missing background the whole target is
        // drawn once more.
        AddTwoQuads(same, &textures.colour, {5, 40}, IM_COL32(20, 200, 20, 255));
        ASSERT_TRUE(tracked.Draw(same));
        EXPECT_EQ(tracked.Drawn(), c.drawnAfter);
    }
}

TEST(SoftwareRasterizerTest, ChangedRandomFramesAreDrawnAsAFreshRasteriserDrawsThem) {
    // Each frame keeps most of the last one's shapes and changes a few: what the tracked
    // rasteriser leaves and redraws must make the same picture as drawing it all anew.
    std::mt19937 random(99);
    const Textures textures(random);
    TrackedFrames tracked;
    for (int round = 0; round < 60; ++round) {
        // Seeded alike, so FillRandomFrame gives identical lists; what varies comes from the other
        // generator.
        std::mt19937 base(1234); // the same shapes every round
        Frame frame;
        FillRandomFrame(frame, base, textures, {48, 64});
        ImDrawList& list = frame.NewList();
        frame.NewCommand(list, {0, 0, 48, 64}, random() % 2 ? nullptr : &textures.colour);
        // 0 to 2 quads, so some rounds take shapes away and put nothing in their place.
        for (int k = static_cast<int>(random() % 3); k > 0; --k) {
            const float x = static_cast<float>(random() % 40), y = static_cast<float>(random() % 60);
            Frame::Quad(
                list, {x, y},
                {x + 1 + static_cast<float>(random() % 12), y + 0.5f + static_cast<float>(random() % 6)},
                (static_cast<uint32_t>(random()) & 0xFFFFFF) | 0xC0000000, {0, 0}, {1, 1});
        }
        ASSERT_TRUE(tracked.Draw(frame)) << "round " << round;
    }
}

} // namespace
} // namespace orvane
