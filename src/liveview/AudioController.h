#pragma once

#include "liveview/VideoPlayer.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Sprite.h"

namespace orvane {

class Image;

// The mute control, on the object of its Button and Image. Each press flips between muted (the
// player's sound off, `audioMuteSprite`) and sound on (`audioOnSprite`), starting with sound on;
// stopping or changing headset does not reset it. Main thread only.
class AudioController final : public Component {
public:
    Ref<VideoPlayer> mediaPlayer;
    Sprite audioOnSprite;
    Sprite audioMuteSprite;
    Ref<Image> _buttonIcon;
    bool _isAudioDisabled = false;

    void Awake() override;
    void disableEnableAudio();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(mediaPlayer);
        visit(_buttonIcon);
    }
};

} // namespace orvane
