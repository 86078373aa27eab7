#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <string>
#include <string_view>

namespace orvane {

class GameObject;
class Text;

// The microphone notice: a card in the scene's top layer (the info panel, tagged
// "MicrophoneRequest") with a title, a message and a close control. While `windowOpen` and the
// record-audio permission is not granted, each frame's step (DoMyWindow) shows the card and says
// what is wrong: "No microphone found" with `noMicrophoneText` when no capture device opens,
// "Permissions Request Dialog" with `permissionText` when the permission is refused. The card
// takes the taps over its area, nothing beneath fires. CloseWindow (bound to the close control)
// puts it away for good; the talk control goes on showing the state. Once the permission is there
// the card is switched off.
//
// `infoPanel` is set in the scene; without it the step looks for a switched-on object tagged
// "MicrophoneRequest", and with none logs an error on each frame.
//
// Main thread only.
class PermissionsRationaleDialog : public Component {
public:
    static constexpr std::string_view kPermissionTitle = "Permissions Request Dialog";
    static constexpr std::string_view kNoMicrophoneTitle = "No microphone found";

    bool windowOpen = true;
    Ref<GameObject> infoPanel;
    Ref<Text> title;
    Ref<Text> message;
    std::string permissionText;
    std::string noMicrophoneText;

    void Update() override;
    void DoMyWindow(bool noMicrophone);
    void CloseWindow();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(infoPanel);
        visit(title);
        visit(message);
    }
};

} // namespace orvane
