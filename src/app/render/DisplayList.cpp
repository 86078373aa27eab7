/*
 * Flattens the object tree into a vector of items in drawing order, then answers pointer and
 * backdrop questions from that vector alone. Build resets the state and starts Visit, which
 * recurses depth first and hands each child the transform, clip, alpha and group flags gathered so
 * far. Each item is folded into the fingerprint as it is appended, so the digest depends on order
 * as well as content. The queries scan from the back, where the top-most items are. Items hold raw
 * pointers into the scene, so the list must be built again before use once an object or component
 * in it is gone.
 */
#include "app/render/DisplayList.h"

#include "app/render/Theme.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialDropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <typeinfo>

namespace orvane {

namespace {

// The component as T when it is exactly a T; a type check without a dynamic_cast walk.
template <typename T> T* As(Component& component) {
    // The exact typeid comparison would miss a subclass of T; requiring a final class rules that
    // case out at compile time.
    static_assert(std::is_final_v<T>);
    return typeid(component) == typeid(T) ? static_cast<T*>(&component) : nullptr;
}

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a: xor a byte, then multiply, so the same bytes in another order give another hash.
void Mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * kFnvPrime;
}
template <typename T> void Mix(uint64_t& hash, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Mix(hash, &value, sizeof value);
}
// The length goes in first so that neighbouring strings cannot run together: "ab" then "c" differs
// from "a" then "bc".
void Mix(uint64_t& hash, std::string_view text) {
    Mix(hash, text.size());
    Mix(hash, text.data(), text.size());
}

// Whether `rectTransform` is the area a scroll rect shows its content through.
bool IsViewport(const GameObject& object, const RectTransform& rectTransform) {
    // A scroll rect without a viewport clips through its own rectangle. With one set, the viewport
    // is recognised only on the scroll rect's own object or on a direct child of it.
    if (const auto* scroll = object.GetComponent<ScrollRect>())
        if (!scroll->viewport || scroll->viewport.get() == &rectTransform)
            return true;
    if (const GameObject* parent = object.parent())
        if (const auto* scroll = parent->GetComponent<ScrollRect>())
            return scroll->viewport.get() == &rectTransform;
    return false;
}

// An item that hides everything drawn before it: an opaque plain rectangle, upright, over the
// whole window, with nothing else of its own to draw.
bool CoversWindow(const DisplayItem& item, const ClipRect& window) {
    const bool control = item.button || item.toggle || item.dropdown || item.hold;
    if (!item.image || !item.image->enabled() || !item.image->sprite.empty() || control ||
        (item.text && item.text->enabled() && !item.text->text.empty()))
        return false;
    // Written as a negated >= so that a NaN alpha is rejected too. The clip must equal the window
    // exactly, since a scroll area above would cut the fill short.
    if (!(item.alpha * item.image->color.a >= 1) || !item.toWindow.AxisAligned() || item.clip != window)
        return false;
    const ClipRect bounds = ClipRect::Bounds(item.toWindow, item.rect);
    return bounds.left <= window.left && bounds.top <= window.top && bounds.right >= window.right &&
           bounds.bottom >= window.bottom;
}

// The colour as the 8-bit channels the renderer fills with, made opaque.
Color Quantised(Color color) {
    // For example 0.5 gives 127.5, which rounds to 128 and comes back as 128/255, about 0.502.
    const auto channel = [](float value) {
        return static_cast<float>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)) / 255.0f;
    };
    return {channel(color.r), channel(color.g), channel(color.b), 1};
}

} // namespace

bool DisplayItem::IsHitTarget() const {
    // A control counts even while it is disabled, so it still stops the pointer from reaching what
    // lies below; ControlInteractable tells whether it reacts.
    const bool graphic = (image && image->raycastTarget && image->enabled()) ||
                         (text && text->raycastTarget && text->enabled());
    return blocksRaycasts && (graphic || button || toggle || scroll || dropdown || hold);
}

bool DisplayItem::ControlInteractable() const {
    // The groups were folded in by the walk: no ancestor search per frame.
    if (button)
        return button->interactable && button->enabled() && groupsInteractable;
    // Reached only without a button: on an object with both, the button alone decides.
    if (toggle)
        return toggle->interactable && toggle->enabled() && groupsInteractable;
    return true;
}

void DisplayList::Build(GameObject& canvas, const Affine2D& canvasToWindow, ClipRect window) {
    _items.clear();
    _fingerprint = kFnvOffset;
    _expandedDropdown = -1;
    Inherited root;
    root.toWindow = canvasToWindow;
    root.clip = window;
    Visit(canvas, root);
}

void DisplayList::Visit(GameObject& object, const Inherited& above) {
    if (!object.activeInHierarchy())
        return;
    // A copy, so that what this object changes reaches its descendants but not its siblings.
    Inherited here = above;
    DisplayItem item;
    // The loop finishes before the item is filled in, because a canvas group may come after the
    // other components and still has to count for this object.
    for (const auto& owned : object.components()) {
        Component& component = *owned;
        if (!component.IsAlive())
            continue;
        if (auto* group = As<CanvasGroup>(component)) {
            if (group->enabled()) {
                // Nested groups multiply: 0.5 inside 0.5 leaves 0.25.
                here.alpha *= group->alpha;
                here.blocksRaycasts = here.blocksRaycasts && group->blocksRaycasts;
                here.interactable = here.interactable && group->interactable;
            }
        } else if (auto* rectTransform = As<RectTransform>(component)) {
            item.rectTransform = item.rectTransform ? item.rectTransform : rectTransform;
        } else if (auto* image = As<Image>(component)) {
            item.image = image;
        } else if (auto* text = As<Text>(component)) {
            item.text = text;
        } else if (auto* button = As<Button>(component)) {
            item.button = button;
        } else if (auto* toggle = As<Toggle>(component)) {
            item.toggle = toggle;
        } else if (auto* scroll = As<ScrollRect>(component)) {
            item.scroll = scroll;
        } else if (auto* dropdown = As<MaterialDropdown>(component)) {
            item.dropdown = dropdown;
        } else if (auto* hold = As<HoldTrigger>(component)) {
            item.hold = hold;
        }
    }

    // An object without a RectTransform adds no item, yet its children are still visited with its
    // group settings and the transform, clip and parent index from above.
    if (RectTransform* rectTransform = item.rectTransform) {
        const Vector3 at = rectTransform->localPosition();
        const Vector3 scale = rectTransform->localScale;
        // The right-most factor applies first: scale, turn, move, then the parent's map. With
        // scale 2, no turn and position (100, 50), local (10, 0) becomes (120, 50) in the parent's
        // space.
        here.toWindow = above.toWindow * Affine2D::Translation({at.x, at.y}) *
                        Affine2D::Rotation(rectTransform->localRotationZ) *
                        Affine2D::Scale({scale.x, scale.y});
        item.object = &object;
        item.toWindow = here.toWindow;
        item.rect = rectTransform->rect();
        // The clip from above, not the object's own: a viewport narrows only what lies below it.
        item.clip = above.clip;
        item.alpha = here.alpha;
        item.blocksRaycasts = here.blocksRaycasts;
        item.groupsInteractable = here.interactable;
        item.parent = above.parent;
        if (item.dropdown && item.dropdown->expanded())
            _expandedDropdown = static_cast<int>(_items.size());
        // The size before push_back is the index this item is about to get.
        here.parent = static_cast<int>(_items.size());
        if (IsViewport(object, *rectTransform))
            here.clip = above.clip.Intersect(ClipRect::Bounds(item.toWindow, item.rect));
        _items.push_back(item);
        Digest(item);
    }

    // By index: the walk must not copy the child list every frame.
    for (size_t i = 0; i < object.childCount(); ++i)
        Visit(object.GetChild(i), here);
}

void DisplayList::Digest(const DisplayItem& item) {
    uint64_t& hash = _fingerprint;
    Mix(hash, item.toWindow);
    Mix(hash, item.rect);
    Mix(hash, item.clip);
    Mix(hash, item.alpha);
    if (const Image* image = item.image) {
        Mix(hash, image->color);
        Mix(hash, image->enabled());
        const Sprite& sprite = image->sprite;
        // Mixes whichever identity the sprite has, by name, code point or texture id; an empty
        // sprite adds nothing.
        if (const std::string* name = sprite.glyphName())
            Mix(hash, std::string_view(*name));
        else if (const char32_t* codePoint = sprite.codePoint())
            Mix(hash, *codePoint);
        else if (const TextureHandle* texture = sprite.texture())
            Mix(hash, texture->id);
    }
    if (const Text* text = item.text) {
        Mix(hash, std::string_view(text->text));
        Mix(hash, text->color);
        Mix(hash, text->fontSize);
        Mix(hash, text->alignment);
        Mix(hash, text->enabled());
    }
    // Included because a control that cannot be used is drawn dimmed, so a change in a group above
    // must change the digest.
    if (item.button || item.toggle)
        Mix(hash, item.ControlInteractable());
    if (item.toggle)
        Mix(hash, item.toggle->isOn());
    if (const MaterialDropdown* dropdown = item.dropdown) {
        Mix(hash, dropdown->value());
        Mix(hash, dropdown->expanded());
        Mix(hash, dropdown->options.size());
    }
    if (item.hold)
        Mix(hash, item.hold->held());
}

bool DisplayList::Contains(int index, Vector2 point) const {
    // A negative index wraps to a huge size_t, so at() throws instead of reading outside the list.
    const DisplayItem& item = _items.at(static_cast<size_t>(index));
    if (!item.clip.Contains(point))
        return false;
    // Taking the point back into the object's own space tests a turned rectangle exactly, not by
    // its bounding box. A map squashed by a zero scale has no inverse and is never hit.
    const auto toLocal = item.toWindow.Inverse();
    if (!toLocal)
        return false;
    const Vector2 local = toLocal->Apply(point);
    const Rect& r = item.rect;
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Backdrop DisplayList::FindBackdrop(const ClipRect& window) const {
    // The decrement inside the condition lets the unsigned index reach 0 without wrapping. If item
    // 4 of 6 covers the window, drawing starts at 5.
    for (size_t i = _items.size(); i-- > 0;)
        if (CoversWindow(_items[i], window))
            return {i + 1, Quantised(_items[i].image->color)};
    return {0, Quantised(theme::kBackground)};
}

int DisplayList::HitTest(Vector2 point) const {
    // Later items lie on top, so the first match from the back wins. The flag check comes first
    // and spares most items the matrix inverse.
    for (int i = static_cast<int>(_items.size()) - 1; i >= 0; --i)
        if (_items[static_cast<size_t>(i)].IsHitTarget() && Contains(i, point))
            return i;
    return -1;
}

} // namespace orvane
