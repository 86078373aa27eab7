#include "ui/CustomMaterialDropdownTrigger.h"

#include "platform/device/Log.h"

namespace orvane {

const MessageTable& CustomMaterialDropdownTrigger::Messages() const {
    static const auto table = MessageTable::Of<CustomMaterialDropdownTrigger>({
        {"OnDropdownItemSelected", &CustomMaterialDropdownTrigger::OnDropdownItemSelected},
    });
    return table;
}

void CustomMaterialDropdownTrigger::Start() {
    m_Dropdown = GetComponent<MaterialDropdown>();
    log::Debug("Starting Dropdown Value: {}", m_Dropdown->value());
    option.text = "test text";
    m_Dropdown->options.push_back(option);
}

// A missing dropdown throws NullReferenceError here, which the scene writes to the error log.
void CustomMaterialDropdownTrigger::OnDropdownItemSelected() {
    log::Debug("Updated Dropdown Value: {}", m_Dropdown->value());
}

} // namespace orvane
