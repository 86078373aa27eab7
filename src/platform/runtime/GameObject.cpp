/*
 * Changes a node's place, active flag and components, then hands the consequences to the scene,
 * which runs the hooks. The node's own state is updated before the scene is told. Calls that
 * change nothing, or come after destruction, return early in SetActive and SetParent.
 */
#include "platform/runtime/GameObject.h"

#include "platform/runtime/Scene.h"

#include <cassert>

namespace orvane {

GameObject::GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    _scene->AssertMainThread();
    if (_activeSelf == active || _destroyed)
        return;
    _activeSelf = active;
    if (_parent)
        _parent->_children.MarkChanged();
    // A root has no parent to switch it off, so it counts as being under an active one.
    _scene->UpdateActiveInHierarchy(*this, _parent ? _parent->_activeInHierarchy : true);
}

std::vector<GameObject*> GameObject::Children() const {
    return _children.ToVector();
}

void GameObject::SetParent(GameObject* parent) {
    _scene->AssertMainThread();
    if (parent == _parent || _destroyed)
        return;
    for (GameObject* ancestor = parent; ancestor; ancestor = ancestor->_parent)
        assert(ancestor != this && "an object cannot become its own descendant");
    // Detach while _parent still names the old parent; SiblingsOf below needs the new one to pick
    // the destination list.
    std::unique_ptr<GameObject> self = _scene->TakeFromParent(*this);
    _parent = parent;
    _scene->SiblingsOf(*this).Add(std::move(self));
    _scene->UpdateActiveInHierarchy(*this, parent ? parent->_activeInHierarchy : true);
}

size_t GameObject::SiblingIndex() const {
    return _scene->SiblingsOf(*this).IndexOf(*this);
}

std::string GameObject::Path() const {
    return _parent ? _parent->Path() + "/" + _name : _name;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    _scene->AssertMainThread();
    component->_gameObject = this;
    // Taken before the move, which leaves `component` null.
    Component& attached = *component;
    _components.push_back(std::move(component));
    if (_parent)
        _parent->_children.MarkChanged();
    _scene->OnComponentAttached(attached);
    return attached;
}

} // namespace orvane
