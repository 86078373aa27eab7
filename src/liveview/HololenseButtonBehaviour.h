#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <string>

namespace orvane {

class Text;

// One headset button. A press loads its headset into SideLoadController and highlights it: the
// label turns off-white and `pressedIndicator` shows, while every other button of the manager's
// list turns back to black text without indicator. Pressing the headset that is already loaded
// (same address) also shows the toast "<name> is already selected". A HeadsetHealthView on the
// button takes the label's colour with it.
//
// Lives on the root of the button template, with a Button and, somewhere under it, the label (the
// first Text of the subtree). The click handler is registered on the entry's first frame.
class HololenseButtonBehaviour final : public Component {
public:
    Color _blackText = Rgba8(54, 58, 59, 255);
    Color _offWhiteText = Rgba8(221, 228, 223, 255);
    std::string myIP;
    std::string myName;
    int32_t myIndex = 0;
    Ref<GameObject> pressedIndicator;
    bool isSelected = false;

    void Start() override;

    void CheckIfSideLoaded();
    void UpdateSelectedState();
    void DisableSelectedState();
    void SetMyDeviceInfo(std::string incomingName, std::string incomingIP, int32_t incomingIndex);
    // The first Text of the entry's subtree, which shows the name; throws NullReferenceError if none.
    Text& label() const;

    void VisitReferences(ReferenceVisitor& visit) override { visit(pressedIndicator); }

private:
    static constexpr Color Rgba8(int r, int g, int b, int a) {
        return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255,
                static_cast<float>(a) / 255};
    }

    void OnClick();
    void ShowSelected(bool selected);
};

} // namespace orvane
