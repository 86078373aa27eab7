#pragma once

#include "platform/runtime/Component.h"

namespace orvane {

// Asks for the record-audio permission when it is missing: on its first frame, so the prompt
// comes at start-up, and again from every ActivateMic while it stays missing. The answer is not
// waited for. Goes through the platform's Permissions service.
//
// Main thread only.
class MicrophoneAndroidPermissions : public Component {
public:
    void CheckPermission();

    void Start() override { CheckPermission(); }

    const MessageTable& Messages() const override;
};

} // namespace orvane
