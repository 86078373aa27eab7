#include "ui/sizeControl.h"

#include "platform/device/Log.h"

namespace orvane {

void sizeControl::Update() {
    // Kept as a trace of the frames it runs in, at the verbose level so it does not flood the log.
    log::Verbose("test");
    const Rect area = parent->rect();
    myRectTransform->sizeDelta = {area.height, area.width};
}

} // namespace orvane
