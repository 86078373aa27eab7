#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/TypeName.h"

#include <string>

namespace orvane {

// The component of type T on the same object as `owner`. When there is none it throws
// NullReferenceError naming the type and the object, which the scene logs for the failing handler.
template <typename T> T& RequiredComponent(const Component& owner) {
    if (T* found = owner.GetComponent<T>())
        return *found;
    throw NullReferenceError("no " + std::string(TypeNameOf<T>()) + " on '" + owner.gameObject().Path() +
                             "'");
}

} // namespace orvane
