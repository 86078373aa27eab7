#pragma once

#include "platform/runtime/Component.h"

#include <string>
#include <utility>

namespace orvane {

// What one response button sends and shows: filled once by the response board when it makes the
// button, read by the button's ResponseButtonBehavior when pressed. Plain data.
class ButtonMetaData final : public Component {
public:
    std::string dataForControllerCannedResponse; // the response text to send
    std::string dataForControllerPatientName;    // the patient who is to say it
    std::string dataForButton;                   // the label the button shows

    void SetDataForController(std::string patientName, std::string cannedResponse) {
        dataForControllerPatientName = std::move(patientName);
        dataForControllerCannedResponse = std::move(cannedResponse);
    }
    const std::string& GetDataForControllerPatientName() const { return dataForControllerPatientName; }
    const std::string& GetDataForControllerCannedResponse() const { return dataForControllerCannedResponse; }
    void SetDataForButton(std::string label) { dataForButton = std::move(label); }
    const std::string& GetDataForButton() const { return dataForButton; }
};

} // namespace orvane
