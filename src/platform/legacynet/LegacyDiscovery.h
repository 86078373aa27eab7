#pragma once

#include "platform/legacynet/LegacyBroadcast.h"
#include "platform/net/Ipv4Endpoint.h"
#include "platform/net/UdpSocket.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/MainThreadBinding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class MainThreadQueue;

// The legacy layer's broadcast discovery (docs/protocol.md, "Legacy layer", discovery).
//
// A server (StartAsServer) sends the broadcast datagram (key, version, subversion, broadcastData)
// to broadcastAddress:broadcastPort at once and then every broadcastInterval seconds of frame
// time. A client (StartAsClient) listens on broadcastPort and calls OnReceivedBroadcast(fromAddress,
// data) on the main thread for every broadcast with its own key, version and subversion, with the
// sender's dotted IPv4 address; other datagrams are ignored. A subclass overrides
// OnReceivedBroadcast to act on what it hears.
//
// Initialize checks the settings and must succeed before either start: a key number is required
// (no built-in value), the broadcast address must be a dotted IPv4 address, the data at most 32767
// UTF-8 bytes. Each failure is a logged error and `false`. StopBroadcast ends either role; so do
// disabling and destroying the component. The fields are scene data. Main thread only.
//
//   discovery.broadcastKey = settings.legacyDiscoveryKey;
//   discovery.Initialize();
//   discovery.StartAsClient();
class LegacyDiscovery : public Component {
public:
    // 0 listens on a free port (listeningPort tells which).
    std::uint16_t broadcastPort = 47777;
    std::optional<std::int32_t> broadcastKey;
    std::int32_t broadcastVersion = 1;
    std::int32_t broadcastSubVersion = 1;
    std::string broadcastData;
    std::string broadcastAddress = "255.255.255.255";
    double broadcastInterval = 1.0;
    MainThreadQueue* mainThreadQueue = nullptr;

    bool Initialize();
    // False (logged) when not initialised, already running, or the port cannot be opened.
    bool StartAsClient();
    bool StartAsServer();
    void StopBroadcast();

    bool isInitialized() const { return _broadcast.has_value(); }
    bool running() const { return _socket != nullptr; }
    bool isClient() const { return running() && _role == Role::Client; }
    bool isServer() const { return running() && _role == Role::Server; }
    std::uint16_t listeningPort() const { return isClient() ? _socket->LocalEndpoint().port : 0; }

    virtual void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data);

    void Update() override;
    void OnDisable() override { StopBroadcast(); }
    void OnDestroy() override { StopBroadcast(); }

private:
    enum class Role { Client, Server };

    bool Open(Role role, Ipv4Endpoint local);
    void SendBroadcast();
    void OnDatagram(UdpDatagram datagram);

    std::optional<LegacyBroadcast> _broadcast;
    std::vector<std::uint8_t> _datagram;
    Ipv4Endpoint _destination;
    Role _role = Role::Client;
    double _nextBroadcastTime = 0;
    std::unique_ptr<MainThreadBinding<LegacyDiscovery>> _binding;
    std::unique_ptr<UdpSocket> _socket;
};

} // namespace orvane
