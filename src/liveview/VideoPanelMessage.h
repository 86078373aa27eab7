#pragma once

#include "liveview/NetworkVideoPlayer.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

class Image;
class Text;

// Says in the video panel what the loaded headset's stream does, where the picture would be:
// - loaded and not playing: its name and "Press ▶ to watch", with the play control's icon in
//   `emphasis`;
// - opening or playing: nothing (the spinner shows while it opens);
// - a stream that never showed a picture: "<name> does not answer"; one that broke off after it
//   had: "<name>'s stream broke off". Shown until the next Play or Stop, or another headset is
//   loaded. The name is the headset's that was played.
// Nothing is loaded: nothing shown. On the video housing; main thread only.
class VideoPanelMessage final : public Component {
public:
    Ref<NetworkVideoPlayer> player;
    Ref<Text> message; // hidden while it has nothing to say
    Ref<Image> playIcon;
    Color normal{0.93f, 0.94f, 0.95f, 1};
    Color emphasis{0.16f, 0.55f, 0.96f, 1};

    void Update() override;

    void VisitReferences(ReferenceVisitor& visit) override;

private:
    struct Headset {
        std::string name;
        std::string address;
        bool operator==(const Headset&) const = default;
    };
    static std::optional<Headset> Loaded();
    std::string Compose();

    std::optional<Headset> _played; // the headset of the last stream played
    std::uint64_t _seenPlays = 0;   // the player's plays when `_played` was taken
};

} // namespace orvane
