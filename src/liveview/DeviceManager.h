#pragma once

#include "liveview/VideoPlayer.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Sprite.h"

#include <string>

namespace orvane {

class Text;

// A simple stream panel with its own play/pause toggle. StartStream plays a headset's
// low-quality live stream (address built by DevicePortalAddress with the devicePortalUser and
// devicePortalPassword settings), shows `videoPanel` and names the headset in `streamName`; while
// `isPlaying` is set a call stops the player instead. An address that cannot be built is refused
// with an error line, and nothing changes. `videoPanel` defaults to the object named
// "Video Housing" on the first frame. Main thread only.
//
//   deviceManager.StartStream("192.168.1.20", "Hololens 1");
class DeviceManager final : public Component {
public:
    bool isPlaying = false;
    Ref<GameObject> videoPanel;
    Ref<Text> streamName;
    Ref<VideoPlayer> mediaPlayer;
    // Icon slots, kept with the panel's scene data.
    Sprite playSprite;
    Sprite pauseSprite;
    Sprite muteSprite;
    Sprite unMuteSprite;

    void Start() override;
    void StartStream(const std::string& IpAddress, const std::string& deviceName);
    void OnPlayPress();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override {
        visit(videoPanel);
        visit(streamName);
        visit(mediaPlayer);
    }
};

} // namespace orvane
