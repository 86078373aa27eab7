#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Toggle.h"

namespace orvane {

// Colours the label on its own object after a toggle: `onTextColor` while it is on, else
// `offTextColor`. Runs on its first frame and on "ToggleTextColor" (bound to the toggle's change).
class ToggleTextColorChange final : public Component {
public:
    Color offTextColor;
    Color onTextColor;
    Ref<Toggle> associatedToggle;

    void Start() override { ToggleTextColor(); }
    void ToggleTextColor();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(associatedToggle); }
};

} // namespace orvane
