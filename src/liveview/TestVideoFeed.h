#pragma once

#include "liveview/VideoPlayer.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace orvane {

// The test panel's two buttons. Left plays the low-quality live stream of the headset named by
// the testHeadsetAddress setting (address built by DevicePortalAddress; an unset setting or an
// address that cannot be built is refused with an error line, after the old stream stopped);
// right plays TestVideos/testvid5.flv from the asset folder. Each stops what plays first.
// Main thread only.
class TestVideoFeed final : public Component {
public:
    Ref<VideoPlayer> mediaPlayer;

    void OnLeftButtonPressed();
    void OnRightButtonPressed();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(mediaPlayer); }

private:
    void StopIfPlaying();
};

} // namespace orvane
