#pragma once

#include "platform/runtime/Component.h"

namespace orvane {

// The play/stop control, on the object of its Button and Image. A click:
// - nothing playing and a headset loaded: plays the loaded headset's medium stream, shows the
//   hub's stopSprite, sets the previous/next buttons and the name label for it, and starts the
//   overlay's countdown. A headset whose stream address cannot be built is refused with an error
//   line, and nothing else changes;
// - playing: stops (clearing the picture), shows playSprite, and stops the overlay's countdown
//   with the controls on full view;
// - nothing loaded: logs "Currently no loaded device in side load controller" and shows the toast
//   "Select a Hololens".
// Needs VideoControlsManager::Instance() (with its player) and OverlayController::Instance().
// Main thread only.
class PlayButtonController final : public Component {
public:
    void OnPlayButtonClicked();

    const MessageTable& Messages() const override;

private:
    // The two halves of starting playback; the first is false when the stream was refused.
    bool VideoControlsForPlay();
    void OverlayControlsForPlay();
};

} // namespace orvane
