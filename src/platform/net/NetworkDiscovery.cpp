/*
 * Finds servers on the local network and answers others' searches, over UDP. A search sends a
 * request at once and then from Update whenever the interval has passed, to the configured
 * broadcast address and to the subnets of selected interfaces; replies from all those sockets meet
 * in OnSearchDatagram. Advertising listens on the discovery port and sends back a reply encoded in
 * advance. Both roles share one main-thread binding and one active handshake, and StopDiscovery
 * ends both together.
 */
#include "platform/net/NetworkDiscovery.h"

#include "platform/device/Log.h"
#include "platform/net/DiscoveryDatagram.h"
#include "platform/net/NotSupportedError.h"
#include "platform/runtime/Scene.h"

#include <cassert>

namespace orvane {

// Copies settings and the callback only. Sockets and the binding belong to the original, so a copy
// starts out neither searching nor advertising.
NetworkDiscovery::NetworkDiscovery(const NetworkDiscovery& other)
    : Component(other), handshake(other.handshake), port(other.port), interval(other.interval),
      broadcastAddress(other.broadcastAddress), interfaces(other.interfaces),
      listInterfaces(other.listInterfaces), mainThreadQueue(other.mainThreadQueue),
      onServerFound(other.onServerFound) {}

bool NetworkDiscovery::StartDiscovery() {
    assert(mainThreadQueue != nullptr && "set mainThreadQueue before starting discovery");
    if (!handshake) {
        log::Error("LAN discovery not started: no handshake number is set.");
        return false;
    }
    const std::optional<Ipv4Endpoint> broadcast = Ipv4Endpoint::Parse(broadcastAddress, port);
    if (!broadcast) {
        log::Error("LAN discovery not started: '{}' is not an IPv4 broadcast address.", broadcastAddress);
        return false;
    }
    // Comes after the checks, so bad settings return false even during a search. A running search
    // keeps the broadcast endpoint and handshake it started with.
    if (isSearching())
        return true;
    if (!_binding)
        _binding = std::make_unique<MainThreadBinding<NetworkDiscovery>>(*mainThreadQueue, *this);
    NetResult<std::unique_ptr<UdpSocket>> socket =
        UdpSocket::Open(Ipv4Endpoint{}, _binding->Bind(&NetworkDiscovery::OnSearchDatagram));
    // A socket that cannot be opened throws here, whereas AdvertiseServer logs it and returns
    // false.
    if (!socket)
        throw NotSupportedError("LAN discovery is not supported here: " + socket.Error());
    _searchSocket = std::move(socket.Value());
    _broadcast = *broadcast;
    _activeHandshake = *handshake;
    SendRequest();
    return true;
}

bool NetworkDiscovery::AdvertiseServer(const NetworkUri& uri, std::int64_t serverId) {
    assert(mainThreadQueue != nullptr && "set mainThreadQueue before advertising");
    if (!handshake) {
        log::Error("Server advertising not started: no handshake number is set.");
        return false;
    }
    _activeHandshake = *handshake;
    // Done before the isAdvertising test, so a repeated call swaps in the new URI and server id
    // without reopening the port.
    _reply = DiscoveryDatagram::EncodeReply({*handshake, uri.ToString(), serverId});
    if (isAdvertising())
        return true;
    if (!_binding)
        _binding = std::make_unique<MainThreadBinding<NetworkDiscovery>>(*mainThreadQueue, *this);
    NetResult<std::unique_ptr<UdpSocket>> socket =
        UdpSocket::Open(Ipv4Endpoint{0, port}, _binding->Bind(&NetworkDiscovery::OnAdvertiseDatagram));
    if (!socket) {
        log::Error("Server advertising not started: {}", socket.Error());
        return false;
    }
    _advertiseSocket = std::move(socket.Value());
    return true;
}

void NetworkDiscovery::StopDiscovery() {
    // Goes first so that datagrams still queued are skipped; OnAdvertiseDatagram would otherwise
    // use a socket that is gone.
    _binding.reset();
    _searchSocket.reset();
    _advertiseSocket.reset();
    _directedSockets.clear();
    _directed.clear();
}

void NetworkDiscovery::Update() {
    if (isSearching() && scene().time() >= _nextRequestTime)
        SendRequest();
}

void NetworkDiscovery::SendRequest() {
    // Counted from now, not from the missed due time, so a late frame causes no burst: with an
    // interval of 3, a request due at 10 but sent at 11 is followed by one at 14.
    _nextRequestTime = scene().time() + interval;
    RequestFrameAt(_nextRequestTime);
    const std::vector<std::uint8_t> request = DiscoveryDatagram::EncodeRequest({_activeHandshake});
    // A failed broadcast is only logged; the directed requests still go out and the next interval
    // tries again.
    NetResult<std::size_t> sent = _searchSocket->SendTo(_broadcast, request);
    if (!sent)
        log::Warning("LAN discovery request not sent: {}", sent.Error());
    SendDirectedRequests(request);
}

// Rebuilds the socket table on each request. With sockets open for A and B and the system now
// listing A and C, A's socket moves to kept, C's is opened, and B's closes when kept replaces the
// old table.
void NetworkDiscovery::SendDirectedRequests(std::span<const std::uint8_t> request) {
    std::map<std::uint32_t, std::unique_ptr<UdpSocket>> kept;
    _directed.clear();
    if (interfaces.IncludesAny())
        for (const Ipv4Interface& found : listInterfaces()) {
            // Skips a subnet the main broadcast already addresses, and an address listed twice, so
            // neither gets a second request.
            if (!interfaces.Includes(found.name) || found.broadcast == _broadcast.address ||
                kept.contains(found.address))
                continue;
            std::unique_ptr<UdpSocket> socket;
            // Reusing the socket keeps its local port, so a late reply to an earlier request can
            // still arrive.
            if (auto open = _directedSockets.find(found.address); open != _directedSockets.end())
                socket = std::move(open->second);
            else if (NetResult<std::unique_ptr<UdpSocket>> opened = UdpSocket::Open(
                         Ipv4Endpoint{found.address, 0}, _binding->Bind(&NetworkDiscovery::OnSearchDatagram)))
                socket = std::move(opened.Value());
            else {
                log::Verbose("No directed LAN discovery request on {}: {}", found.name, opened.Error());
                continue;
            }
            const Ipv4Endpoint destination{found.broadcast, port};
            if (NetResult<std::size_t> sent = socket->SendTo(destination, request); !sent)
                log::Verbose("Directed LAN discovery request on {} not sent: {}", found.name, sent.Error());
            // Recorded, and its socket kept, even when the send failed; the next request tries
            // again.
            _directed.push_back({found.name, destination});
            kept.emplace(found.address, std::move(socket));
        }
    // Sockets of addresses no longer listed close here.
    _directedSockets = std::move(kept);
}

// Repeats are not filtered: a server that answers both the broadcast and a directed request, or
// successive requests, reaches onServerFound each time.
void NetworkDiscovery::OnSearchDatagram(UdpDatagram datagram) {
    NetResult<DiscoveryReply> reply = DiscoveryDatagram::ParseReply(datagram.data, _activeHandshake);
    if (!reply) {
        log::Verbose("Ignored a datagram from {}: {}", datagram.source.ToString(), reply.Error());
        return;
    }
    NetResult<NetworkUri> uri = NetworkUri::ParseAdvertised(reply->uri, datagram.source.AddressText());
    if (!uri) {
        log::Verbose("Ignored a discovery reply from {}: {}", datagram.source.ToString(), uri.Error());
        return;
    }
    const ServerResponse found{std::move(uri.Value()), reply->serverId, datagram.source};
    if (onServerFound)
        onServerFound(found);
}

void NetworkDiscovery::OnAdvertiseDatagram(UdpDatagram datagram) {
    NetResult<DiscoveryRequest> request = DiscoveryDatagram::ParseRequest(datagram.data, _activeHandshake);
    if (!request) {
        log::Verbose("Ignored a datagram from {}: {}", datagram.source.ToString(), request.Error());
        return;
    }
    // Goes to the endpoint the request came from, so the searcher needs no fixed port.
    NetResult<std::size_t> sent = _advertiseSocket->SendTo(datagram.source, _reply);
    if (!sent)
        log::Warning("LAN discovery reply not sent: {}", sent.Error());
}

} // namespace orvane
