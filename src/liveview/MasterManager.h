#pragma once

#include "liveview/VideoControlsManager.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace orvane {

// Holds a reference to the scene's VideoControlsManager; no behaviour of its own.
class MasterManager final : public Component {
public:
    Ref<VideoControlsManager> videoControlsManager;

    void VisitReferences(ReferenceVisitor& visit) override { visit(videoControlsManager); }
};

} // namespace orvane
