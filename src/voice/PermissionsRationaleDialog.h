#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace orvane {

class GameObject;
class ModalWindow;

// The rationale for the microphone permission: a modal window "Permissions Request Dialog",
// 300 x 100 pixels, centred on the screen (each half of the screen size a whole number), drawn on
// every GUI pass while `windowOpen` and while the record-audio permission is refused. Its content
// step (DoMyWindow) switches on the object tagged "MicrophoneRequest", the info panel; with no
// such object it logs an error and the window stays empty. The window has no close control, so it
// is not drawn while the permission is granted: a working remote is never locked behind it; when
// the permission comes, the info panel is switched off again.
//
// Main thread only.
class PermissionsRationaleDialog : public Component {
public:
    static constexpr int kDialogWidth = 300;
    static constexpr int kDialogHeight = 100;

    bool windowOpen = true;
    Ref<GameObject> infoPanel;

    void OnGUI() override;
    void DoMyWindow();

    void VisitReferences(ReferenceVisitor& visit) override { visit(infoPanel); }
};

} // namespace orvane
