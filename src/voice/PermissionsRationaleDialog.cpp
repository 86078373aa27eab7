#include "voice/PermissionsRationaleDialog.h"

#include "platform/device/Log.h"
#include "platform/device/Permissions.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/ModalWindow.h"

namespace orvane {

void PermissionsRationaleDialog::OnGUI() {
    if (!windowOpen)
        return;
    if (Permissions::Current().HasUserAuthorizedPermission(kRecordAudioPermission)) {
        if (infoPanel && infoPanel->activeSelf())
            infoPanel->SetActive(false);
        return;
    }
    ModalWindow& gui = ModalWindow::Of(scene());
    const int halfWidth = static_cast<int>(gui.screenSize.x) / 2;
    const int halfHeight = static_cast<int>(gui.screenSize.y) / 2;
    const Rect rect{static_cast<float>(halfWidth - kDialogWidth / 2),
                    static_cast<float>(halfHeight - kDialogHeight / 2), kDialogWidth, kDialogHeight};
    // The window has no close control, so it must not take the screen: without a microphone the
    // rest of the remote (responses, patients, video) still works under it.
    gui.Window(
        0, rect, "Permissions Request Dialog", [this](ModalWindow::Content&) { DoMyWindow(); },
        ModalWindow::Input::PassesThrough);
}

void PermissionsRationaleDialog::DoMyWindow() {
    GameObject* panel = scene().FindWithTag("MicrophoneRequest");
    if (panel == nullptr) {
        log::Error("PermissionsRationaleDialog: no active object tagged \"MicrophoneRequest\".");
        return;
    }
    infoPanel = panel;
    panel->SetActive(true);
}

} // namespace orvane
