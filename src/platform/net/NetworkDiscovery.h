#pragma once

#include "platform/address/InterfaceSelection.h"
#include "platform/address/NetworkUri.h"
#include "platform/net/Ipv4Endpoint.h"
#include "platform/net/Ipv4Interfaces.h"
#include "platform/net/UdpSocket.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/MainThreadBinding.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

class MainThreadQueue;

// A server found on the network: where to connect (the advertised address with its host replaced
// by the reply's source address), the server's id, and where the reply came from.
struct ServerResponse {
    NetworkUri uri;
    std::int64_t serverId = 0;
    Ipv4Endpoint source;
};

// LAN discovery of servers (docs/protocol.md, "LAN discovery").
//
// Searching (client): StartDiscovery opens a UDP socket on a free port, with broadcast on and
// multicast loopback off, and sends the request datagram to broadcastAddress:port at once and then
// every `interval` seconds of frame time while the component is live. Each reply that carries
// this installation's handshake and an address with the enet scheme and a port raises
// onServerFound on the main thread, with the advertised host replaced by the reply's source
// whatever it held (NetworkUri::ParseAdvertised); every accepted reply raises it, duplicates
// included (the manager decides what a second one means). Other datagrams are ignored.
//
// Directed broadcasts: with each request to broadcastAddress, the same request goes to the subnet
// broadcast address of every interface that `interfaces` selects (ListBroadcastInterfaces: up,
// not loopback, IPv4), each from a socket bound to that interface's address, so that it leaves by
// that interface and a network that drops 255.255.255.255 still carries it. The interfaces are
// listed again at every request: one that comes up later (Wi-Fi joining) is asked from then on,
// one that went away is no longer. A subnet whose broadcast address is broadcastAddress itself is
// asked once, by the main request. Replies to any of these requests are handled alike. The
// scene's default selects none; the program's setting selects all.
//
// Advertising (server): AdvertiseServer listens on `port` and answers every request that carries
// the handshake with the reply datagram, sent to the request's source.
//
// StopDiscovery ends both; so does disabling the component. Starting without a handshake or with a
// broadcast address that is not a dotted IPv4 address is refused with a logged error; a platform
// that refuses broadcast makes StartDiscovery throw NotSupportedError. The fields are scene data;
// mainThreadQueue must be set before either start. Main thread only.
//
//   discovery.handshake = settings.discoveryHandshake;
//   discovery.onServerFound = [&](const ServerResponse& found) { manager.StartClient(found.uri.ToString());
//   }; discovery.StartDiscovery();
class NetworkDiscovery : public Component {
public:
    // Shared by one installation's servers and clients; there is no built-in value.
    std::optional<std::int64_t> handshake;
    std::uint16_t port = 47777;
    double interval = 3.0;
    std::string broadcastAddress = "255.255.255.255";
    InterfaceSelection interfaces = InterfaceSelection::None();
    // Where the interfaces come from; tests give their own.
    std::function<std::vector<Ipv4Interface>()> listInterfaces = ListBroadcastInterfaces;
    MainThreadQueue* mainThreadQueue = nullptr;

    std::function<void(const ServerResponse&)> onServerFound;

    NetworkDiscovery() = default;
    // A copy carries the settings, not the sockets.
    NetworkDiscovery(const NetworkDiscovery& other);

    // False (logged) when a setting is missing or wrong; throws NotSupportedError without broadcast.
    bool StartDiscovery();
    // False (logged) when the handshake is missing or the port cannot be opened.
    bool AdvertiseServer(const NetworkUri& uri, std::int64_t serverId);
    void StopDiscovery();

    bool isSearching() const { return _searchSocket != nullptr; }
    bool isAdvertising() const { return _advertiseSocket != nullptr; }
    // The port the advertising socket is bound to (for `port` 0).
    std::uint16_t advertisingPort() const {
        return _advertiseSocket ? _advertiseSocket->LocalEndpoint().port : 0;
    }

    // The directed broadcasts of the latest request: the interface and the address asked.
    struct DirectedBroadcast {
        std::string interfaceName;
        Ipv4Endpoint destination;
    };
    const std::vector<DirectedBroadcast>& directedBroadcasts() const { return _directed; }

    void Update() override;
    void OnDisable() override { StopDiscovery(); }

private:
    void SendRequest();
    void SendDirectedRequests(std::span<const std::uint8_t> request);
    void OnSearchDatagram(UdpDatagram datagram);
    void OnAdvertiseDatagram(UdpDatagram datagram);

    std::unique_ptr<MainThreadBinding<NetworkDiscovery>> _binding;
    std::unique_ptr<UdpSocket> _searchSocket;
    std::unique_ptr<UdpSocket> _advertiseSocket;
    // One socket per interface address, by that address.
    std::map<std::uint32_t, std::unique_ptr<UdpSocket>> _directedSockets;
    std::vector<DirectedBroadcast> _directed;
    Ipv4Endpoint _broadcast;
    double _nextRequestTime = 0;
    std::int64_t _activeHandshake = 0;
    std::vector<std::uint8_t> _reply;
};

} // namespace orvane
