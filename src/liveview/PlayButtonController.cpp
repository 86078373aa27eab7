/*
 * Decides from the player's state and the loaded headset whether a click starts, stops or asks for
 * a selection. Starting has two stages: the video side, which can refuse, and then the overlay's
 * countdown. No playing flag is kept here; each click asks the player again, which lets the
 * previous/next controls restart playback with two clicks.
 */
#include "liveview/PlayButtonController.h"

#include "liveview/OverlayController.h"
#include "liveview/ScrubButtonController.h"
#include "liveview/SideLoadController.h"
#include "liveview/VideoControlsManager.h"
#include "liveview/VideoInformationController.h"
#include "platform/device/Log.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RequiredComponent.h"
#include "platform/ui/Toast.h"

namespace orvane {

namespace {

// Gives a missing hub an error that names it, in place of a null dereference at the caller.
VideoControlsManager& Hub() {
    VideoControlsManager* hub = VideoControlsManager::Instance();
    if (!hub)
        throw NullReferenceError("no VideoControlsManager");
    return *hub;
}

OverlayController& Overlay() {
    OverlayController* overlay = OverlayController::Instance();
    if (!overlay)
        throw NullReferenceError("no OverlayController");
    return *overlay;
}

template <typename T> T& RequiredOn(const Ref<GameObject>& object) {
    if (T* found = object->GetComponent<T>())
        return *found;
    throw NullReferenceError("no " + std::string(TypeNameOf<T>()) + " on '" + object->Path() + "'");
}

} // namespace

const MessageTable& PlayButtonController::Messages() const {
    static const auto table = MessageTable::Of<PlayButtonController>(
        {{"OnPlayButtonClicked", &PlayButtonController::OnPlayButtonClicked}});
    return table;
}

void PlayButtonController::OnPlayButtonClicked() {
    VideoPlayer& player = *Hub().mediaPlayer;
    if (!player.IsPlaying() && SideLoadController::isSideLoaded) {
        // After a refusal the overlay keeps its stopped state, so the controls do not fade away
        // with nothing playing.
        if (VideoControlsForPlay())
            OverlayControlsForPlay();
        return;
    }
    // A playing stream is stopped whatever headset is loaded, even one picked since it started.
    if (player.IsPlaying()) {
        player.Stop(ClearPicture::Yes);
        RequiredComponent<Image>(*this).sprite = Hub().playSprite;
        OverlayController& overlay = Overlay();
        // The flag makes the overlay ignore taps and hold its timer; the call after it cancels a
        // running fade-out and shows the controls. Both are needed for them to stay visible.
        overlay.isStopped = true;
        overlay.StopTimersAndDisplayControls();
        return;
    }
    log::Debug("Currently no loaded device in side load controller");
    Toast::Show(scene(), "Select a Hololens");
}

bool PlayButtonController::VideoControlsForPlay() {
    VideoControlsManager& hub = Hub();
    const std::optional<std::string> path = SideLoadController::GetPlaybackPath();
    // Resolved before anything is touched, so a refusal leaves the source, sprite, scrub buttons
    // and label unchanged.
    if (!path) {
        log::Error("Not playing {}: its stream address was refused", SideLoadController::deviceName);
        return false;
    }
    hub.mediaPlayer->SetSourcePath(*path);
    hub.mediaPlayer->Play();
    RequiredComponent<Image>(*this).sprite = hub.stopSprite;
    // The controller on the previous button sets the visibility of both scrub buttons.
    RequiredOn<ScrubButtonController>(hub.previousScrubButton).DetermineScrubButtonActiveState();
    RequiredOn<VideoInformationController>(hub.videoInformationDisplay).UpdateVideoInformationLabel();
    return true;
}

void PlayButtonController::OverlayControlsForPlay() {
    OverlayController& overlay = Overlay();
    overlay.fadeTimer = OverlayController::kShowSeconds;
    overlay.startFadeIn = true;
    // While this is true, FixedUpdate puts the timer back to 3 s on every step and the countdown
    // would never finish.
    overlay.isStopped = false;
}

} // namespace orvane
