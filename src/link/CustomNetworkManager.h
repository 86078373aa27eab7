#pragma once

#include "link/LastController.h"
#include "platform/net/NetworkDiscovery.h"
#include "platform/net/NetworkManager.h"

#include <optional>

namespace orvane {

// The remote's connection manager: finds the controller by LAN discovery (from 1 s after its
// first frame), starts the client toward the first reply, stops discovery while connected, and
// restarts it after every loss, reporting each change to the status component. The second of two
// replies changes nothing: the library refuses a second client start.
//
// A known address (knownAddress, the controller.address setting) replaces discovery: the client
// starts toward it on the first frame and again after every loss or failed attempt, at most once
// per discovery interval, and discovery never runs. ConnectTo switches to one at run time.
//
// The last controller (lastController): after a connection made through discovery its address is
// remembered. On the first frame, without a known address, the remembered address of this
// installation (same handshake) is tried at once while discovery starts as usual; the first to
// answer wins. A discovery reply naming another address while that attempt is still connecting
// drops the attempt and connects to the reply; the attempt connecting first stops discovery. A
// remembered address that does not answer is dropped with a debug line and no change of status:
// the search goes on. Main thread only.
class CustomNetworkManager final : public NetworkManager {
public:
    // How the current or last client start came about.
    enum class Attempt { None, Discovered, Remembered, Known };

    // Set in the scene, else the discovery on this object, else a new one added to it.
    Ref<NetworkDiscovery> networkDiscovery;
    std::optional<NetworkUri> knownAddress;
    std::optional<LastController> lastController;

    void Awake() override;
    void Start() override;
    void LateStart();
    void OnServerDiscovered(const ServerResponse& reply);
    void OnClientConnect(ConnectionId connection) override;
    void OnClientDisconnect(ConnectionId connection) override;

    // From now on `address` is the known address: discovery stops, an attempt under way is
    // dropped, and the client starts toward it.
    void ConnectTo(const NetworkUri& address);
    // The remembered controller tried at start-up, while that attempt runs.
    const std::optional<NetworkUri>& rememberedAttempt() const { return _remembered; }
    Attempt attempt() const { return _attempt; }

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(networkDiscovery); }

private:
    void ConnectToKnownAddress();
    void StopSearching();

    Attempt _attempt = Attempt::None;
    bool _connected = false;
    // The reply the current discovered attempt came from, remembered once it connects.
    std::optional<ServerResponse> _discovered;
    std::optional<NetworkUri> _remembered;
    double _knownAttemptAt = 0;
};

} // namespace orvane
