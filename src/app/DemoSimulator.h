#pragma once

#include "platform/net/NetworkManager.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <functional>

namespace orvane {

// For `--demo` alone: `wait` seconds after its first frame, when the link is neither up nor being
// set up (no simulator answered discovery), calls `startSimulator` once. Main thread.
class DemoSimulator final : public Component {
public:
    Ref<NetworkManager> manager;
    double wait = 2.5;
    std::function<void()> startSimulator;

    void Start() override { Invoke("StartIfAlone", wait); }
    void StartIfAlone();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(manager); }
};

} // namespace orvane
