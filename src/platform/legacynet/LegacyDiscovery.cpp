/*
 * Announces a fixed datagram at intervals, or listens for matching ones, over a single UDP socket.
 * Initialize validates the settings and encodes the datagram once; both starts then go through
 * Open, which refuses to run without that result. An open socket is what marks discovery as
 * running, and the role decides the rest: a server sends from Update, while a client parses what
 * arrives in OnDatagram and passes matches to the overridable hook.
 */
#include "platform/legacynet/LegacyDiscovery.h"

#include "platform/device/Log.h"
#include "platform/legacynet/LegacyWriteError.h"
#include "platform/legacynet/LegacyWriter.h"
#include "platform/runtime/Scene.h"

namespace orvane {

bool LegacyDiscovery::Initialize() {
    // Cleared first, so a failed call leaves the component uninitialised even if an earlier one
    // succeeded.
    _broadcast.reset();
    if (!broadcastKey) {
        log::Error("Legacy discovery not initialised: no key number is set.");
        return false;
    }
    const std::optional<Ipv4Endpoint> destination = Ipv4Endpoint::Parse(broadcastAddress, broadcastPort);
    if (!destination) {
        log::Error("Legacy discovery not initialised: '{}' is not an IPv4 broadcast address.",
                   broadcastAddress);
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(broadcastInterval > 0)) {
        log::Error("Legacy discovery not initialised: the broadcast interval must be above 0 s.");
        return false;
    }
    LegacyBroadcast broadcast{*broadcastKey, broadcastVersion, broadcastSubVersion, broadcastData};
    try {
        // The bytes are built once and reused for each send, so later changes to the key, versions
        // or data take effect only after another Initialize.
        _datagram = broadcast.Encode();
    } catch (const LegacyWriteError& error) {
        log::Error("Legacy discovery not initialised: the broadcast data cannot be sent: {}", error.what());
        return false;
    }
    _destination = *destination;
    _broadcast = std::move(broadcast);
    return true;
}

bool LegacyDiscovery::StartAsClient() {
    return Open(Role::Client, Ipv4Endpoint{0, broadcastPort});
}

bool LegacyDiscovery::StartAsServer() {
    if (!Open(Role::Server, Ipv4Endpoint{}))
        return false;
    // Sends at once and also sets the time from which Update continues.
    SendBroadcast();
    return true;
}

bool LegacyDiscovery::Open(Role role, Ipv4Endpoint local) {
    const char* what = role == Role::Client ? "Legacy discovery listening" : "Legacy discovery broadcasting";
    if (!isInitialized()) {
        log::Error("{} not started: Initialize has not succeeded.", what);
        return false;
    }
    if (running()) {
        log::Error("{} not started: discovery is already running.", what);
        return false;
    }
    if (mainThreadQueue == nullptr) {
        log::Error("{} not started: the component has no main-thread queue.", what);
        return false;
    }
    // The binding comes first because the socket needs its callback. Both stay local until the
    // socket is open, so a failure leaves the members unchanged.
    auto binding = std::make_unique<MainThreadBinding<LegacyDiscovery>>(*mainThreadQueue, *this);
    NetResult<std::unique_ptr<UdpSocket>> socket =
        UdpSocket::Open(local, binding->Bind(&LegacyDiscovery::OnDatagram));
    if (!socket) {
        log::Error("{} not started: {}", what, socket.Error());
        return false;
    }
    _binding = std::move(binding);
    _socket = std::move(socket.Value());
    _role = role;
    return true;
}

void LegacyDiscovery::StopBroadcast() {
    // The binding goes first, so no datagram still queued reaches the component.
    _binding.reset();
    _socket.reset();
}

void LegacyDiscovery::Update() {
    if (isServer() && scene().time() >= _nextBroadcastTime)
        SendBroadcast();
}

void LegacyDiscovery::SendBroadcast() {
    // Counts from the current time, not from the time that was due: with an interval of 1.0, a
    // send due at 5.0 but made at 5.25 sets the next to 6.25. A long frame therefore causes no
    // burst of late sends, and a failed send waits a full interval too.
    _nextBroadcastTime = scene().time() + broadcastInterval;
    RequestFrameAt(_nextBroadcastTime);
    NetResult<std::size_t> sent = _socket->SendTo(_destination, _datagram);
    if (!sent)
        log::Warning("Legacy discovery broadcast not sent: {}", sent.Error());
}

void LegacyDiscovery::OnDatagram(UdpDatagram datagram) {
    if (_role != Role::Client)
        return; // a server's socket only sends
    NetResult<LegacyBroadcast> heard = LegacyBroadcast::Parse(datagram.data, *_broadcast);
    if (!heard) {
        log::Verbose("Legacy discovery ignored a datagram from {}: {}", datagram.source.ToString(),
                     heard.Error());
        return;
    }
    OnReceivedBroadcast(datagram.source.AddressText(), heard->data);
}

void LegacyDiscovery::OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) {
    log::Debug("Legacy broadcast from {}: {}", fromAddress, data);
}

} // namespace orvane
