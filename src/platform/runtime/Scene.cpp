/*
 * Keeps the tree of game objects and drives the lifecycle of their components. Activation puts a
 * component into the hook lists its type asks for and queues its Start; the frame phases then walk
 * those lists, reading the time and frame number that BeginFrame must have set first. An exception
 * from a hook is logged and goes no further. Destruction has two steps: objects and components are
 * flagged and told at once, while memory and list holes wait for ReclaimDestroyed, so a hook or
 * walk under way can still use what it holds.
 */
#include "platform/runtime/Scene.h"

#include "platform/device/Log.h"

#include <algorithm>
#include <cassert>

namespace orvane {

// ---- HookList

void HookList::Add(Component& component, Hook hook) {
    // The slot is stored in the component before the push, so it is the index the new item will
    // get: with three items in the list, slot 3. Remove then needs no search. Activate adds a
    // component only when it is not live, which keeps it from holding two slots in one list.
    component._hookSlots[static_cast<size_t>(hook)] = static_cast<int32_t>(_items.size());
    _items.push_back(&component);
}

void HookList::Remove(Component& component, Hook hook) {
    int32_t& slot = component._hookSlots[static_cast<size_t>(hook)];
    // A negative slot means the component is not in this list. Deactivate relies on this, as it
    // calls Remove for all hooks, whether or not the type defines them.
    if (slot < 0)
        return;
    _items[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    ++_holes; // closed after the next walk of this list, so removing many costs one pass
}

void HookList::CloseHoles(Hook hook) {
    // A walk goes by index, so shifting items under it would make it skip some. The hole count is
    // kept and a later call does the work.
    if (_holes == 0 || _walking > 0)
        return;
    std::erase(_items, nullptr);
    // Erasing moves later items down, so their stored slots must be rewritten: [A, null, C]
    // becomes [A, C], and the slot of C goes from 2 to 1. A stale slot would make Remove blank the
    // wrong component.
    for (size_t i = 0; i < _items.size(); ++i)
        _items[i]->_hookSlots[static_cast<size_t>(hook)] = static_cast<int32_t>(i);
    _holes = 0;
}

// ---- Scene: objects

Scene::Scene() : _thread(std::this_thread::get_id()), _scheduler(*this) {}

Scene::~Scene() {
    // Roots go last first. Destroy takes each one out of the list, which is what lets the loop
    // end, and a root created by an OnDestroy hook is picked up too.
    while (GameObject* root = _roots.Last())
        Destroy(*root);
    // Freed here rather than by the member destructors, so that component destructors still find
    // the scheduler and the lists alive.
    ReclaimDestroyed();
}

void Scene::AssertMainThread() const {
    assert(OnMainThread() && "scene used from another thread");
}

GameObject& Scene::CreateGameObject(std::string name, GameObject* parent) {
    AssertMainThread();
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& created = *object;
    // The parent must be set before SiblingsOf is called, since that picks the list to add to by
    // the parent.
    created._parent = parent;
    created._activeInHierarchy = parent ? parent->_activeInHierarchy : true;
    SiblingsOf(created).Add(std::move(object));
    return created;
}

std::vector<GameObject*> Scene::Roots() const {
    return _roots.ToVector();
}

void Scene::OnComponentAttached(Component& component) {
    // On an inactive object even Awake waits, until UpdateActiveInHierarchy switches the object
    // on.
    if (component._gameObject->_activeInHierarchy)
        Activate(component);
}

// Carries a change of active state down the tree. It stops at an object whose resulting state
// stays the same, so a child switched off by itself shields its own subtree.
void Scene::UpdateActiveInHierarchy(GameObject& object, bool parentActive) {
    const bool active = parentActive && object._activeSelf && !object._destroyed;
    if (active == object._activeInHierarchy)
        return;
    object._activeInHierarchy = active;
    const size_t componentCount = object._components.size();
    // Hooks called here may add components or switch the object again. Added ones are activated by
    // OnComponentAttached, so the count is fixed beforehand; when the state flips, the nested call
    // has dealt with the components and this loop ends.
    for (size_t i = 0; i < componentCount && object._activeInHierarchy == active; ++i) {
        Component& component = *object._components[i];
        if (component._destroyed)
            continue;
        if (active) {
            Activate(component);
        } else {
            Deactivate(component);
            _scheduler.StopRoutinesOf(component); // routines end when their object is switched off
        }
    }
    // Children get the object's current state rather than `active`, because a hook above may have
    // changed it.
    object._children.ForEach([&](GameObject& child) {
        if (!child._destroyed)
            UpdateActiveInHierarchy(child, object._activeInHierarchy);
    });
}

void Scene::Activate(Component& component) {
    if (!component._awake) {
        // Set before the call, so that an Awake which leads back here does not run twice.
        component._awake = true;
        CallHook(component, "Awake", &Component::Awake);
    }
    // Checked after Awake, which may have disabled or destroyed the component or switched off its
    // object. A disabled component on an active object thus gets Awake but nothing further.
    if (!component._enabled || component._live || component._destroyed ||
        !component._gameObject->_activeInHierarchy)
        return;
    component._live = true;
    // Each bit of the type's mask stands for the list of the same index: a mask of binary 101 adds
    // the component to lists 0 and 2.
    for (size_t hook = 0; hook < kHookCount; ++hook)
        if (component._type->hooks & (1u << hook))
            _hookLists[hook].Add(component, static_cast<Hook>(hook));
    // The pending flag keeps a component that is switched off and on again before its first frame
    // from being queued twice.
    if (!component._started && !component._startPending) {
        component._startPending = true;
        _pendingStarts.emplace_back(component);
    }
    CallHook(component, "OnEnable", &Component::OnEnable);
}

// Undoes the live part of Activate. A queued Start stays in the queue and is sorted out by
// RunPendingStarts.
void Scene::Deactivate(Component& component) {
    if (!component._live)
        return;
    component._live = false;
    for (size_t hook = 0; hook < kHookCount; ++hook)
        _hookLists[hook].Remove(component, static_cast<Hook>(hook));
    CallHook(component, "OnDisable", &Component::OnDisable);
}

// ---- Scene: destruction

void Scene::Destroy(GameObject& object) {
    AssertMainThread();
    if (object._destroyed)
        return;
    // Ownership moves to the destroyed list before any hook runs, so `object` stays valid
    // throughout. Only the top of the subtree moves; its descendants stay in their parents' lists
    // and are freed with it.
    _destroyedObjects.push_back(TakeFromParent(object));
    DestroySubtree(object);
}

std::unique_ptr<GameObject> Scene::TakeFromParent(GameObject& object) {
    ChildList& siblings = SiblingsOf(object);
    // Only the first hole records the parent, as later ones would add duplicates. Roots need no
    // entry because ReclaimDestroyed closes their list every time.
    if (object._parent && !siblings.hasHoles())
        _objectsWithChildHoles.emplace_back(*object._parent);
    return siblings.Take(object);
}

void Scene::DestroySubtree(GameObject& object) {
    // Flagged before any hook runs, so an OnDestroy that destroys this object again returns early.
    object._destroyed = true;
    object.Unregister();
    object._activeInHierarchy = false;
    // The size is read on each pass, so a component that a hook adds during the loop is ended as
    // well.
    for (size_t i = 0; i < object._components.size(); ++i)
        if (!object._components[i]->_destroyed)
            EndLife(*object._components[i]);
    object._children.ForEach([&](GameObject& child) {
        if (!child._destroyed)
            DestroySubtree(child);
    });
}

void Scene::Destroy(Component& component) {
    AssertMainThread();
    if (component._destroyed)
        return;
    // The component stays in its object's list until the frame's end, so loops over that list keep
    // their indices. An owner recorded twice does no harm: the second pass finds nothing to erase.
    _objectsWithDestroyedComponents.emplace_back(component._gameObject);
    if (GameObject* parent = component._gameObject->_parent)
        parent->_children.MarkChanged();
    EndLife(component);
}

// Makes the component absent, then lets it clean up: OnDisable if it was live, OnDestroy if it
// was ever awake. Its routines and delayed calls go with it.
void Scene::EndLife(Component& component) {
    component._destroyed = true;
    component.Unregister();
    _scheduler.StopRoutinesOf(component);
    // An empty operation name matches all delayed calls of the component.
    _scheduler.CancelInvoke(component, {});
    Deactivate(component);
    if (component._awake)
        CallHook(component, "OnDestroy", &Component::OnDestroy);
}

void Scene::ReclaimDestroyed() {
    for (const auto& owner : _objectsWithDestroyedComponents)
        if (GameObject* object = owner.get())
            std::erase_if(object->_components, [](const auto& component) { return component->_destroyed; });
    _objectsWithDestroyedComponents.clear();
    for (size_t hook = 0; hook < kHookCount; ++hook)
        _hookLists[hook].CloseHoles(static_cast<Hook>(hook));
    _roots.CloseHoles();
    // A list that a walk under way keeps open is closed at a later frame's end.
    std::erase_if(_objectsWithChildHoles, [](const Ref<GameObject>& parent) {
        // An entry is dropped once its parent is gone or its list reports itself closed; otherwise
        // it stays for the next frame.
        const GameObject* object = parent.get();
        return !object || object->_children.CloseHoles();
    });
    // Freeing may destroy more (a component's members); repeat until nothing is left.
    while (!_destroyedObjects.empty()) {
        // Swapped out first, so that objects destroyed by a destructor land in the other vector
        // and not in the one being cleared.
        _reclaiming.swap(_destroyedObjects);
        _reclaiming.clear();
    }
}

// ---- Scene: copies

std::unique_ptr<GameObject> Scene::CloneSubtree(const GameObject& original, std::string name,
                                                GameObject* parent, std::vector<CopiedObject>& copies) {
    // Copies data only and runs no lifecycle hook. The copy belongs to this pointer and is in no
    // scene list yet, so an exception below frees the partial subtree.
    auto copy = std::make_unique<GameObject>(*this, std::move(name));
    copy->_tag = original._tag;
    copy->_activeSelf = original._activeSelf;
    copy->keepAcrossScenes = original.keepAcrossScenes;
    copy->_parent = parent;
    copies.push_back({original.instanceId(), copy->instanceId(), nullptr});
    copy->_components.reserve(original._components.size());
    for (const auto& component : original._components) {
        if (component->_destroyed)
            continue;
        if (!component->_type->copy)
            throw std::logic_error("component " + std::string(component->typeName()) + " on '" +
                                   original.Path() + "' cannot be copied");
        std::unique_ptr<Component> cloned = component->_type->copy(*component);
        cloned->_gameObject = copy.get();
        copies.push_back({component->instanceId(), cloned->instanceId(), cloned.get()});
        copy->_components.push_back(std::move(cloned));
    }
    copy->_children.Reserve(original._children.size());
    for (const auto& child : original._children.slots())
        if (child && !child->_destroyed)
            copy->_children.Add(CloneSubtree(*child, child->_name, copy.get(), copies));
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    AssertMainThread();
    // A copy made while this one is made (a component's copy constructor may instantiate) takes a
    // fresh list; this one goes back for the next call.
    std::vector<CopiedObject> copies = std::move(_copyScratch);
    copies.clear();
    constexpr std::string_view kCloneSuffix = "(Clone)";
    std::string name;
    name.reserve(original._name.size() + kCloneSuffix.size());
    name.append(original._name).append(kCloneSuffix);
    std::unique_ptr<GameObject> copy = CloneSubtree(original, std::move(name), parent, copies);

    // Points references that led into the original subtree at the matching object of the copy.
    class CopyRemapper final : public ReferenceVisitor {
    public:
        explicit CopyRemapper(const std::vector<CopiedObject>& copies) : _copies(copies) {}
        // An id with no match is left alone, which keeps references to objects outside the
        // subtree. With pairs 7 to 20 and 9 to 22, id 9 becomes 22 and id 4 stays 4.
        void Visit(ObjectId& id) override {
            for (const CopiedObject& copied : _copies)
                if (copied.original == id) {
                    id = copied.copy;
                    return;
                }
        }

    private:
        const std::vector<CopiedObject>& _copies;
    } remapper(copies);
    // Runs after the whole subtree is copied, since a component may refer to an object that was
    // copied later than itself.
    for (const CopiedObject& copied : copies)
        if (copied.component)
            copied.component->VisitReferences(remapper);
    // Given back before activation, so an Awake that instantiates can reuse the capacity.
    _copyScratch = std::move(copies);
    GameObject& placed = *copy;
    SiblingsOf(placed).Add(std::move(copy));
    // Awake and OnEnable of the copy run in here when it becomes active, with its references
    // already remapped and the object in its place in the tree.
    UpdateActiveInHierarchy(placed, parent ? parent->_activeInHierarchy : true);
    return placed;
}

// ---- Scene: finds

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    Walk(false, [&](GameObject& object) {
        if (object.CompareTag(tag))
            found = &object;
        // Returning false ends the walk, so the first match in scene order wins.
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    Walk(false, [&](GameObject& object) {
        if (object.CompareTag(tag))
            found.push_back(&object);
        return true;
    });
    return found;
}

namespace {

// Follows the path one level at a time. For "UI/Panel" it takes the first root named "UI", then
// looks for "Panel" among its children. It does not go back to try a later sibling of the same
// name. An empty path gives null.
GameObject* FindByPath(const std::vector<GameObject*>& roots, std::string_view path, bool includeInactive) {
    std::vector<GameObject*> level = roots;
    GameObject* current = nullptr;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        auto it = std::find_if(level.begin(), level.end(), [&](GameObject* object) {
            return object->name() == name && (includeInactive || object->activeInHierarchy());
        });
        if (it == level.end())
            return nullptr;
        current = *it;
        level = current->Children();
    }
    return current;
}

} // namespace

GameObject* Scene::Find(std::string_view nameOrPath) const {
    // Only a name without a slash is searched for at all depths; a path has to start at a root.
    if (nameOrPath.find('/') != std::string_view::npos)
        return FindByPath(Roots(), nameOrPath, false);
    GameObject* found = nullptr;
    Walk(false, [&](GameObject& object) {
        if (object.name() == nameOrPath)
            found = &object;
        return found == nullptr;
    });
    return found;
}

GameObject* Scene::FindIncludingInactive(std::string_view path) const {
    // The search starts at the roots, so a plain name matches a root here.
    return FindByPath(Roots(), path, true);
}

// ---- Scene: operations by name

void Scene::SendMessage(GameObject& object, std::string_view name, SendMessageOptions options) {
    AssertMainThread();
    if (!object._activeInHierarchy)
        return;
    bool answered = false;
    // Components added by an operation do not get this message. Indexing afresh each time matters,
    // as such an addition may reallocate the list.
    const size_t count = object._components.size();
    for (size_t i = 0; i < count; ++i) {
        Component& component = *object._components[i];
        if (component._destroyed)
            continue;
        if (MessageTable::Operation operation = component.Messages().Find(name)) {
            answered = true;
            CallHook(component, name, operation);
        }
    }
    if (!answered && options == SendMessageOptions::RequireReceiver)
        log::Error("SendMessage {} has no receiver! (object '{}')", name, object.Path());
}

bool Scene::CallOperation(Component& component, std::string_view name) {
    // The result tells whether the operation exists. One that throws is logged and still gives
    // true.
    MessageTable::Operation operation = component.Messages().Find(name);
    if (!operation)
        return false;
    CallHook(component, name, operation);
    return true;
}

bool Scene::CallOperation(Component& component, std::string_view name, Component* argument) {
    MessageTable::OperationWithArgument operation = component.Messages().FindWithArgument(name);
    if (!operation)
        return false;
    Guarded(&component, name, [&] { (component.*operation)(argument); });
    return true;
}

// ---- Scene: failure rule

namespace {

void LogFailure(const Component* component, std::string_view operation, std::string_view what) {
    if (component)
        log::Error("{}.{} on '{}' failed: {}", component->typeName(), operation,
                   component->gameObject().Path(), what);
    else
        log::Error("{} failed: {}", operation, what);
}

} // namespace

void Scene::CallHook(Component& component, std::string_view name, void (Component::*hook)()) {
    try {
        (component.*hook)();
    } catch (const std::exception& failure) {
        LogFailure(&component, name, failure.what());
    } catch (...) {
        LogFailure(&component, name, "unknown exception");
    }
}

void Scene::Guarded(const Component* component, std::string_view operation,
                    const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& failure) {
        LogFailure(component, operation, failure.what());
    } catch (...) {
        LogFailure(component, operation, "unknown exception");
    }
}

// ---- Scene: frame phases

void Scene::SetFixedDeltaTime(double seconds) {
    assert(seconds > 0);
    _fixedDeltaTime = SecondsToDuration(seconds);
}

void Scene::BeginFrame(Duration now, Duration delta) {
    _now = now;
    _deltaTime = static_cast<float>(DurationToSeconds(delta));
    ++_frameCount;
    _scheduler.BeginFrame(now);
}

void Scene::RunPendingStarts() {
    // Starts may enable more components; they start in this same pass.
    for (size_t i = 0; i < _pendingStarts.size(); ++i) {
        Component* component = _pendingStarts[i].get();
        if (!component)
            continue;
        // Cleared even when Start is skipped below, or Activate could not queue the component
        // again.
        component->_startPending = false;
        if (component->_started || !component->isActiveAndEnabled())
            continue; // a component switched off before its first frame starts when it comes back
        component->_started = true;
        CallHook(*component, "Start", &Component::Start);
    }
    _pendingStarts.clear();
}

void Scene::RunHookList(Hook hook, std::string_view name, void (Component::*method)()) {
    HookList& list = _hookLists[static_cast<size_t>(hook)];
    list.ForEach([&](Component& component) {
        // A component enabled after this frame's starts is live but not started, so it gets no
        // update before its Start has run.
        if (component._started)
            CallHook(component, name, method);
    });
    list.CloseHoles(hook);
}

void Scene::RunFixedUpdate() {
    const float frameDelta = _deltaTime;
    // FixedUpdate code reads the fixed step through deltaTime. The frame's own value is put back
    // for the later phases; a throwing hook cannot prevent that, since CallHook catches it.
    _deltaTime = fixedDeltaTime();
    RunHookList(Hook::FixedUpdate, "FixedUpdate", &Component::FixedUpdate);
    _deltaTime = frameDelta;
}

void Scene::RunUpdate() {
    RunHookList(Hook::Update, "Update", &Component::Update);
}

void Scene::RunTimersAndRoutines() {
    _scheduler.Run();
}

void Scene::RunLateUpdate() {
    RunHookList(Hook::LateUpdate, "LateUpdate", &Component::LateUpdate);
}

void Scene::RunOnGUI() {
    RunHookList(Hook::OnGUI, "OnGUI", &Component::OnGUI);
}

} // namespace orvane
