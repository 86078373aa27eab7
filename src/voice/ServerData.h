#pragma once

#include "platform/runtime/Component.h"

#include <optional>
#include <string>

namespace orvane {

// The voice holder: what the remote knows of its own voice chat, reported to the controller.
class ServerData : public Component {
public:
    // This remote's voice player id; absent until it is learnt.
    std::optional<std::string> voicePlayerId;
};

} // namespace orvane
