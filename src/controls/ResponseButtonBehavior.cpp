#include "controls/ResponseButtonBehavior.h"

#include "controls/ResponseManager.h"
#include "link/NetworkController.h"
#include "platform/device/Log.h"
#include "platform/net/NetworkWriteError.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Toast.h"

namespace orvane {

void ResponseButtonBehavior::Start() {
    buttonMetaData = GetComponent<ButtonMetaData>();
    GameObject* information = scene().FindWithTag("CID");
    // A missing object and an object without a Text both end as null. That is logged once here and
    // leaves the button usable.
    CharacterInformationDisplayText = information ? information->GetComponent<Text>() : nullptr;
    if (!CharacterInformationDisplayText)
        log::Error("No label tagged \"CID\" in the scene: response notices will not name the character");
}

void ResponseButtonBehavior::HideSentHighlight() {
    if (sentHighlight)
        sentHighlight->SetActive(false);
}

void ResponseButtonBehavior::OnPressButton() {
    for (NetworkController* controller : scene().FindObjectsOfType<NetworkController>())
        if (controller->isLocalPlayer()) {
            SendResponse(*controller);
            // Stopping at the first local controller keeps one press to one command.
            return;
        }
}

// The notice follows the send, so that it never claims a send the link refused.
void ResponseButtonBehavior::SendResponse(NetworkController& controller) {
    const ButtonMetaData& data = *buttonMetaData;
    try {
        controller.Send<"CmdResponseTrigger">(data.dataForControllerPatientName,
                                              data.dataForControllerCannedResponse);
    } catch (const NetworkWriteError& refused) {
        log::Error("Response \"{}\" not sent: {}", data.dataForControllerCannedResponse, refused.what());
        Toast::Show(scene(), std::string(kNotSentNotice));
        return;
    }
    const std::string information =
        CharacterInformationDisplayText ? CharacterInformationDisplayText->text : "";
    Toast::Show(scene(), "Response sent for " + information);
    if (ResponseManager* board = ResponseManager::Instance())
        board->onResponseSent.Invoke(data.dataForControllerPatientName, data.dataForControllerCannedResponse);
    if (sentHighlight) {
        sentHighlight->SetActive(true);
        // A timer of the scene, so that a window that sleeps while nothing moves still wakes for it.
        CancelInvoke("HideSentHighlight");
        Invoke("HideSentHighlight", kSentHighlightSeconds);
    }
}

const MessageTable& ResponseButtonBehavior::Messages() const {
    static const auto table = MessageTable::Of<ResponseButtonBehavior>({
        {"OnPressButton", &ResponseButtonBehavior::OnPressButton},
        {"HideSentHighlight", &ResponseButtonBehavior::HideSentHighlight},
    });
    return table;
}

void ResponseButtonBehavior::VisitReferences(ReferenceVisitor& visit) {
    visit(buttonMetaData);
    visit(CharacterInformationDisplayText);
    visit(sentHighlight);
}

} // namespace orvane
