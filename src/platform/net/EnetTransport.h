#pragma once

#include "platform/address/NetResult.h"
#include "platform/address/NetworkUri.h"
#include "platform/net/Channel.h"
#include "platform/net/ConnectionId.h"
#include "platform/net/Ipv4Endpoint.h"
#include "platform/net/TransportEvent.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetEvent;
struct _ENetPacket;
struct _ENetPeer;

namespace orvane {

struct EnetTransportOptions {
    // ENet's clock is 32-bit milliseconds and a silence is measured on half of it.
    static constexpr std::chrono::milliseconds kLongestTimeout{0x7fffffff};

    // A peer that stays silent this long is reported disconnected; a connection attempt that gets
    // no answer this long fails the same way. 1 ms up to kLongestTimeout.
    std::chrono::milliseconds timeout{3000};
    // Peers a server accepts at once (ENet's limit is 4095).
    std::size_t maxConnections = 32;
};

// An ENet host on its own thread: a server listening on a port, or a client with one connection.
// Channel 0 is reliable and ordered, channel 1 unreliable.
//
// Every event (Connected, Disconnected, Received) is handed to the callback given at creation, on
// the transport's thread, in the order ENet produced it; the callback should only post the event
// on (a MainThreadBinding's callback is the intended one). A failed or lost connection is a
// Disconnected event; a client's attempt that cannot even resolve its host is one too.
//
// Send and Disconnect may be called from any thread: they hand the work to ENet at once, under the
// host's lock, and flush it, so a send leaves without waiting for the transport's thread. A send
// to a connection that is not (or no longer) connected is dropped. Stop (also run by the destructor)
// disconnects every peer, joins the thread and returns within a few milliseconds; no event is delivered after
// it returns. Stop must not be called from the callback.
//
//   auto server = EnetTransport::Listen(*Ipv4Endpoint::Parse("0.0.0.0", 7777), {}, postToMain);
//   server.Value()->Send(client, Channel::Reliable, frame);
class EnetTransport {
public:
    using EventCallback = std::function<void(TransportEvent)>;

    // The id a client transport gives its one connection.
    static constexpr ConnectionId kServerConnection{1};

    static NetResult<std::unique_ptr<EnetTransport>> Listen(Ipv4Endpoint local, EnetTransportOptions options,
                                                            EventCallback onEvent);
    static NetResult<std::unique_ptr<EnetTransport>>
    Connect(const NetworkUri& server, EnetTransportOptions options, EventCallback onEvent);

    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;
    ~EnetTransport();

    void Send(ConnectionId connection, Channel channel, std::span<const std::uint8_t> data);
    // Closes one connection gracefully; its Disconnected event follows.
    void Disconnect(ConnectionId connection);
    void Stop();

    // The port the host is bound to (for a server started on port 0).
    std::uint16_t LocalPort() const { return _localPort; }

private:
    EnetTransport(_ENetHost* host, EnetTransportOptions options, EventCallback onEvent);
    static NetResult<std::unique_ptr<EnetTransport>>
    Create(const Ipv4Endpoint& local, std::size_t peers, EnetTransportOptions options, EventCallback onEvent);

    void Run(std::function<void()> firstStep);
    void ConnectTo(const NetworkUri& server);
    void Wake();
    TransportEvent Translate(const _ENetEvent& event);
    void Watch(_ENetPeer* peer);
    void ExpireSilentPeers(std::vector<TransportEvent>& events);
    void DisconnectAll();

    _ENetHost* _host;
    EnetTransportOptions _options;
    EventCallback _onEvent;
    std::uint16_t _localPort = 0;
    int _wakeSocket = -1;

    // Guards the ENet host and the peers: ENet itself is not thread-safe.
    std::mutex _hostMutex;
    std::unordered_map<ConnectionId, _ENetPeer*> _peers;
    std::uint32_t _nextConnection = 1; // transport thread only

    std::atomic<bool> _stopping = false;
    std::thread _thread;
};

} // namespace orvane
