#pragma once

#include "platform/runtime/ChildList.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/TypeName.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace orvane {

class Scene;

template <typename T> constexpr uint8_t HooksOverriddenBy() {
    using Base = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), Base>)
        hooks |= 1u << static_cast<int>(Hook::Update);
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Base>)
        hooks |= 1u << static_cast<int>(Hook::FixedUpdate);
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Base>)
        hooks |= 1u << static_cast<int>(Hook::LateUpdate);
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), Base>)
        hooks |= 1u << static_cast<int>(Hook::OnGUI);
    return hooks;
}

template <typename T> constexpr auto CopierOf() -> std::unique_ptr<Component> (*)(const Component&) {
    if constexpr (std::is_copy_constructible_v<T>)
        return [](const Component& original) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(original));
        };
    else
        return nullptr;
}

// The one ComponentType of T.
template <typename T> const ComponentType& ComponentTypeOf() {
    static const ComponentType type{TypeNameOf<T>(), CopierOf<T>(), HooksOverriddenBy<T>()};
    return type;
}

// A node of the scene: a name, a tag, an active flag, a parent, ordered children and ordered
// components. The scene owns every object; hold one across frames only through Ref<GameObject>.
// Main thread only.
class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    Scene& scene() const { return *_scene; }

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Runs Awake / OnEnable / OnDisable on the subtree for what changes.
    void SetActive(bool active);

    // Keeps the object when scenes change ("don't destroy on load"); there is one scene for now.
    bool keepAcrossScenes = false;

    // Null for a root object.
    GameObject* parent() const { return _parent; }
    size_t childCount() const { return _children.size(); }
    GameObject& GetChild(size_t index) const { return _children.At(index); }
    // A copy, so the walk is not disturbed when a visited child is destroyed or added.
    std::vector<GameObject*> Children() const;
    // Changes whenever a child is added, taken out (destroyed, moved away), switched on or off, or
    // gains or loses a component, and on MarkChildrenChanged: what a layout of the children watches.
    uint64_t childrenRevision() const { return _children.revision(); }
    void MarkChildrenChanged() { _children.MarkChanged(); }
    // Moves the object under `parent` (null: to the roots), at the end of its children.
    void SetParent(GameObject* parent);
    // The index among its siblings.
    size_t SiblingIndex() const;
    // Names from the root, joined by "/".
    std::string Path() const;

    template <typename T, typename... Args> T& AddComponent(Args&&... args);
    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    bool destroyed() const { return _destroyed; }

private:
    friend class Scene;
    friend class Component;
    friend class ChildList;

    Component& Attach(std::unique_ptr<Component> component);
    // `component` as a T, or null. A final T is recognised by its ComponentType, without dynamic_cast.
    template <typename T> static T* Cast(Component& component);
    template <typename T> void CollectInChildren(std::vector<T*>& found, bool includeInactive) const;

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyed = false;
    GameObject* _parent = nullptr;
    size_t _childSlot = 0; // where it sits in its parent's (or the scene's root) list
    ChildList _children;
    std::vector<std::unique_ptr<Component>> _components;
};

template <typename T, typename... Args> T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    Component& base = *component;
    base._type = &ComponentTypeOf<T>();
    return static_cast<T&>(Attach(std::move(component)));
}

template <typename T> T* GameObject::Cast(Component& component) {
    if constexpr (std::is_final_v<T>)
        return component._type == &ComponentTypeOf<std::remove_cv_t<T>>() ? static_cast<T*>(&component)
                                                                          : nullptr;
    else
        return dynamic_cast<T*>(&component);
}

template <typename T> T* GameObject::GetComponent() const {
    for (const auto& component : _components)
        if (T* typed = Cast<T>(*component); typed && !component->_destroyed)
            return typed;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : _components)
        if (T* typed = Cast<T>(*component); typed && !component->_destroyed)
            found.push_back(typed);
    return found;
}

template <typename T> void GameObject::CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy)
        return;
    for (const auto& component : _components)
        if (T* typed = Cast<T>(*component); typed && !component->_destroyed)
            found.push_back(typed);
    for (const auto& child : _children.slots())
        if (child)
            child->CollectInChildren(found, includeInactive);
}

template <typename T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy)
        return nullptr;
    if (T* own = GetComponent<T>())
        return own;
    for (const auto& child : _children.slots())
        if (T* found = child ? child->GetComponentInChildren<T>(includeInactive) : nullptr)
            return found;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
}

template <typename T> T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}

} // namespace orvane
