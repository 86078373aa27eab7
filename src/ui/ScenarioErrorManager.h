#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"

namespace orvane {

// Shows `ScenarioErrorMessage` while its own object has fewer than two children (the scenario
// brought too little to list), and hides it otherwise.
class ScenarioErrorManager final : public Component {
public:
    Ref<GameObject> ScenarioErrorMessage;

    void Start() override;
    void Update() override;

    void VisitReferences(ReferenceVisitor& visit) override { visit(ScenarioErrorMessage); }
};

} // namespace orvane
