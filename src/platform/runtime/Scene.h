#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scheduler.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane {

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

// Per-frame list of the components that define one hook, in the order they became live. Removal
// leaves a hole that is closed after the next walk, so a walk under way is never disturbed and
// removing many components costs one pass.
class HookList {
public:
    void Add(Component& component, Hook hook);
    void Remove(Component& component, Hook hook);
    template <typename F> void ForEach(F&& visit);
    // Closes the holes that removals left, unless a walk is under way.
    void CloseHoles(Hook hook);
    size_t size() const { return _items.size() - _holes; }

private:
    std::vector<Component*> _items;
    size_t _holes = 0;
    int _walking = 0;
};

// Owns every game object and runs their components' lifecycle. Time, timers, routines and
// messages by name live here; FrameLoop decides when each phase runs.
//
// Destroy makes an object absent at once (refs, finds, child counts) and runs its OnDisable and
// OnDestroy; the memory is reclaimed at the end of the frame. Main thread only: entry points
// assert it in debug builds.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new active object under `parent` (null: a root).
    GameObject& CreateGameObject(std::string name, GameObject* parent = nullptr);
    size_t rootCount() const { return _roots.size(); }
    std::vector<GameObject*> Roots() const;

    void Destroy(GameObject& object);
    void Destroy(Component& component);

    // A deep copy of `original`'s subtree under `parent`, named "<name>(Clone)"; references inside
    // the copy that pointed into the original's subtree point into the copy. A component type that
    // cannot be copied makes this throw std::logic_error.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // The same, returning the copy's counterpart of `original`.
    template <typename T> T& Instantiate(const T& original, GameObject* parent = nullptr);

    // Searches over active objects in scene order (depth first, children in order).
    template <typename T> T* FindObjectOfType() const;
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // An active object by name, or by a path of names from a root joined by "/".
    GameObject* Find(std::string_view nameOrPath) const;
    // Like Find, but inactive objects count too (for tools and the scene builder).
    GameObject* FindIncludingInactive(std::string_view path) const;

    // Calls the operation `name` on every component of `object` that has it. An inactive object
    // receives nothing. With RequireReceiver, nobody answering is an error-log line.
    void SendMessage(GameObject& object, std::string_view name,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // Calls one named operation of a component now, with the failure rule. False when it has none.
    bool CallOperation(Component& component, std::string_view name);
    // The same for an operation that takes a component, which gets `argument` (possibly null).
    // False when the component has no such operation of that name.
    bool CallOperation(Component& component, std::string_view name, Component* argument);

    Scheduler& scheduler() { return _scheduler; }

    // Frame time: seconds since the loop started, at the start of the current frame.
    double time() const { return DurationToSeconds(_now); }
    Duration now() const { return _now; }
    // Seconds since the previous frame (the fixed step during FixedUpdate).
    float deltaTime() const { return _deltaTime; }
    float fixedDeltaTime() const { return DurationToSeconds(_fixedDeltaTime); }
    Duration fixedStep() const { return _fixedDeltaTime; }
    void SetFixedDeltaTime(double seconds);
    uint64_t frameCount() const { return _frameCount; }

    // Phases of a frame, in the order FrameLoop runs them.
    void BeginFrame(Duration now, Duration delta);
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunTimersAndRoutines();
    void RunLateUpdate();
    void RunOnGUI();
    void ReclaimDestroyed();

    // Runs `call` under the failure rule: an exception ends it and is logged with who and what.
    void Guarded(const Component* component, std::string_view operation, const std::function<void()>& call);

    // True when the calling thread is the scene's.
    bool OnMainThread() const { return std::this_thread::get_id() == _thread; }

private:
    friend class GameObject;
    friend class Component;

    void OnComponentAttached(Component& component);
    void UpdateActiveInHierarchy(GameObject& object, bool parentActive);
    void Activate(Component& component);
    void Deactivate(Component& component);
    void DestroySubtree(GameObject& object);
    // The list `object` sits in: its parent's children, or the roots.
    ChildList& SiblingsOf(const GameObject& object) {
        return object._parent ? object._parent->_children : _roots;
    }
    // Takes `object` out of that list, leaving a hole that the frame's end closes.
    std::unique_ptr<GameObject> TakeFromParent(GameObject& object);
    void EndLife(Component& component);
    void CallHook(Component& component, std::string_view name, void (Component::*hook)());
    void RunHookList(Hook hook, std::string_view name, void (Component::*method)());
    // An object or component of a copy being made, with the original it copies.
    struct CopiedObject {
        ObjectId original;
        ObjectId copy;
        Component* component; // null for a game object
    };
    std::unique_ptr<GameObject> CloneSubtree(const GameObject& original, std::string name, GameObject* parent,
                                             std::vector<CopiedObject>& copies);
    template <typename F> void Walk(bool includeInactive, F&& visit) const;
    void AssertMainThread() const;

    std::thread::id _thread;
    ChildList _roots;
    std::vector<std::unique_ptr<GameObject>> _destroyedObjects;
    std::vector<std::unique_ptr<GameObject>> _reclaiming; // kept, with its capacity, between frames
    std::vector<CopiedObject> _copyScratch;               // Instantiate's list, kept for its capacity
    std::vector<Ref<GameObject>> _objectsWithChildHoles;
    std::vector<Ref<GameObject>> _objectsWithDestroyedComponents;
    std::array<HookList, kHookCount> _hookLists;
    std::vector<Ref<Component>> _pendingStarts;
    Scheduler _scheduler;
    Duration _now{0};
    Duration _fixedDeltaTime = SecondsToDuration(0.02);
    float _deltaTime = 0;
    uint64_t _frameCount = 0;
};

template <typename F> void HookList::ForEach(F&& visit) {
    ++_walking;
    // Components that become live during the walk are appended and visited on the next frame.
    const size_t count = _items.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* component = _items[i])
            visit(*component);
    --_walking;
}

template <typename F> void Scene::Walk(bool includeInactive, F&& visit) const {
    std::vector<const GameObject*> stack;
    const auto pushChildren = [&stack](const ChildList& children) {
        const auto& slots = children.slots();
        for (auto it = slots.rbegin(); it != slots.rend(); ++it)
            if (*it)
                stack.push_back(it->get());
    };
    pushChildren(_roots);
    while (!stack.empty()) {
        const GameObject* object = stack.back();
        stack.pop_back();
        if (!includeInactive && !object->activeInHierarchy())
            continue;
        if (!visit(const_cast<GameObject&>(*object)))
            return;
        pushChildren(object->_children);
    }
}

template <typename T> T* Scene::FindObjectOfType() const {
    T* found = nullptr;
    Walk(false, [&](GameObject& object) {
        found = object.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <typename T> std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    Walk(includeInactive, [&](GameObject& object) {
        for (T* component : object.GetComponents<T>())
            found.push_back(component);
        return true;
    });
    return found;
}

template <typename T> T& Scene::Instantiate(const T& original, GameObject* parent) {
    // The copy leaves out destroyed components, so count only live ones.
    const GameObject& source = original.gameObject();
    size_t index = 0;
    for (const auto& component : source.components()) {
        if (component.get() == &original)
            break;
        if (!component->_destroyed)
            ++index;
    }
    GameObject& copy = Instantiate(source, parent);
    return static_cast<T&>(*copy.components()[index]);
}

} // namespace orvane
