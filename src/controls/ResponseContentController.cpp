#include "controls/ResponseContentController.h"

#include "platform/runtime/Scene.h"

namespace orvane {

void ResponseContentController::OnEnable() {
    if (!scrollableContent)
        scrollableContent = scene().FindWithTag("Scrollable");
}

} // namespace orvane
