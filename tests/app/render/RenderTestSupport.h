#pragma once

#include "app/render/CanvasScaler.h"
#include "app/render/DisplayList.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/RectTransform.h"

#include <string>

namespace orvane::testing {

// A canvas of the reference size shown in a 540 × 960 window (half a pixel per unit), and the
// display list built from it as the renderer does each frame.
struct CanvasWorld : ManualWorld {
    static constexpr Vector2 kWindow{540, 960};
    CanvasScaler fit{kWindow};
    GameObject& canvas = scene.CreateGameObject("Canvas");
    DisplayList list;

    CanvasWorld() { canvas.AddComponent<RectTransform>(); }

    // A child of `parent` (the canvas by default) with its rectangle at `centre` (in its parent's
    // space, from the parent's pivot), `size` units large.
    RectTransform& Box(const std::string& name, Vector2 centre, Vector2 size, GameObject* parent = nullptr) {
        GameObject& object = scene.CreateGameObject(name, parent ? parent : &canvas);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchoredPosition = centre;
        rect.sizeDelta = size;
        return rect;
    }

    const DisplayList& Build() {
        fit.FitCanvas(*canvas.GetComponent<RectTransform>());
        list.Build(canvas, fit.CanvasToWindow(), {0, 0, kWindow.x, kWindow.y});
        return list;
    }
    // A canvas point in window pixels.
    Vector2 At(Vector2 canvasPoint) const { return fit.CanvasToWindow().Apply(canvasPoint); }
    // The name of the object hit at a canvas point, "" for none.
    std::string HitAt(Vector2 canvasPoint) {
        const int index = Build().HitTest(At(canvasPoint));
        return index < 0 ? "" : list.items()[static_cast<size_t>(index)].object->name();
    }
};

} // namespace orvane::testing
