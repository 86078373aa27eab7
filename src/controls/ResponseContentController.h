#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"

namespace orvane {

// Sits on the response list's scroll area and keeps hold of its scrolling content: when none is
// set in the scene, it takes the object tagged "Scrollable" each time it is enabled.
class ResponseContentController final : public Component {
public:
    Ref<GameObject> scrollableContent;

    void OnEnable() override;

    void VisitReferences(ReferenceVisitor& visit) override { visit(scrollableContent); }
};

} // namespace orvane
