#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/MaterialDropdown.h"

namespace orvane {

// Logs the selection of the dropdown on its own object, and adds one option ("test text") to it
// on its first frame. "OnDropdownItemSelected" is bound to the dropdown's selection event.
class CustomMaterialDropdownTrigger final : public Component {
public:
    Ref<MaterialDropdown> m_Dropdown;
    OptionData option;

    void Start() override;
    void OnDropdownItemSelected();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(m_Dropdown); }
};

} // namespace orvane
