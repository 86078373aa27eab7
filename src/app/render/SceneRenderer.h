#pragma once

#include "app/render/DisplayList.h"
#include "app/render/PointerRouter.h"
#include "app/render/TextLayout.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Sprite.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct ImDrawList;

namespace orvane {

class FontSet;
class GameObject;
class ModalWindow;
class Scene;
class Text;
class Toast;

// A picture the renderer can draw for a Sprite's texture handle (a video frame, say): an ImGui
// texture id and its size in pixels.
struct RenderTexture {
    void* id = nullptr;
    Vector2 size;
};
using TextureLookup = std::function<std::optional<RenderTexture>(TextureHandle)>;

// Draws the scene under the canvas object with ImGui draw lists, every frame it is asked to:
//
// - the canvas is sized to the window (CanvasScaler), then every active object with a
//   RectTransform is drawn in tree order with its world transform (anchors, pivot, position,
//   size, turn, scale), its group opacity and the clip of the scroll areas above it;
// - an Image fills its rectangle with its colour, or shows its icon glyph or texture tinted by
//   it; controls (buttons, toggles, dropdowns) get rounded corners, a pressed look under the
//   finger and a dimmed look when they take no input; an "on" toggle gets an accent outline;
// - a Text shows its rich-text runs (Roboto regular, bold, italic; colour; size), wrapped to its
//   rectangle and aligned in it;
// - a MaterialDropdown shows its selected option and, when open, its list of options;
// - then the modal windows of this frame's GUI pass (over a scrim; the scene takes no pointer
//   input meanwhile) and the current toast, bottom centre, fading in and out.
//
// Input goes through pointer(), against the frame last drawn. Main thread; Draw runs inside an
// ImGui frame (between NewFrame and Render).
//
//   SceneRenderer renderer(scene, fonts);
//   renderer.SetCanvas(canvas);
//   loop.SetRenderer([&] { ...NewFrame...; renderer.Draw(windowSize); ...Render...; });
class SceneRenderer {
public:
    SceneRenderer(Scene& scene, FontSet& fonts);

    void SetCanvas(GameObject& canvas);
    void SetTextureLookup(TextureLookup lookup) { _textures = std::move(lookup); }
    // While `hidden` says so, no toast is drawn (its time runs on): nothing over a full-screen video.
    void SetToastHidden(std::function<bool()> hidden) { _toastHidden = std::move(hidden); }

    // Draws one frame for a window of `windowSize` (ImGui display units).
    void Draw(Vector2 windowSize);

    PointerRouter& pointer() { return _pointer; }
    const DisplayList& displayList() const { return _list; }

    // Whether the picture moves by itself: a toast fades, a scroll area is dragged or coasting,
    // the pointer is down. (Fades of the scene and timers are the window's to check.)
    bool Moving() const;
    // The scene time at which the picture will next change by itself although nothing moves
    // now (a toast begins to fade out, or ends); none when nothing is pending.
    std::optional<Duration> NextChange() const;
    // Digest of the last frame's picture; equal on two frames means nothing changed on screen.
    uint64_t fingerprint() const { return _fingerprint; }
    // The colour to clear the window to before this frame's draw lists: the colour of the
    // screen's backdrop, which Draw then leaves out together with everything under it, or else
    // the theme's background (see DisplayList::FindBackdrop).
    Color clearColor() const { return _clearColor; }

private:
    struct CachedText {
        std::string source;
        TextStyle base;
        bool rich = true;
        TextAnchor alignment = TextAnchor::UpperLeft;
        Vector2 box;
        uint32_t fontGeneration = 0;
        uint64_t lastFrame = 0;
        std::vector<TextRun> runs;
        TextLayout layout;
    };

    void DrawItem(ImDrawList& draw, const DisplayItem& item);
    void DrawImage(ImDrawList& draw, const DisplayItem& item, float alpha);
    void DrawText(ImDrawList& draw, const DisplayItem& item, float alpha);
    void DrawDropdownField(ImDrawList& draw, const DisplayItem& item, float alpha);
    void DrawDropdownList(ImDrawList& draw);
    void DrawModalWindows(Vector2 windowSize);
    void DrawToast(ImDrawList& draw, Vector2 windowSize);
    void SetClip(ImDrawList& draw, const ClipRect& clip);
    // The layout of `source` in `box`, from the cache under `key` unless something changed.
    const CachedText& LaidOut(uint64_t key, std::string_view source, const TextStyle& base, bool rich,
                              TextAnchor alignment, Vector2 box);
    void DrawRuns(ImDrawList& draw, const Affine2D& toWindow, Vector2 topLeft, const CachedText& laid,
                  float alpha);
    void DrawGlyph(ImDrawList& draw, const Affine2D& toWindow, Rect box, char32_t codePoint, uint32_t color);
    void SweepTextCache();

    Scene& _scene;
    FontSet& _fonts;
    Ref<GameObject> _canvas;
    Ref<ModalWindow> _modal;
    Ref<Toast> _toast;
    TextureLookup _textures;
    std::function<bool()> _toastHidden;

    DisplayList _list;
    PointerRouter _pointer;
    uint64_t _fingerprint = 0;
    Color _clearColor;
    uint64_t _frame = 0;
    float _scale = 0; // window units per canvas unit, this frame
    ClipRect _currentClip;
    std::unordered_map<uint64_t, CachedText> _texts;
    std::set<std::string> _unknownIcons;

    // The toast on screen: which notice and since when (scene time).
    const void* _toastShown = nullptr;
    size_t _toastQueued = 0;
    Duration _toastSince{0};
};

} // namespace orvane
