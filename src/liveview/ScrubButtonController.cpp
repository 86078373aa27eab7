/*
 * Steps the pick to a neighbouring headset by clicking other controls in code. The list entry's
 * click loads and highlights the headset, then the play control is clicked twice to change the
 * stream. Starting playback in turn calls DetermineScrubButtonActiveState, which shows or hides
 * the two buttons for the new position.
 */
#include "liveview/ScrubButtonController.h"

#include "liveview/HololenseManager.h"
#include "liveview/SideLoadController.h"
#include "liveview/VideoControlsManager.h"
#include "platform/device/Log.h"
#include "platform/ui/Button.h"

namespace orvane {

namespace {

// Runs the listeners of a real press, so the loading and highlighting rules stay in the entry's
// own handler.
void Click(const Ref<GameObject>& object) {
    Button* button = object->GetComponent<Button>();
    if (!button)
        throw NullReferenceError("no Button on '" + object->Path() + "'");
    button->onClick.Invoke();
}

} // namespace

const MessageTable& ScrubButtonController::Messages() const {
    static const auto table = MessageTable::Of<ScrubButtonController>({
        {"OnPreviousButtonPress", &ScrubButtonController::OnPreviousButtonPress},
        {"OnNextButtonPress", &ScrubButtonController::OnNextButtonPress},
    });
    return table;
}

void ScrubButtonController::OnPreviousButtonPress() {
    DisplayWarningMessage();
    HololenseManager* manager = HololenseManager::Instance();
    if (!manager)
        return;
    const int64_t i = SideLoadController::deviceIndex;
    // From index 2 this goes to entry 1; at 0 it does nothing. The size check matters because the
    // pick outlives the list: index 5 with 3 entries left is ignored.
    if (i > 0 && static_cast<size_t>(i - 1) < manager->hololensButtons().size())
        SwitchTo(static_cast<size_t>(i - 1));
}

void ScrubButtonController::OnNextButtonPress() {
    DisplayWarningMessage();
    HololenseManager* manager = HololenseManager::Instance();
    if (!manager)
        return;
    const int64_t i = SideLoadController::deviceIndex;
    // The sign is tested before the cast, since a negative value would become a huge size_t. With
    // 6 entries, index 5 gives 6 and stops there.
    if (i + 1 >= 0 && static_cast<size_t>(i + 1) < manager->hololensButtons().size())
        SwitchTo(static_cast<size_t>(i + 1));
}

void ScrubButtonController::SwitchTo(size_t index) {
    // The entry is clicked first so that the new headset is loaded when playback asks for its
    // path.
    Click(HololenseManager::Instance()->hololensButtons()[index]);
    AutoStopAndStartPlayback();
}

void ScrubButtonController::AutoStopAndStartPlayback() {
    VideoControlsManager* hub = VideoControlsManager::Instance();
    if (!hub)
        throw NullReferenceError("no VideoControlsManager");
    // While a stream plays, the first click stops it and the second starts the headset just
    // picked.
    Click(hub->playbackControlButton);
    Click(hub->playbackControlButton);
}

void ScrubButtonController::DetermineScrubButtonActiveState() {
    HololenseManager* manager = HololenseManager::Instance();
    if (!manager)
        return;
    const auto n = static_cast<int64_t>(manager->hololensButtons().size());
    const int64_t i = SideLoadController::deviceIndex;
    // With 3 entries, index 0 shows only next, 1 shows both and 2 shows only previous. A single
    // entry hides both, which is why it is tested before the ends. An empty list or an index
    // outside it falls through to both shown, where the press handlers' range checks still apply.
    if (n == 1)
        SetScrubButtonActiveStates(false, false);
    else if (i == 0 && n >= 2)
        SetScrubButtonActiveStates(false, true);
    else if (n >= 2 && i == n - 1)
        SetScrubButtonActiveStates(true, false);
    else
        SetScrubButtonActiveStates(true, true);
}

void ScrubButtonController::SetScrubButtonActiveStates(bool previousState, bool nextState) {
    VideoControlsManager* hub = VideoControlsManager::Instance();
    if (!hub)
        throw NullReferenceError("no VideoControlsManager");
    hub->previousScrubButton->SetActive(previousState);
    hub->nextScrubButton->SetActive(nextState);
}

// Only logs: the caller carries on, and its index check decides whether anything is clicked.
void ScrubButtonController::DisplayWarningMessage() {
    if (!SideLoadController::isSideLoaded)
        log::Debug("nothing to side load");
}

} // namespace orvane
