/*
 * Keeps one client pointed at the controller, choosing its address from a known setting, a
 * remembered entry or a discovery reply. _attempt records which source the current start came
 * from, and the connect and disconnect callbacks branch on it to decide what to store and how to
 * retry. Delayed calls drive the timing, so LateStart and ConnectToKnownAddress check the state
 * again when they run.
 */
#include "link/CustomNetworkManager.h"

#include "link/NetworkHandler.h"
#include "platform/device/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"

#include <algorithm>

namespace orvane {

const MessageTable& CustomNetworkManager::Messages() const {
    static const auto table = MessageTable::Of<CustomNetworkManager>(
        {{"LateStart", &CustomNetworkManager::LateStart},
         {"ConnectToKnownAddress", &CustomNetworkManager::ConnectToKnownAddress}});
    return table;
}

void CustomNetworkManager::Awake() {
    CreationStep();
    NetworkDiscovery* discovery = networkDiscovery.get();
    if (!discovery)
        discovery = GetComponent<NetworkDiscovery>();
    if (!discovery) {
        discovery = &gameObject().AddComponent<NetworkDiscovery>();
        discovery->mainThreadQueue = mainThreadQueue;
    }
    networkDiscovery = discovery;
    // The callback keeps a Ref and tests it on each reply, so a reply that comes once the Ref
    // reads null is dropped.
    discovery->onServerFound = [self = Ref<CustomNetworkManager>(this)](const ServerResponse& reply) {
        if (CustomNetworkManager* manager = self.get())
            manager->OnServerDiscovered(reply);
    };
}

void CustomNetworkManager::Start() {
    FirstFrameStep();
    if (knownAddress) {
        ConnectToKnownAddress();
        return;
    }
    if (lastController) {
        const std::optional<LastController::Entry> last = lastController->Load();
        // A discovery without a handshake compares unequal to any stored number, so the remembered
        // address is then not tried.
        if (last && last->handshake == networkDiscovery->handshake && StartClient(last->uri.ToString())) {
            log::Debug("Trying the remembered controller at {} while searching.", last->uri.ToString());
            _attempt = Attempt::Remembered;
            _remembered = last->uri;
        }
    }
    // Scheduled even when the remembered attempt has begun, so the search does not wait for that
    // attempt to fail.
    Invoke("LateStart", 1.0);
}

void CustomNetworkManager::LateStart() {
    if (!knownAddress && !_connected)
        networkDiscovery->StartDiscovery();
}

void CustomNetworkManager::OnServerDiscovered(const ServerResponse& reply) {
    if (_attempt == Attempt::Remembered && client().state() == ClientState::Connecting) {
        _remembered.reset();
        if (client().serverUri() == reply.uri) {
            // The controller answered where it was remembered: that attempt is the discovered one.
            _attempt = Attempt::Discovered;
            // Keeping the reply lets OnClientConnect store it, which refreshes the server id along
            // with the address.
            _discovered = reply;
            return;
        }
        log::Debug("The controller answered discovery from {} first; the remembered address is dropped.",
                   reply.uri.ToString());
        StopClient();
    }
    // A refused start leaves _attempt and _discovered describing the client already running, so a
    // second reply cannot change what is stored once that client connects.
    if (StartClient(reply.uri.ToString())) {
        _attempt = Attempt::Discovered;
        _discovered = reply;
    }
}

void CustomNetworkManager::OnClientConnect(ConnectionId connection) {
    // Indexed by the value of Attempt, so the texts must keep the order of its enumerators.
    static constexpr const char* kHow[] = {"", " found by discovery", " remembered from the last run",
                                           " given as controller.address"};
    if (client().serverUri())
        log::Debug("Connected to the controller at {}{}.", client().serverUri()->ToString(),
                   kHow[static_cast<int>(_attempt)]);
    ClientConnectStep(connection);
    _connected = true;
    _remembered.reset();
    StopSearching();
    NetworkHandler::Instances(scene()).OnConnected();
    if (_attempt == Attempt::Discovered && _discovered && lastController && networkDiscovery->handshake)
        lastController->Store({_discovered->uri, _discovered->serverId, *networkDiscovery->handshake});
}

void CustomNetworkManager::OnClientDisconnect(ConnectionId connection) {
    ClientDisconnectStep(connection);
    // Reads and clears the flag in one step. It tells a lost link from an attempt that never
    // connected: a remembered controller that did connect and then went away takes the normal path
    // below.
    const bool wasConnected = std::exchange(_connected, false);
    if (_attempt == Attempt::Remembered && !wasConnected) {
        log::Debug("The remembered controller at {} did not answer; searching on.",
                   _remembered ? _remembered->ToString() : std::string("?"));
        _attempt = Attempt::None;
        _remembered.reset();
        return;
    }
    if (knownAddress) {
        // As often as discovery would ask, however fast an attempt fails.
        Invoke("ConnectToKnownAddress",
               std::max(0.0, _knownAttemptAt + networkDiscovery->interval - scene().time()));
    } else {
        // StopSearching left the component disabled, so it is enabled before discovery starts
        // again.
        networkDiscovery->SetEnabled(true);
        networkDiscovery->StartDiscovery();
    }
    NetworkHandler::Instances(scene()).OnDisconnected();
}

void CustomNetworkManager::ConnectTo(const NetworkUri& address) {
    knownAddress = address;
    StopSearching();
    // Drops only an attempt that has not connected yet; an established link stays up.
    if (!_connected)
        StopClient();
    _remembered.reset();
    ConnectToKnownAddress();
}

void CustomNetworkManager::ConnectToKnownAddress() {
    // Delayed calls may arrive after a client has been started another way; they then end here.
    if (!knownAddress || client().isActive())
        return;
    _knownAttemptAt = scene().time();
    _attempt = Attempt::Known;
    _discovered.reset();
    // A refused start schedules its own retry here; one that begins and fails later is retried
    // from OnClientDisconnect.
    if (!StartClient(knownAddress->ToString()))
        Invoke("ConnectToKnownAddress", networkDiscovery->interval);
}

void CustomNetworkManager::StopSearching() {
    networkDiscovery->StopDiscovery();
    networkDiscovery->SetEnabled(false);
}

} // namespace orvane
