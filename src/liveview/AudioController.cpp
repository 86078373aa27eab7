/*
 * Keeps one mute flag and applies it to both the player and the button's picture on each press,
 * using the Image found in Awake.
 */
#include "liveview/AudioController.h"

#include "platform/ui/Image.h"
#include "platform/ui/RequiredComponent.h"

namespace orvane {

const MessageTable& AudioController::Messages() const {
    static const auto table =
        MessageTable::Of<AudioController>({{"disableEnableAudio", &AudioController::disableEnableAudio}});
    return table;
}

void AudioController::Awake() {
    _buttonIcon = RequiredComponent<Image>(*this);
}

void AudioController::disableEnableAudio() {
    _isAudioDisabled = !_isAudioDisabled;
    // The flag has already flipped, so the first press gives Mute(true) and the muted picture.
    mediaPlayer->Mute(_isAudioDisabled);
    _buttonIcon->sprite = _isAudioDisabled ? audioMuteSprite : audioOnSprite;
}

} // namespace orvane
