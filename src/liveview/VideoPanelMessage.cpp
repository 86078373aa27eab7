/*
 * Each frame the panel's text is worked out afresh from the player's state, its last end and the
 * loaded headset, then written to the label, whose object is active only while there is text.
 * Composing also colours the play icon, so it is more than a query. What lasts between frames is
 * the headset noted at the latest play, which tells whether an ended stream belonged to the
 * headset loaded now.
 */
#include "liveview/VideoPanelMessage.h"

#include "liveview/NetworkVideoPlayer.h"
#include "liveview/SideLoadController.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace orvane {

void VideoPanelMessage::Update() {
    const std::string text = Compose();
    message->gameObject().SetActive(!text.empty());
    message->text = text;
}

std::optional<VideoPanelMessage::Headset> VideoPanelMessage::Loaded() {
    if (!SideLoadController::isSideLoaded)
        return std::nullopt;
    return Headset{SideLoadController::deviceName, SideLoadController::deviceIp};
}

std::string VideoPanelMessage::Compose() {
    const MediaPlayerState state = player->State();
    // The first frame after a Play tells which headset it is (a stream refused at once has
    // already ended by then): a pick made while it opens does not rename it.
    if (player->playCount() != _seenPlays) {
        _seenPlays = player->playCount();
        _played = Loaded();
    }

    const std::optional<Headset> loaded = Loaded();
    // After A's stream breaks off, its end text stays while A is loaded; loading B makes `_played`
    // differ, so B's prompt replaces it.
    const bool prompt = state == MediaPlayerState::Stopped && loaded &&
                        (player->LastEnd() == StreamEnd::None || _played != loaded);
    // Set before the early return below, so the icon goes back to `normal` once a stream opens.
    if (playIcon)
        playIcon->color = prompt ? emphasis : normal;
    if (state != MediaPlayerState::Stopped || !loaded)
        return "";
    if (prompt)
        return "<b>" + loaded->name + "</b>\nPress \u25B6 to watch";
    return EndText(loaded->name, player->LastEnd());
}

std::string VideoPanelMessage::EndText(const std::string& name, StreamEnd end) {
    switch (end) {
    case StreamEnd::None:
        return "";
    case StreamEnd::NeverOpened:
        return name + " does not answer";
    case StreamEnd::LoginRefused:
        return name + " refused the device-portal login";
    case StreamEnd::BrokeOff:
        break;
    }
    return name + "'s stream broke off";
}

void VideoPanelMessage::VisitReferences(ReferenceVisitor& visit) {
    visit(player);
    visit(message);
    visit(playIcon);
}

} // namespace orvane
