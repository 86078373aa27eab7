#pragma once

#include "liveview/MochHololensData.h"
#include "liveview/VideoPlayer.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Sprite.h"

#include <string>

namespace orvane {

// The hub of the video controls: the media player (taken, when the component is created, from the
// scene object tagged VideoPlayer::kTag), the icons of the play/stop control and the controls
// themselves. On its first frame it lists the mock headsets of `_mochHololensData` (none, as
// built) and adds a headset button for each.
//
// One per scene: a second hub destroys its own object when it is created. Main thread only.
//
//   if (auto* hub = VideoControlsManager::Instance())
//       hub->playbackControlButton->GetComponent<Button>()->onClick.Invoke();
class VideoControlsManager final : public Component {
public:
    // The live hub, or null once it is destroyed or before one is created.
    static VideoControlsManager* Instance();

    MochHololensData _mochHololensData;
    Ref<VideoPlayer> mediaPlayer;
    Sprite playSprite;
    Sprite stopSprite;
    // Icon slots of the other controls, kept with the hub's scene data.
    Sprite previousSprite;
    Sprite nextSprite;
    Sprite audioSprite;
    Sprite muteSprite;
    Sprite enlargeSprite;
    std::string activeHololensName;
    Ref<GameObject> videoInformationDisplay;
    Ref<GameObject> playbackControlButton;
    Ref<GameObject> _audioControlButton;
    Ref<GameObject> previousScrubButton;
    Ref<GameObject> nextScrubButton;
    Ref<GameObject> _enlargePlayerButton;

    void Awake() override;
    void Start() override;

    void VisitReferences(ReferenceVisitor& visit) override;

private:
    // The live one, held weakly (see docs/architecture.md, single instances).
    static inline Ref<VideoControlsManager> _instance;

    void TestDataSetup();
};

} // namespace orvane
