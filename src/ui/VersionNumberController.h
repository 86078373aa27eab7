#pragma once

#include "platform/runtime/Component.h"

namespace orvane {

// Shows "Beta ver. " and the application's version in the label on its own object.
class VersionNumberController final : public Component {
public:
    void Start() override;
};

} // namespace orvane
