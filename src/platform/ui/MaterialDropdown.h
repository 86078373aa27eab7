#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace orvane {

// One entry of a dropdown list.
struct OptionData {
    std::string text;
    Sprite icon;
};

// The widget kit's dropdown: a list of options and the selected index. The renderer opens the
// list (Expand) and reports the pick (Select), which closes it and raises onItemSelected with the
// index.
class MaterialDropdown final : public Component {
public:
    std::vector<OptionData> options;
    UiEvent<int> onItemSelected;

    int value() const { return _value; }
    // Selects option `index` and raises onItemSelected; throws std::out_of_range for an index
    // outside the options.
    void Select(int index);
    void SetValueWithoutNotify(int index);

    bool expanded() const { return _expanded; }
    void Expand() { _expanded = true; }
    void Collapse() { _expanded = false; }

    void VisitReferences(ReferenceVisitor& visit) override { onItemSelected.VisitReferences(visit); }

private:
    int _value = 0;
    bool _expanded = false;
};

} // namespace orvane
