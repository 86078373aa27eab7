/*
 * Sets the label's colour through one method that serves both the first frame and the message.
 */
#include "ui/ToggleTextColorChange.h"

#include "platform/ui/RequiredComponent.h"
#include "platform/ui/Text.h"

namespace orvane {

const MessageTable& ToggleTextColorChange::Messages() const {
    static const auto table = MessageTable::Of<ToggleTextColorChange>({
        {"ToggleTextColor", &ToggleTextColorChange::ToggleTextColor},
    });
    return table;
}

void ToggleTextColorChange::ToggleTextColor() {
    // Reads the toggle's present state instead of flipping the colour, so repeated messages give
    // the same result.
    RequiredComponent<Text>(*this).color = associatedToggle->isOn() ? onTextColor : offTextColor;
}

} // namespace orvane
