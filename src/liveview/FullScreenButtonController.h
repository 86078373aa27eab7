#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"

namespace orvane {

class RectTransform;

// The full-screen control. A press turns the video view (`videoHousing`) and its overlay
// (`videoOverlay`) a quarter turn clockwise, gives both the canvas's size with width and height
// swapped and centres them on their parent, so the turned view covers the canvas (when its parent
// is centred on the canvas); the next press gives both the video view's size and position recorded
// on the first frame and turns them back. Each press also restarts the overlay's countdown.
//
// Sizes are set whatever the anchors: `sizeDelta` takes what the anchors' span does not give.
// Main thread only.
class FullScreenButtonController final : public Component {
public:
    Ref<RectTransform> videoHousing;
    Ref<RectTransform> videoOverlay;
    Ref<RectTransform> parentCanvas;
    float _originalHeight = 0;
    float _originalWidth = 0;
    Vector3 _originalPosition;
    bool _isFullScreen = false;

    void Start() override;
    void OnFullScreenToggle();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(videoHousing);
        visit(videoOverlay);
        visit(parentCanvas);
    }

private:
    void SetFullScreen(RectTransform& gm);
    void SetNormalScreen(RectTransform& gm);
};

} // namespace orvane
