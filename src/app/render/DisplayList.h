#pragma once

#include "app/render/Affine2D.h"
#include "app/render/ClipRect.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane {

class Button;
class GameObject;
class HoldTrigger;
class Image;
class MaterialDropdown;
class RectTransform;
class ScrollRect;
class Text;
class Toggle;

// One object with a RectTransform as it is on screen this frame.
struct DisplayItem {
    GameObject* object = nullptr;
    RectTransform* rectTransform = nullptr;
    // From the object's own space (canvas units around its pivot) to window pixels.
    Affine2D toWindow;
    // The object's rectangle in its own space.
    Rect rect;
    // Where the object may show: the window narrowed by every scroll area above it.
    ClipRect clip;
    // The product of the enabled canvas groups' alphas on the object and above it.
    float alpha = 1;
    // False when a canvas group on the object or above it lets pointers through.
    bool blocksRaycasts = true;
    // False when a canvas group on the object or above it is not interactable.
    bool groupsInteractable = true;
    // The object's parts the renderer draws or feeds (null when absent or destroyed).
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    ScrollRect* scroll = nullptr;
    MaterialDropdown* dropdown = nullptr;
    HoldTrigger* hold = nullptr;
    // Index of the nearest ancestor item, -1 for none.
    int parent = -1;

    // Whether pointers can land on the object: a graphic that is a raycast target, or a control.
    bool IsHitTarget() const;
    // Whether the object's button or toggle takes clicks now (drawn dimmed otherwise).
    bool ControlInteractable() const;
};

// What lies under the items the renderer draws. The last item that is an opaque, plain, upright
// rectangle over the whole window (the screen's backdrop) hides everything before it: the window
// is cleared to its colour instead and drawing starts after it, a full-screen pass less for a
// software rasteriser.
struct Backdrop {
    // The first item to draw: the one after the backdrop, 0 when there is none.
    size_t firstDrawn = 0;
    // The backdrop's colour, else the theme's background; opaque, in the 8-bit steps the
    // renderer fills with, so that the clear matches the fill it replaces.
    Color clearColor;
};

// The scene flattened for one frame: the active objects under the canvas in drawing order
// (depth first, a parent before its children, so later items lie on top). Building it walks the
// tree once and allocates nothing once the list has grown to the scene's size. Main thread.
//
//   list.Build(canvasRoot, scaler.CanvasToWindow(), {0, 0, width, height});
//   if (int hit = list.HitTest(pointer); hit >= 0) ...
class DisplayList {
public:
    void Build(GameObject& canvas, const Affine2D& canvasToWindow, ClipRect window);

    const std::vector<DisplayItem>& items() const { return _items; }
    // The top-most hit target under `point` (window pixels) inside its clip, or -1.
    int HitTest(Vector2 point) const;
    // Whether `point` lies on item `index`'s rectangle, inside its clip.
    bool Contains(int index, Vector2 point) const;
    // A digest of everything drawn; equal digests on two frames mean an unchanged picture.
    uint64_t fingerprint() const { return _fingerprint; }
    // The item of the dropdown whose list is open, or -1.
    int expandedDropdown() const { return _expandedDropdown; }
    // The backdrop of this list for a window of bounds `window` (as given to Build).
    Backdrop FindBackdrop(const ClipRect& window) const;

private:
    struct Inherited {
        Affine2D toWindow;
        ClipRect clip;
        float alpha = 1;
        bool blocksRaycasts = true;
        bool interactable = true;
        int parent = -1;
    };
    void Visit(GameObject& object, const Inherited& above);
    void Digest(const DisplayItem& item);

    std::vector<DisplayItem> _items;
    uint64_t _fingerprint = 0;
    int _expandedDropdown = -1;
};

} // namespace orvane
