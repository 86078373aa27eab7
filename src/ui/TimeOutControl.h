#pragma once

#include "platform/runtime/Component.h"

namespace orvane {

// On its first frame keeps the screen from dimming or sleeping while the program runs, unless
// `screenTimeout` is set, in which case the system's sleep setting applies.
class TimeOutControl final : public Component {
public:
    bool screenTimeout = false;

    void Start() override;
};

} // namespace orvane
