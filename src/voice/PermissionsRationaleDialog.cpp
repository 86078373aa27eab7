/*
 * Polls the record-audio permission once a frame and drives the notice card from the answer.
 * Granted switches the card off; any other state goes to DoMyWindow, which fills in the texts and
 * switches the card on. The state is not stored, so a change in the permission shows at the next
 * Update.
 */
#include "voice/PermissionsRationaleDialog.h"

#include "platform/device/Log.h"
#include "platform/device/Permissions.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Text.h"

namespace orvane {

void PermissionsRationaleDialog::Update() {
    if (!windowOpen)
        return;
    const PermissionState state = Permissions::Current().StateOf(kRecordAudioPermission);
    if (state == PermissionState::Granted) {
        if (infoPanel && infoPanel->activeSelf())
            infoPanel->SetActive(false);
        return;
    }
    DoMyWindow(state == PermissionState::Unavailable);
}

void PermissionsRationaleDialog::DoMyWindow(bool noMicrophone) {
    // Looked up again on each call while the reference is empty, so a card that appears later is
    // still picked up.
    if (!infoPanel)
        infoPanel = scene().FindWithTag("MicrophoneRequest");
    if (!infoPanel) {
        log::Error("PermissionsRationaleDialog: no active object tagged \"MicrophoneRequest\".");
        return;
    }
    if (title)
        title->text = noMicrophone ? kNoMicrophoneTitle : kPermissionTitle;
    if (message)
        message->text = noMicrophone ? noMicrophoneText : permissionText;
    infoPanel->SetActive(true);
}

void PermissionsRationaleDialog::CloseWindow() {
    // With this false, Update returns before it reaches DoMyWindow, so the next frame does not
    // bring the card back.
    windowOpen = false;
    if (infoPanel)
        infoPanel->SetActive(false);
}

const MessageTable& PermissionsRationaleDialog::Messages() const {
    static const auto table = MessageTable::Of<PermissionsRationaleDialog>(
        {{"CloseWindow", &PermissionsRationaleDialog::CloseWindow}});
    return table;
}

} // namespace orvane
