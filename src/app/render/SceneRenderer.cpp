/*
 * Paints one frame of the scene through ImGui: canvas items and the open dropdown into the
 * background list, modal windows as ImGui windows, the toast into the foreground list. Draw fits
 * the canvas, rebuilds the display list and updates the pointer router before it paints, since
 * painting reads all three. Text goes through one cache, so it is parsed and laid out again only
 * when an input changes. Object space has y up and the window y down; the toWindow transforms
 * carry the flip. Draw must run inside an ImGui frame, and Moving and NextChange answer from the
 * state it left.
 */
#include "app/render/SceneRenderer.h"

#include "app/render/CanvasScaler.h"
#include "app/render/FontSet.h"
#include "app/render/IconCodepoints.h"
#include "app/render/Theme.h"
#include "platform/device/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialDropdown.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <imgui.h>
#include <numbers>

namespace orvane {

namespace {

// Rounds as the backdrop's clear colour does (DisplayList::FindBackdrop), so that a clear matches
// the fill it replaces.
ImU32 ToImColor(Color color, float alpha) {
    const auto channel = [](float value) {
        // Rounding matters at the halves: 0.5 becomes 127.5 and then 128, where a plain cast would
        // give 127.
        return static_cast<ImU32>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
    };
    return IM_COL32(channel(color.r), channel(color.g), channel(color.b), channel(color.a * alpha));
}

ImVec2 ToIm(Vector2 v) {
    return {v.x, v.y};
}

// Keys of the text cache: components by id, the renderer's own strings by content.
uint64_t KeyOf(const Component& component) {
    const ObjectId id = component.instanceId();
    // With the generation in the upper half, a new component that reuses an old index gets a
    // different key.
    return (static_cast<uint64_t>(id.generation) << 32) | id.index;
}
uint64_t KeyOf(std::string_view text, float size) {
    uint64_t hash = 1469598103934665603ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // The size counts in sixteenths, so 24.5 adds 392 and one text in two sizes gets two entries.
    // The top bit keeps these keys apart from component keys with a generation below 2^31.
    return (hash ^ static_cast<uint64_t>(size * 16)) | (1ull << 63);
}

// A filled rectangle of an object's own space, with rounded corners when `radius` > 0; drawn as
// a polygon so that it follows any turn.
void FillRect(ImDrawList& draw, const Affine2D& toWindow, Rect rect, float radius, ImU32 color) {
    // Half the shorter side is the limit, or the corner arcs would overlap: a radius of 20 on an
    // 80 × 30 rectangle becomes 15, which gives a pill.
    radius = std::min({radius, rect.width / 2, rect.height / 2});
    if (!(radius > 0.5f)) {
        draw.AddQuadFilled(ToIm(toWindow.Apply({rect.xMin(), rect.yMax()})),
                           ToIm(toWindow.Apply({rect.xMax(), rect.yMax()})),
                           ToIm(toWindow.Apply({rect.xMax(), rect.yMin()})),
                           ToIm(toWindow.Apply({rect.xMin(), rect.yMin()})), color);
        return;
    }
    constexpr int kSegments = 6;
    // Seven points a corner, both ends of the quarter turn included; the straight sides come from
    // joining the last point of one corner to the first of the next.
    std::array<ImVec2, 4 * (kSegments + 1)> points;
    // In the order of the angles below: corner 0 covers 0 to 90 degrees and is the one at xMax,
    // yMax. Another order would make the outline cross itself.
    const Vector2 centres[] = {{rect.xMax() - radius, rect.yMax() - radius},
                               {rect.xMin() + radius, rect.yMax() - radius},
                               {rect.xMin() + radius, rect.yMin() + radius},
                               {rect.xMax() - radius, rect.yMin() + radius}};
    size_t n = 0;
    for (int corner = 0; corner < 4; ++corner) {
        for (int s = 0; s <= kSegments; ++s) {
            // Quarter turns plus a fraction: corner 1 with s = 3 is 1.5 quarters, or 135 degrees.
            const double angle = (corner + static_cast<double>(s) / kSegments) * std::numbers::pi / 2;
            const Vector2 local = centres[corner] + Vector2{static_cast<float>(std::cos(angle)) * radius,
                                                            static_cast<float>(std::sin(angle)) * radius};
            points[n++] = ToIm(toWindow.Apply(local));
        }
    }
    draw.AddConvexPolyFilled(points.data(), static_cast<int>(n), color);
}

void OutlineRect(ImDrawList& draw, const Affine2D& toWindow, Rect rect, ImU32 color, float thicknessPixels) {
    const ImVec2 corners[] = {
        ToIm(toWindow.Apply({rect.xMin(), rect.yMax()})), ToIm(toWindow.Apply({rect.xMax(), rect.yMax()})),
        ToIm(toWindow.Apply({rect.xMax(), rect.yMin()})), ToIm(toWindow.Apply({rect.xMin(), rect.yMin()}))};
    // The thickness does not pass through toWindow, so callers scale it themselves.
    draw.AddPolyline(corners, 4, color, ImDrawFlags_Closed, thicknessPixels);
}

// Identity of a toast notice on screen: its address and the queue's length beside it.
float ToastOpacity(double shownFor, float duration) {
    const auto t = static_cast<float>(shownFor);
    // The lower of the two ramps wins, so a notice too short for both fades never reaches full
    // opacity. With a fade-in of 0.2 s, 0.1 s after the start gives 0.5. A fade time of zero skips
    // its division, and past the duration the negative ramp is clamped to 0.
    float opacity = 1;
    if (theme::kToastFadeIn > 0)
        opacity = std::min(opacity, t / theme::kToastFadeIn);
    if (theme::kToastFadeOut > 0)
        opacity = std::min(opacity, (duration - t) / theme::kToastFadeOut);
    return std::clamp(opacity, 0.0f, 1.0f);
}

} // namespace

// The list is still empty: the clear colour starts as the theme's background.
SceneRenderer::SceneRenderer(Scene& scene, FontSet& fonts)
    : _scene(scene), _fonts(fonts), _pointer(scene), _clearColor(_list.FindBackdrop({}).clearColor) {}

void SceneRenderer::SetCanvas(GameObject& canvas) {
    _canvas = canvas;
}

bool SceneRenderer::Moving() const {
    if (_pointer.active())
        return true;
    // _toastSince means something only once DrawToast has taken up the notice, hence the test of
    // _toastShown.
    if (const Toast* toast = _toast.get(); toast && toast->Current() && _toastShown) {
        const double shownFor = DurationToSeconds(_scene.now() - _toastSince);
        const float duration = toast->Current()->duration;
        // Between the fades the notice looks the same in each frame, so it asks for none;
        // NextChange tells when the fade-out is due.
        if (shownFor < theme::kToastFadeIn || shownFor >= duration - theme::kToastFadeOut)
            return true;
    }
    for (const DisplayItem& item : _list.items())
        if (item.scroll && (item.scroll->dragging() || item.scroll->velocity != Vector2{}))
            return true;
    return false;
}

std::optional<Duration> SceneRenderer::NextChange() const {
    const Toast* toast = _toast.get();
    const Toast::Notice* notice = toast ? toast->Current() : nullptr;
    if (!notice || !_toastShown)
        return std::nullopt;
    // A notice of 3 s with a fade-out of 0.5 s gives 2.5 s after its start, and from then on 3 s.
    // The max keeps a notice shorter than its fade-out from naming a time before it began.
    const Duration fadeOut =
        _toastSince + DurationFromSeconds(std::max(0.0f, notice->duration - theme::kToastFadeOut));
    return _scene.now() < fadeOut ? fadeOut : _toastSince + DurationFromSeconds(notice->duration);
}

void SceneRenderer::Draw(Vector2 windowSize) {
    ++_frame;
    const CanvasScaler fit(windowSize);
    _scale = fit.scale();
    const ClipRect window{0, 0, windowSize.x, windowSize.y};
    if (!_modal)
        _modal = ModalWindow::Of(_scene);
    if (!_toast)
        _toast = Toast::Of(_scene);
    _modal->screenSize = windowSize;

    GameObject* canvas = _canvas.get();
    // The canvas gets its size before Build, which takes the items' rectangles and transforms from
    // the tree as it stands.
    if (canvas && fit.valid()) {
        if (auto* rectTransform = canvas->GetComponent<RectTransform>())
            fit.FitCanvas(*rectTransform);
        _list.Build(*canvas, fit.CanvasToWindow(), window);
    } else {
        // An old list would still point at objects of a canvas that may be gone.
        _list = {};
    }
    // The router needs this frame's scale and window before DrawDropdownList asks it for the
    // layout. Blocking also comes before the items, so a press cancelled by a modal window loses
    // its pressed look in the same frame.
    _pointer.SetMetrics(fit.scale(), window);
    _pointer.SetBlocked(_modal->BlocksInput());

    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    _currentClip = window;
    // One clip rectangle stays pushed for the whole canvas. SetClip swaps it instead of nesting,
    // so the single pop after the dropdown balances the stack.
    draw.PushClipRect(ToIm({window.left, window.top}), ToIm({window.right, window.bottom}));
    const std::vector<DisplayItem>& items = _list.items();
    // Items before firstDrawn are not painted because the clear colour stands for them; the caller
    // has to clear with _clearColor or they are missing from the picture.
    const Backdrop backdrop = _list.FindBackdrop(window);
    _clearColor = backdrop.clearColor;
    for (size_t i = backdrop.firstDrawn; i < items.size(); ++i)
        DrawItem(draw, items[i]);
    // The open list may reach beyond its field, so it must not inherit the clip of the last item.
    SetClip(draw, window);
    DrawDropdownList(draw);
    draw.PopClipRect();

    DrawModalWindows(windowSize);
    DrawToast(*ImGui::GetForegroundDrawList(), windowSize);

    // The number of windows goes into the top byte, so opening a modal window over an unchanged
    // canvas still changes the fingerprint: one window flips bit 56.
    _fingerprint = _list.fingerprint() ^ (static_cast<uint64_t>(_modal->Windows().size()) << 56);
    if (_frame % 120 == 0)
        SweepTextCache();
}

void SceneRenderer::SetClip(ImDrawList& draw, const ClipRect& clip) {
    if (clip == _currentClip)
        return;
    // Popped before the push to keep the stack at the same depth. _currentClip must follow each
    // change, or later items would be drawn with a clip they do not have.
    draw.PopClipRect();
    draw.PushClipRect(ToIm({clip.left, clip.top}), ToIm({clip.right, clip.bottom}));
    _currentClip = clip;
}

void SceneRenderer::DrawItem(ImDrawList& draw, const DisplayItem& item) {
    // Skips what cannot be seen: no alpha, an empty clip, or bounds outside the clip. The negated
    // comparison also skips an alpha that is not a number.
    if (!(item.alpha > 0) || item.clip.empty() ||
        !item.clip.Overlaps(ClipRect::Bounds(item.toWindow, item.rect)))
        return;
    SetClip(draw, item.clip);
    const bool control = item.button || item.toggle || item.dropdown || item.hold;
    // A control that cannot be used fades its image, outline and dropdown field. The pressed tint
    // and the item's own text below keep the plain alpha.
    const float alpha = item.alpha * (item.ControlInteractable() ? 1 : theme::kDisabledAlpha);
    if (item.image && item.image->enabled())
        DrawImage(draw, item, alpha);
    // Painted after the image and before the text, so that the tint lies over the control's face
    // but not over its label.
    if (control && item.object == _pointer.pressedObject())
        FillRect(draw, item.toWindow, item.rect, theme::kControlCornerRadius,
                 ToImColor(theme::kPressed, item.alpha));
    if (item.hold && item.hold->held())
        FillRect(draw, item.toWindow, item.rect, theme::kControlCornerRadius,
                 ToImColor(theme::kPressed, item.alpha));
    // The outline grows with the canvas but stays at least 2 pixels wide: a scale of 0.3 would
    // give 1.2.
    if (item.toggle && item.toggle->isOn())
        OutlineRect(draw, item.toWindow, item.rect, ToImColor(theme::kAccent, alpha),
                    std::max(2.0f, 4 * _scale));
    if (item.dropdown)
        DrawDropdownField(draw, item, alpha);
    if (item.text && item.text->enabled())
        DrawText(draw, item, item.alpha);
}

void SceneRenderer::DrawImage(ImDrawList& draw, const DisplayItem& item, float alpha) {
    const Image& image = *item.image;
    const Sprite& sprite = image.sprite;
    const ImU32 color = ToImColor(image.color, alpha);
    // An image without a sprite is a plain fill, rounded only where the object is a control.
    if (sprite.empty()) {
        const bool control = item.button || item.toggle || item.dropdown || item.hold;
        FillRect(draw, item.toWindow, item.rect, control ? theme::kControlCornerRadius : 0, color);
        return;
    }
    if (const TextureHandle* handle = sprite.texture()) {
        // Looked up on each draw. With no provider, or no texture for the handle yet, nothing is
        // painted, not even the image's colour.
        const std::optional<RenderTexture> texture = _textures ? _textures(*handle) : std::nullopt;
        if (!texture || !texture->id)
            return;
        Rect area = item.rect;
        if (image.preserveAspect && texture->size.x > 0 && texture->size.y > 0) {
            // The smaller ratio makes the whole picture fit: 1920 × 1080 in a 960 × 960 area takes
            // 0.5, not 0.89, and gives 960 × 540 with 210 left free above and below.
            const float fit = std::min(area.width / texture->size.x, area.height / texture->size.y);
            const Vector2 size = texture->size * fit;
            area = {area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2, size.x, size.y};
        }
        const Affine2D& m = item.toWindow;
        // The corner at xMin, yMax is the top left in the window and takes uv 0, 0, so the first
        // row of the texture is at the top.
        draw.AddImageQuad(texture->id, ToIm(m.Apply({area.xMin(), area.yMax()})),
                          ToIm(m.Apply({area.xMax(), area.yMax()})),
                          ToIm(m.Apply({area.xMax(), area.yMin()})),
                          ToIm(m.Apply({area.xMin(), area.yMin()})), {0, 0}, {1, 0}, {1, 1}, {0, 1}, color);
        return;
    }
    char32_t codePoint = 0;
    if (const char32_t* given = sprite.codePoint()) {
        codePoint = *given;
    } else if (const std::string* name = sprite.glyphName()) {
        if (const auto found = IconCodepoints::Find(*name)) {
            codePoint = *found;
        } else {
            // insert reports true only for a name not seen before, so a missing icon is logged
            // once and not in each frame.
            if (_unknownIcons.insert(*name).second)
                log::Warning("no icon named '{}' (on '{}')", *name, item.object->Path());
            return;
        }
    }
    DrawGlyph(draw, item.toWindow, item.rect, codePoint, color);
}

void SceneRenderer::DrawGlyph(ImDrawList& draw, const Affine2D& toWindow, Rect box, char32_t codePoint,
                              uint32_t color) {
    const float em = std::min(box.width, box.height);
    // A larger code point would be cut by a 16-bit ImWchar and show another glyph: 0x1F600 would
    // turn into 0xF600.
    if (!(em > 0) || codePoint > 0xFFFF)
        return;
    const FontSet::Face face = _fonts.IconFace(em);
    // Without the fallback, an icon that the font lacks leaves the box empty instead of showing a
    // substitute character.
    const ImFontGlyph* glyph = face.font->FindGlyphNoFallback(static_cast<ImWchar>(codePoint));
    if (!glyph)
        return;
    const float k = face.unitsPerPixel;
    // The icon's em square, centred in the box; glyph corners are relative to its top-left.
    const Vector2 topLeft{box.x + (box.width - em) / 2, box.y + (box.height + em) / 2};
    // Glyph corners are in atlas pixels with y down, so k turns them into object units and y is
    // subtracted.
    const auto at = [&](float gx, float gy) {
        return ToIm(toWindow.Apply({topLeft.x + gx * k, topLeft.y - gy * k}));
    };
    // The texture is set before space is reserved, because the reserved vertices belong to the
    // draw command current at that moment.
    draw.PushTextureID(face.font->ContainerAtlas->TexID);
    // PrimQuadUV writes one quad, 4 vertices and 6 indices, and reserves nothing itself; the two
    // counts must match.
    draw.PrimReserve(6, 4);
    draw.PrimQuadUV(at(glyph->X0, glyph->Y0), at(glyph->X1, glyph->Y0), at(glyph->X1, glyph->Y1),
                    at(glyph->X0, glyph->Y1), {glyph->U0, glyph->V0}, {glyph->U1, glyph->V0},
                    {glyph->U1, glyph->V1}, {glyph->U0, glyph->V1}, color);
    draw.PopTextureID();
}

// Gives the cache entry of the key, laid out again when the text, style, box, alignment or fonts
// differ from those it was built with. Since the source itself is compared, two texts that share a
// key cost extra layouts but never show each other's words.
const SceneRenderer::CachedText& SceneRenderer::LaidOut(uint64_t key, std::string_view source,
                                                        const TextStyle& base, bool rich,
                                                        TextAnchor alignment, Vector2 box) {
    CachedText& entry = _texts[key];
    // Stamped before the early return; otherwise text that never changes would look unused and be
    // swept while on screen.
    entry.lastFrame = _frame;
    if (entry.fontGeneration == _fonts.generation() && entry.source == source && entry.base == base &&
        entry.rich == rich && entry.alignment == alignment && entry.box == box)
        return entry;
    entry.source.assign(source);
    entry.base = base;
    entry.rich = rich;
    entry.alignment = alignment;
    entry.box = box;
    // Pieces are placed with the font's measurements, so a new font generation makes each older
    // layout stale.
    entry.fontGeneration = _fonts.generation();
    if (rich) {
        entry.runs = RichText::Parse(entry.source, base);
    } else {
        entry.runs.resize(1);
        entry.runs[0] = {entry.source, base};
    }
    entry.layout.Build(entry.runs, box, alignment, _fonts);
    return entry;
}

void SceneRenderer::DrawText(ImDrawList& draw, const DisplayItem& item, float alpha) {
    const Text& text = *item.text;
    if (text.text.empty())
        return;
    const TextStyle base{.color = text.color, .size = text.fontSize};
    // The item's size is part of the comparison, so resizing the box wraps the text again while
    // moving it does not.
    const CachedText& laid =
        LaidOut(KeyOf(text), text.text, base, text.supportRichText, text.alignment, item.rect.size());
    DrawRuns(draw, item.toWindow, {item.rect.xMin(), item.rect.yMax()}, laid, alpha);
}

void SceneRenderer::DrawRuns(ImDrawList& draw, const Affine2D& toWindow, Vector2 topLeft,
                             const CachedText& laid, float alpha) {
    const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
    // Set once for all pieces, which works because every text face takes its glyphs from this one
    // atlas.
    draw.PushTextureID(atlas);
    for (const TextPiece& piece : laid.layout.pieces()) {
        const TextRun& run = laid.runs[piece.run];
        const FontSet::Face face = _fonts.TextFace(run.style);
        const float k = face.unitsPerPixel;
        const ImU32 color = ToImColor(run.style.color, alpha);
        // The piece's origin in the window, and its axes per atlas pixel; upright text snaps to
        // whole pixels so that it stays sharp.
        Vector2 origin = toWindow.Apply({topLeft.x + piece.at.x, topLeft.y - piece.at.y});
        // Only the start of a piece is rounded. The glyphs in it keep their fractional advances,
        // so spacing does not drift from the measured layout. Turned text is left alone, as
        // rounding would make it jitter.
        if (toWindow.AxisAligned())
            origin = {std::round(origin.x), std::round(origin.y)};
        // Window steps for one atlas pixel to the right and one down. With k = 0.5 and an upright
        // canvas at scale 2, ex is (1, 0) and ey is (0, 1).
        const Vector2 ex = toWindow.ApplyVector({k, 0});
        const Vector2 ey = toWindow.ApplyVector({0, -k});
        const std::string_view bytes =
            std::string_view(run.text).substr(piece.begin, piece.end - piece.begin);
        float pen = 0;
        for (size_t at = 0; at < bytes.size();) {
            // NextCodePoint moves `at` past the bytes it reads, which is what ends this loop; the
            // continue below relies on it too.
            const char32_t codePoint = TextLayout::NextCodePoint(bytes, at);
            // Code points above 0xFFFF are shown as U+FFFD, the replacement character.
            const auto wide =
                codePoint <= 0xFFFF ? static_cast<ImWchar>(codePoint) : static_cast<ImWchar>(0xFFFD);
            const ImFontGlyph* glyph = face.font->FindGlyph(wide);
            if (!glyph)
                continue;
            // Spaces and other invisible glyphs take no vertices but still move the pen.
            if (glyph->Visible) {
                const auto corner = [&](float gx, float gy) {
                    return ToIm(origin + ex * (pen + gx) + ey * gy);
                };
                draw.PrimReserve(6, 4);
                draw.PrimQuadUV(corner(glyph->X0, glyph->Y0), corner(glyph->X1, glyph->Y0),
                                corner(glyph->X1, glyph->Y1), corner(glyph->X0, glyph->Y1),
                                {glyph->U0, glyph->V0}, {glyph->U1, glyph->V0}, {glyph->U1, glyph->V1},
                                {glyph->U0, glyph->V1}, color);
            }
            pen += glyph->AdvanceX;
        }
    }
    draw.PopTextureID();
}

void SceneRenderer::DrawDropdownField(ImDrawList& draw, const DisplayItem& item, float alpha) {
    const MaterialDropdown& dropdown = *item.dropdown;
    const Rect& r = item.rect;
    const float iconSize = std::min(r.height, 96.0f);
    const float padding = 24;
    // The result of Find is used without a test, so this name has to stay in the icon table.
    DrawGlyph(draw, item.toWindow, {r.xMax() - iconSize - padding / 2, r.y, iconSize, r.height},
              *IconCodepoints::Find("arrow_drop_down"), ToImColor(theme::kText, alpha));
    const int value = dropdown.value();
    // A value outside the options, such as -1 or one left over from a longer list, shows the arrow
    // alone.
    if (value < 0 || static_cast<size_t>(value) >= dropdown.options.size())
        return;
    const std::string& label = dropdown.options[static_cast<size_t>(value)].text;
    // What the arrow and a padding on each side leave: a field of 600 × 120 has a 96 wide icon and
    // 600 - 96 - 48 = 456 for the label.
    const Vector2 box{r.width - iconSize - padding * 2, r.height};
    const TextStyle style{.color = theme::kText, .size = theme::kDropdownTextSize};
    // The dropdown's own key is mixed in so that two fields with the same label but different
    // widths do not share an entry and lay it out again in turn.
    const CachedText& laid =
        LaidOut(KeyOf(label, style.size) ^ KeyOf(dropdown), label, style, false, TextAnchor::MiddleLeft, box);
    DrawRuns(draw, item.toWindow, {r.xMin() + padding, r.yMax()}, laid, alpha);
}

void SceneRenderer::DrawDropdownList(ImDrawList& draw) {
    const int open = _list.expandedDropdown();
    if (open < 0)
        return;
    const MaterialDropdown& dropdown = *_list.items()[static_cast<size_t>(open)].dropdown;
    // The router also hits rows with this layout, so a tap lands on the row that is seen.
    const DropdownLayout layout = _pointer.OpenDropdownLayout(_list);
    if (layout.rows == 0)
        return;
    const float ppu = _scale;
    // Drawn in window pixels: an upright frame with y down and canvas units scaled to pixels.
    const Affine2D toWindow{ppu, 0, 0, -ppu, 0, 0};
    const ClipRect& list = layout.list;
    draw.AddRectFilled({list.left + 4, list.top + 6}, {list.right + 4, list.bottom + 6},
                       ToImColor({0, 0, 0, 0.35f}, 1), 8);
    draw.AddRectFilled({list.left, list.top}, {list.right, list.bottom}, ToImColor(theme::kSurface, 1), 8);
    for (int row = 0; row < layout.rows; ++row) {
        const ClipRect cell = layout.Row(row);
        if (row == dropdown.value())
            draw.AddRectFilled({cell.left, cell.top}, {cell.right, cell.bottom},
                               ToImColor(theme::kAccent, 0.25f));
        const std::string& label = dropdown.options[static_cast<size_t>(row)].text;
        const TextStyle style{.color = theme::kText, .size = theme::kDropdownTextSize};
        const float padding = 24;
        // Cells are in pixels, but text is laid out in canvas units, hence the division by the
        // scale.
        const Vector2 box{(cell.right - cell.left) / ppu - padding * 2, (cell.bottom - cell.top) / ppu};
        // The row number separates options with equal labels. Starting at 1, it also keeps row 0
        // from sharing the key of the bare label.
        const CachedText& laid = LaidOut(KeyOf(label, style.size) ^ static_cast<uint64_t>(row + 1), label,
                                         style, false, TextAnchor::MiddleLeft, box);
        // y is negated because the frame flips it back: a cell top of 200 pixels at scale 2
        // becomes -100 units and lands on 200 again.
        DrawRuns(draw, toWindow, {cell.left / ppu + padding, -cell.top / ppu}, laid, 1);
    }
}

void SceneRenderer::DrawModalWindows(Vector2 windowSize) {
    ModalWindow& modal = *_modal;
    if (modal.Windows().empty())
        return;
    // In the background list the scrim covers the canvas and an open dropdown, both painted
    // earlier, but stays under the ImGui windows.
    if (modal.BlocksInput())
        ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, ToIm(windowSize), ToImColor(theme::kScrim, 1));
    const float buttonHeight = 48 * CanvasScaler::kUnitsPerDp * _scale;
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    for (const ModalWindow::WindowRecord& record : modal.Windows()) {
        ImGui::PushID(record.id);
        ImGui::SetNextWindowPos({record.rect.x, record.rect.y});
        ImGui::SetNextWindowSize({record.rect.width, record.rect.height});
        // Asked for in each frame, so the windows stay above other ImGui windows and the last
        // record ends up in front.
        ImGui::SetNextWindowFocus();
        if (ImGui::Begin(record.title.empty() ? "##window" : record.title.c_str(), nullptr, kFlags)) {
            size_t button = 0;
            for (const ModalWindow::Control& control : record.controls) {
                if (control.kind == ModalWindow::ControlKind::Label) {
                    // Passed as an argument and not as the format, so a percent sign in the text
                    // is shown as it is.
                    ImGui::TextWrapped("%s", control.text.c_str());
                    continue;
                }
                // Counts buttons only, as Click is given this index: a label followed by two
                // buttons gives 0 and 1. As an ID it also tells apart buttons with the same
                // caption.
                ImGui::PushID(static_cast<int>(button));
                if (ImGui::Button(control.text.c_str(), {-1, buttonHeight}))
                    modal.Click(record.id, button);
                ImGui::PopID();
                ++button;
            }
        }
        // ImGui wants End after each Begin, even one that returned false, so it stands outside the
        // if.
        ImGui::End();
        ImGui::PopID();
    }
}

void SceneRenderer::DrawToast(ImDrawList& draw, Vector2 windowSize) {
    const Toast* toast = _toast.get();
    const Toast::Notice* notice = toast ? toast->Current() : nullptr;
    // The scale is tested because the sizes below are divided by it. Forgetting the notice means
    // that one which comes back after being hidden is timed anew and fades in again.
    if (!notice || !(_scale > 0) || (_toastHidden && _toastHidden())) {
        _toastShown = nullptr;
        return;
    }
    // A following notice may sit at the same address, so the queue length is compared too. A
    // shorter queue, say 2 to 1, means the next notice has begun; a longer one only means that
    // more are waiting, and the time runs on.
    if (notice != _toastShown || toast->queuedCount() != _toastQueued) {
        // A new notice is at the front: it began this frame (the toast service starts the next
        // one the moment the previous one ends).
        if (notice != _toastShown || toast->queuedCount() < _toastQueued)
            _toastSince = _scene.now();
        _toastShown = notice;
        _toastQueued = toast->queuedCount();
    }
    const float opacity = ToastOpacity(DurationToSeconds(_scene.now() - _toastSince), notice->duration);
    if (!(opacity > 0))
        return;
    const float ppu = _scale;
    const float maxWidth = windowSize.x / ppu * 0.86f;
    const Vector2 padding{48, 30};
    const TextStyle style{.color = theme::kText, .size = theme::kToastTextSize};
    // A height of 0 with an upper anchor leaves the height to the text; the pill is then sized
    // from what the layout measured.
    const CachedText& laid = LaidOut(KeyOf(notice->text, style.size), notice->text, style, true,
                                     TextAnchor::UpperCenter, {maxWidth - padding.x * 2, 0});
    const Vector2 textSize = laid.layout.size();
    const Vector2 box{textSize.x + padding.x * 2, textSize.y + padding.y * 2};
    const Vector2 topLeft{(windowSize.x / ppu - box.x) / 2,
                          windowSize.y / ppu - theme::kToastBottomGap - box.y};
    const Affine2D toWindow{ppu, 0, 0, -ppu, 0, 0};
    // A Rect starts at its lower edge, which in this flipped frame is minus the top and the height
    // together. A radius of half the height rounds the ends fully.
    FillRect(draw, toWindow, {topLeft.x, -(topLeft.y + box.y), box.x, box.y}, box.y / 2,
             ToImColor(theme::kToast, opacity));
    // The layout was centred in a box of the text's own width's container: shift it to the pill.
    const float shift = (maxWidth - padding.x * 2 - textSize.x) / 2;
    DrawRuns(draw, toWindow, {topLeft.x + padding.x - shift, -(topLeft.y + padding.y)}, laid, opacity);
}

void SceneRenderer::SweepTextCache() {
    // Run every 120 frames, this drops entries idle for more than 120: at frame 240 one last used
    // at 119 goes and one used at 120 stays. Adding to lastFrame avoids an unsigned subtraction
    // that could wrap.
    std::erase_if(_texts, [this](const auto& entry) { return entry.second.lastFrame + 120 < _frame; });
}

} // namespace orvane
