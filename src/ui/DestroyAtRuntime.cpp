/*
 * Has the scene destroy the whole object, not just this component.
 */
#include "ui/DestroyAtRuntime.h"

#include "platform/runtime/Scene.h"

namespace orvane {

void DestroyAtRuntime::Awake() {
    scene().Destroy(gameObject());
}

} // namespace orvane
