#pragma once

#include "platform/runtime/Component.h"

namespace orvane {

// The previous and next headset buttons (one on each). Previous presses the button of the headset
// before the loaded one, next the one after it, and then the play/stop control twice, which stops
// the old stream and starts the new one. Neither wraps around: at the first (last) headset, or
// with a loaded position that no longer exists, nothing happens. With no headset loaded the
// position is 0, so next loads the second headset.
//
// DetermineScrubButtonActiveState shows previous and next for the loaded headset's position (it
// runs when playback starts): one headset hides both, the first hides previous, the last hides
// next. Main thread only.
class ScrubButtonController final : public Component {
public:
    void OnPreviousButtonPress();
    void OnNextButtonPress();
    void DetermineScrubButtonActiveState();
    // Logs "nothing to side load" while no headset is loaded.
    void DisplayWarningMessage();

    const MessageTable& Messages() const override;

private:
    void SetScrubButtonActiveStates(bool previousState, bool nextState);
    // Presses the headset button at `index` and then the play/stop control twice.
    void SwitchTo(size_t index);
    static void AutoStopAndStartPlayback();
};

} // namespace orvane
