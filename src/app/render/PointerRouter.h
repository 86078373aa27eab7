#pragma once

#include "app/render/Affine2D.h"
#include "app/render/ClipRect.h"
#include "app/render/DropdownLayout.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"

namespace orvane {

class Component;
class DisplayList;
class GameObject;
class HoldTrigger;
class MaterialDropdown;
class Scene;
class ScrollRect;

// Turns one pointer's events (window pixels) into the controls' calls, against the frame on
// screen:
//
// - down: the top-most hit target under the pointer decides; from it up the tree, the nearest
//   button, toggle or dropdown field is the tap's target, the nearest HoldTrigger is held at once,
//   the nearest scroll rect takes a drag;
// - a move further than the drag threshold starts a drag of that scroll rect (not while a control
//   is held) and cancels the tap; the content follows the pointer in its own space;
// - up: a held control is released, a drag ends (the scroll rect coasts on), and a tap that is
//   still over its target clicks it (Button::Press, Toggle::Press, a dropdown opens);
// - while a dropdown is open, its list takes the pointer: a tap on a row selects it, a tap
//   elsewhere closes the list;
// - wheel turns scroll the nearest scroll rect under the pointer.
//
// Each call into a control runs under the scene's failure rule. Main thread.
class PointerRouter {
public:
    explicit PointerRouter(Scene& scene) : _scene(scene) {}

    // Pixels per canvas unit and the window, for the drag threshold and the dropdown's rows.
    void SetMetrics(float pixelsPerUnit, ClipRect window);
    // While blocked (a modal window is up) the scene takes no pointer input; blocking cancels
    // what the pointer was doing.
    void SetBlocked(bool blocked);

    void Down(const DisplayList& list, Vector2 at);
    void Move(const DisplayList& list, Vector2 at);
    void Up(const DisplayList& list, Vector2 at);
    // The pointer is gone (window left, focus lost): releases and ends a drag, clicks nothing.
    void Cancel();
    // `steps` are wheel notches, positive y away from the user.
    void Wheel(const DisplayList& list, Vector2 at, Vector2 steps);

    // The pointer is down on something: frames must keep running.
    bool active() const { return _down; }
    // The object a tap would click now, for its pressed look; null when none.
    const GameObject* pressedObject() const;

    // Where the open dropdown of `list` shows its options (no rows when none is open); the
    // renderer draws the list where this router hits it.
    DropdownLayout OpenDropdownLayout(const DisplayList& list) const;

    static constexpr float kDragThresholdDp = 8;
    static constexpr float kDropdownRowDp = 48;

private:
    struct Targets {
        Ref<Component> tap;
        Ref<HoldTrigger> hold;
        Ref<ScrollRect> scroll;
    };
    Targets TargetsAt(const DisplayList& list, Vector2 at) const;
    void BeginDrag(const DisplayList& list);
    void Reset();

    Scene& _scene;
    float _pixelsPerUnit = 1;
    ClipRect _window;
    bool _blocked = false;

    bool _down = false;
    bool _dragging = false;
    Vector2 _downAt;
    Vector2 _lastAt;
    Targets _targets;
    // Window pixels to the scroll content's own units, for drag deltas.
    Affine2D _windowToContent;
    // A tap on an open dropdown's list: the dropdown and the row under the pointer at down.
    Ref<MaterialDropdown> _dropdown;
    int _dropdownRow = -1;
};

} // namespace orvane
