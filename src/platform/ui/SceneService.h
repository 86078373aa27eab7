#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/TypeName.h"

#include <string>

namespace orvane {

// The scene's one active instance of a service component (toasts, tweens, windows), made on a
// root object named after the type the first time it is asked for. Main thread only.
template <typename T> T& SceneService(Scene& scene) {
    if (T* existing = scene.FindObjectOfType<T>())
        return *existing;
    return scene.CreateGameObject(std::string(TypeNameOf<T>())).template AddComponent<T>();
}

} // namespace orvane
