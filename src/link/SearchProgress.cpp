/*
 * Drives the search display from the link state, once per Update. While the link is down, Update
 * fixes the start time and passes the time since then to Show, which turns the icon, writes the
 * clock and, later, the hint. Once connected, or without a status component, it clears the start
 * time and calls Hide, so the next search counts from zero. Everything shown derives from that one
 * start time.
 */
#include "link/SearchProgress.h"

#include "link/CustomNetworkManager.h"
#include "link/NetworkHandler.h"
#include "platform/net/NetworkDiscovery.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <fmt/format.h>

namespace orvane {

std::string SearchProgress::Clock(double seconds) {
    // Rounds down, so a second shows only once it is complete: 75.9 becomes 75 and reads "1:15".
    // Minutes do not roll over into hours; 3600 reads "60:00".
    const auto whole = static_cast<long long>(std::floor(seconds));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

std::string SearchProgress::Hint(const NetworkDiscovery& discovery, const CustomNetworkManager* manager) {
    // A known address replaces the search, so none of the broadcast details below apply.
    if (manager && manager->knownAddress)
        return fmt::format("Connecting to the controller at {}:{} (controller.address), without searching.\n"
                           "Check that the controller is running there and that this device can reach it.",
                           manager->knownAddress->Host(), manager->knownAddress->Port());
    const std::string handshake =
        discovery.handshake ? fmt::format("handshake {}", *discovery.handshake) : "no handshake set";
    std::string asked = discovery.broadcastAddress;
    for (const NetworkDiscovery::DirectedBroadcast& directed : discovery.directedBroadcasts())
        asked += fmt::format(", {} ({})", directed.destination.AddressText(), directed.interfaceName);
    std::string hint = fmt::format("Looking for a controller with {} on UDP port {}, asking {}", handshake,
                                   discovery.port, asked);
    // An empty list of directed broadcasts has two causes; the interface setting is tested first
    // because it would explain the empty list by itself.
    if (!discovery.interfaces.IncludesAny())
        hint += "; no interface's own subnet (discovery.interfaces)";
    else if (discovery.directedBroadcasts().empty())
        hint += "; no other network is up";
    hint += ".\n";
    if (manager && manager->rememberedAttempt())
        hint += fmt::format("Trying the last controller, at {}:{}.\n", manager->rememberedAttempt()->Host(),
                            manager->rememberedAttempt()->Port());
    return hint + "Check that the controller is running, on the same network, with the same handshake.";
}

std::optional<double> SearchProgress::searchedFor() const {
    if (!_searchingSince || !isActiveAndEnabled())
        return std::nullopt;
    return scene().time() - *_searchingSince;
}

void SearchProgress::Update() {
    if (!status || status->state == NetworkHandler::State::connected) {
        _searchingSince.reset();
        Hide();
        return;
    }
    // Set only on the first frame of a search; later frames must keep it or the clock would stand
    // still.
    if (!_searchingSince)
        _searchingSince = scene().time();
    Show(scene().time() - *_searchingSince);
}

void SearchProgress::Show(double searchedFor) {
    // Whole steps, so the icon jumps instead of gliding. At 1.3 s the step is 10, which is 2
    // within the turn of eight, giving -90 degrees.
    const double step = std::floor(searchedFor * kStepsPerSecond);
    if (iconImage)
        iconImage->sprite = searchingIcon;
    if (icon)
        icon->localRotationZ = -45.0f * static_cast<float>(std::fmod(step, 8.0)); // clockwise
    if (elapsed) {
        elapsed->gameObject().SetActive(true);
        elapsed->text = Clock(searchedFor) + " since the search began";
    }
    const bool hinting = searchedFor >= kHintAfterSeconds;
    if (hint) {
        // Hint needs a discovery component, so without one the label stays hidden even after the
        // delay.
        hint->gameObject().SetActive(hinting && discovery);
        if (hinting && discovery)
            hint->text = Hint(*discovery, manager.get());
    }
    // Asks for the moment the next step begins, counted from the start so that delays do not add
    // up: step 10 asks for 1.375 s. Update has set the start time before calling.
    RequestFrameAt(*_searchingSince + (step + 1) / kStepsPerSecond);
}

void SearchProgress::Hide() {
    if (icon)
        icon->localRotationZ = 0;
    // Update also comes here when there is no status component, and then there is no icon to take.
    if (iconImage && status)
        iconImage->sprite = status->connected;
    if (elapsed)
        elapsed->gameObject().SetActive(false);
    if (hint)
        hint->gameObject().SetActive(false);
}

} // namespace orvane
