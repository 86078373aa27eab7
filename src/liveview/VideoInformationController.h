#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <string>

namespace orvane {

class Text;

// The label with the loaded headset's name, on the label's own object. Main thread only.
class VideoInformationController final : public Component {
public:
    Ref<Text> label;
    std::string videoInformationText;

    void Start() override;
    // Shows SideLoadController::deviceName.
    void UpdateVideoInformationLabel();

    void VisitReferences(ReferenceVisitor& visit) override { visit(label); }
};

} // namespace orvane
