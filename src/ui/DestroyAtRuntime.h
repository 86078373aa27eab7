#pragma once

#include "platform/runtime/Component.h"

namespace orvane {

// Destroys its own object as soon as it exists, for objects that only help while a scene is built.
class DestroyAtRuntime final : public Component {
public:
    void Awake() override;
};

} // namespace orvane
