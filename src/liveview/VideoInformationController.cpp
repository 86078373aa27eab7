/*
 * Copies the loaded headset's name into the text component on the same object, looking that
 * component up in Start or at an earlier update.
 */
#include "liveview/VideoInformationController.h"

#include "liveview/SideLoadController.h"
#include "platform/ui/RequiredComponent.h"
#include "platform/ui/Text.h"

namespace orvane {

void VideoInformationController::Start() {
    label = RequiredComponent<Text>(*this);
}

void VideoInformationController::UpdateVideoInformationLabel() {
    videoInformationText = SideLoadController::deviceName;
    // Playback may start before the label's first frame.
    if (!label)
        label = RequiredComponent<Text>(*this);
    label->text = videoInformationText;
}

} // namespace orvane
