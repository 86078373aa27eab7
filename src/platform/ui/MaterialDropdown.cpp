/*
 * Select stores the index through the checking setter, so a bad one throws before the list closes
 * or listeners run; listeners then see the new value.
 */
#include "platform/ui/MaterialDropdown.h"

#include <stdexcept>
#include <string>

namespace orvane {

void MaterialDropdown::SetValueWithoutNotify(int index) {
    if (index < 0 || static_cast<size_t>(index) >= options.size())
        throw std::out_of_range("dropdown option " + std::to_string(index) + " of " +
                                std::to_string(options.size()));
    _value = index;
}

void MaterialDropdown::Select(int index) {
    SetValueWithoutNotify(index);
    _expanded = false;
    onItemSelected.Invoke(index);
}

} // namespace orvane
