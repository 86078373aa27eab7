#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Sprite.h"

#include <optional>
#include <string>

namespace orvane {

class CustomNetworkManager;
class NetworkDiscovery;
class Image;
class NetworkHandler;
class RectTransform;
class Text;

// Shows on the status panel that a search for the controller is under way and for how long: while
// the link is not connected the icon turns (in eighth turns, 8 a second), `elapsed` reads
// "m:ss since the search began" from the moment the search began (the first frame, or the loss), and after
// 10 s `hint` names what is searched and how (Hint) and what to check. While connected both labels are hidden
// and the icon stands still, showing the status component's `connected` icon instead of `searchingIcon`.
//
// Put it on the status panel: it works while the panel is shown, which is always while the link is
// down. Between its changes it asks for the next frame, so a sleeping window keeps it moving.
// Main thread only.
class SearchProgress final : public Component {
public:
    static constexpr double kHintAfterSeconds = 10;
    static constexpr double kStepsPerSecond = 8;

    Ref<NetworkHandler> status;
    Ref<NetworkDiscovery> discovery;
    // For the known or remembered address it tries; may be absent.
    Ref<CustomNetworkManager> manager;
    Ref<RectTransform> icon;
    Ref<Image> iconImage; // the icon's picture
    Sprite searchingIcon;
    Ref<Text> elapsed;
    Ref<Text> hint;

    void Update() override;
    // A hidden panel ends the display; the next showing counts from its own search.
    void OnDisable() override { _searchingSince.reset(); }

    // "m:ss" of whole seconds.
    static std::string Clock(double seconds);
    // What the search looks for, how, and what to check; names no secret: the known address the
    // manager connects to instead of searching, or the handshake and port, the broadcast address
    // and the subnets asked with their interfaces (those of the latest request), and the
    // remembered address being tried.
    static std::string Hint(const NetworkDiscovery& discovery, const CustomNetworkManager* manager);
    // Seconds since the search began, while the link is down and the panel shown.
    std::optional<double> searchedFor() const;

    void VisitReferences(ReferenceVisitor& visit) override {
        visit(status);
        visit(discovery);
        visit(manager);
        visit(icon);
        visit(iconImage);
        visit(elapsed);
        visit(hint);
    }

private:
    void Show(double searchedFor);
    void Hide();

    std::optional<double> _searchingSince;
};

} // namespace orvane
