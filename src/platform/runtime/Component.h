#pragma once

#include "platform/runtime/MessageTable.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Routine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace orvane {

class GameObject;
class Scene;

// The per-frame hooks a component type may define. The runtime detects at compile time which of
// them a type overrides and calls only those.
enum class Hook : uint8_t { Update, FixedUpdate, LateUpdate, OnGUI };
inline constexpr size_t kHookCount = 4;

// What the runtime knows of a component's concrete type, one per type and shared by its
// instances (GameObject::AddComponent makes it). Its address identifies the type.
struct ComponentType {
    std::string_view name; // without namespaces, for logs
    // A copy of a component of this type, or null when the type cannot be copied.
    std::unique_ptr<Component> (*copy)(const Component& original);
    uint8_t hooks; // the per-frame hooks the type overrides, bit 1 << Hook
};

// A behaviour attached to one game object. Override the hooks you need, publicly:
//
//   Awake      once, when created on an active object or on its object's first activation
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update (or fixed step) — the "first frame"
//   Update / FixedUpdate / LateUpdate / OnGUI   every frame / fixed step / late / GUI pass
//   OnDisable  each time it stops being active and enabled (also before OnDestroy)
//   OnDestroy  once, when destroyed (only if it was ever awake)
//
// An exception thrown by a hook, an operation called by name, or a routine step ends that call;
// the scene writes it to the error log with the component and the operation, and goes on.
// Main thread only.
class Component : public Object {
public:
    ~Component() override = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Operations this type answers by name; none by default.
    virtual const MessageTable& Messages() const;
    // Lists every Ref the component holds, for remapping after a copy; none by default.
    virtual void VisitReferences(ReferenceVisitor&) {}

    GameObject& gameObject() const { return *_gameObject; }
    Scene& scene() const;
    // The type's name without namespaces, for logs; empty before the component is added to an object.
    std::string_view typeName() const { return _type ? _type->name : std::string_view{}; }

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <typename T> T* GetComponent() const;

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    void Invoke(std::string_view operation, double delaySeconds,
                std::source_location from = std::source_location::current());
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;
    // Asks for a frame at or after scene time `time` (seconds), so that a per-frame hook that acts
    // at a time of its own runs then even in a loop that sleeps while nothing is due. One request
    // per component; a later call replaces it.
    void RequestFrameAt(double time);

protected:
    Component() = default;
    // A copy keeps the fields and the enabled flag, and starts a fresh life (not awake, no object).
    Component(const Component& other);

private:
    friend class GameObject;
    friend class Scene;
    friend class HookList;

    GameObject* _gameObject = nullptr;
    // Facts of the type live there, not in each component: a small component copies and frees as a
    // small block of memory, which matters when a list of a thousand buttons is rebuilt.
    const ComponentType* _type = nullptr;
    bool _enabled = true;
    bool _awake = false;
    bool _live = false; // between OnEnable and OnDisable
    bool _started = false;
    bool _startPending = false;
    bool _destroyed = false;
    std::array<int32_t, kHookCount> _hookSlots{-1, -1, -1, -1};
};

} // namespace orvane
