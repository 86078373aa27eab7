/*
 * Gives a component its enabled state and forwards its coroutines, delayed calls and frame
 * requests to the scene's scheduler. The scene is reached through the owning game object, so these
 * calls need the component to be attached to one.
 */
#include "platform/runtime/Component.h"

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"

namespace orvane {

// The owning object and the destroyed flag are not taken from the original.
Component::Component(const Component& other) : Object(other), _type(other._type), _enabled(other._enabled) {}

const MessageTable& Component::Messages() const {
    static const MessageTable none;
    return none;
}

Scene& Component::scene() const {
    return _gameObject->scene();
}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    // Stored before the early return, so a change made under an inactive object is remembered
    // without notifying the scene.
    _enabled = enabled;
    if (_destroyed || !_gameObject->activeInHierarchy())
        return;
    if (enabled)
        scene().Activate(*this);
    else
        scene().Deactivate(*this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return scene().scheduler().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    scene().scheduler().StopRoutine(handle);
}

void Component::StopAllCoroutines() {
    scene().scheduler().StopRoutinesOf(*this);
}

void Component::Invoke(std::string_view operation, double delaySeconds, std::source_location from) {
    // The scheduler gets an absolute time: at 10 s, a delay of 0.5 becomes 10.5 s.
    scene().scheduler().Invoke(*this, operation, scene().now() + SecondsToDuration(delaySeconds), from);
}

void Component::CancelInvoke(std::string_view operation) {
    scene().scheduler().CancelInvoke(*this, operation);
}

void Component::RequestFrameAt(double time) {
    scene().scheduler().RequestFrameAt(*this, SecondsToDuration(time));
}

bool Component::IsInvoking(std::string_view operation) const {
    return scene().scheduler().IsInvoking(*this, operation);
}

} // namespace orvane
