#include "platform/net/EnetTransport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cassert>
#include <enet/enet.h>
#include <fmt/format.h>
#include <mutex>

namespace orvane {

namespace {

// How long the thread sleeps when nothing happens; ENet's resends and pings run at this grain.
constexpr enet_uint32 kIdleWaitMs = 20;
constexpr std::chrono::milliseconds kLongestPingInterval{ENET_PEER_PING_INTERVAL};

bool InitializeEnet() {
    static const bool initialized = enet_initialize() == 0;
    return initialized;
}

// A one-byte datagram is never an ENet packet (its header alone is longer); the transport sends
// itself such a byte to end its wait when it stops, and this swallows it.
int InterceptWake(ENetHost* host, ENetEvent*) {
    return host->receivedDataLength == 1 ? 1 : 0;
}

ENetAddress ToEnet(const Ipv4Endpoint& endpoint) {
    return ENetAddress{htonl(endpoint.address), endpoint.port};
}

} // namespace

NetResult<std::unique_ptr<EnetTransport>> EnetTransport::Create(const Ipv4Endpoint& local, std::size_t peers,
                                                                EnetTransportOptions options,
                                                                EventCallback onEvent) {
    assert(options.timeout.count() > 0 && options.timeout <= EnetTransportOptions::kLongestTimeout &&
           onEvent);
    if (!InitializeEnet())
        return NetFailure<std::string>{"ENet could not be initialised"};
    const ENetAddress address = ToEnet(local);
    ENetHost* host = enet_host_create(&address, peers, kChannelCount, 0, 0);
    if (host == nullptr)
        return NetFailure<std::string>{fmt::format("cannot open a link host on {}", local.ToString())};
    host->intercept = InterceptWake;
    std::unique_ptr<EnetTransport> transport(new EnetTransport(host, options, std::move(onEvent)));
    if (transport->_wakeSocket == ENET_SOCKET_NULL)
        return NetFailure<std::string>{"cannot open the link's wake socket"};
    return transport;
}

NetResult<std::unique_ptr<EnetTransport>>
EnetTransport::Listen(Ipv4Endpoint local, EnetTransportOptions options, EventCallback onEvent) {
    NetResult<std::unique_ptr<EnetTransport>> created =
        Create(local, std::clamp<std::size_t>(options.maxConnections, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID),
               options, std::move(onEvent));
    if (created)
        created.Value()->Run(nullptr);
    return created;
}

NetResult<std::unique_ptr<EnetTransport>>
EnetTransport::Connect(const NetworkUri& server, EnetTransportOptions options, EventCallback onEvent) {
    NetResult<std::unique_ptr<EnetTransport>> created =
        Create(Ipv4Endpoint{}, 1, options, std::move(onEvent));
    if (created) {
        EnetTransport& transport = *created.Value();
        transport.Run([&transport, server] { transport.ConnectTo(server); });
    }
    return created;
}

EnetTransport::EnetTransport(_ENetHost* host, EnetTransportOptions options, EventCallback onEvent)
    : _host(host), _options(options), _onEvent(std::move(onEvent)), _localPort(host->address.port) {
    _wakeSocket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
}

EnetTransport::~EnetTransport() {
    Stop();
    if (_wakeSocket != ENET_SOCKET_NULL)
        enet_socket_destroy(_wakeSocket);
    enet_host_destroy(_host);
}

// The thread waits on the socket without the lock, so that senders on other threads reach ENet
// at once; it takes the lock only to let ENet work, and hands the events over after releasing it.
void EnetTransport::Run(std::function<void()> firstStep) {
    _thread = std::thread([this, firstStep = std::move(firstStep)] {
        if (firstStep)
            firstStep();
        std::vector<TransportEvent> events;
        while (!_stopping.load(std::memory_order_acquire)) {
            enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
            enet_socket_wait(_host->socket, &condition, kIdleWaitMs);
            {
                std::lock_guard lock(_hostMutex);
                ENetEvent event;
                int result = enet_host_service(_host, &event, 0);
                while (result > 0) {
                    events.push_back(Translate(event));
                    result = enet_host_check_events(_host, &event);
                }
                ExpireSilentPeers(events);
            }
            for (TransportEvent& event : events)
                _onEvent(std::move(event));
            events.clear();
        }
        std::lock_guard lock(_hostMutex);
        DisconnectAll();
    });
}

void EnetTransport::ConnectTo(const NetworkUri& server) {
    ENetAddress address{};
    address.port = server.Port();
    std::unique_lock lock(_hostMutex);
    ENetPeer* peer = enet_address_set_host(&address, server.Host().c_str()) == 0
                         ? enet_host_connect(_host, &address, kChannelCount, 0)
                         : nullptr;
    if (peer == nullptr) {
        lock.unlock();
        _onEvent(TransportEvent{TransportEventKind::Disconnected, kServerConnection, Channel::Reliable, {}});
        return;
    }
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(kServerConnection));
    _peers.emplace(kServerConnection, peer);
    Watch(peer);
    enet_host_flush(_host); // the request leaves now, not at the thread's next turn
}

// The transport, not ENet, declares a peer lost: when it has acknowledged nothing for the timeout
// (see ExpireSilentPeers). ENet's own timeout only fires at a resend, and resends back off
// exponentially, so it came up to twice the timeout late, and it gave up on a link that still
// carried half of its packets. Its limits are therefore set out of reach; pings keep one command
// outstanding on an idle link, so a live peer always has something to acknowledge. Only
// acknowledgements count as a sign of life, so the ping starts early and is resent often (see
// ExpireSilentPeers): at 50 % loss each way an attempt is answered one time in four, and the
// ~45 attempts a timeout holds make a false loss a one-in-a-million event.
void EnetTransport::Watch(_ENetPeer* peer) {
    const auto ping = std::clamp(_options.timeout / 10, std::chrono::milliseconds(1), kLongestPingInterval);
    enet_peer_ping_interval(peer, static_cast<enet_uint32>(ping.count()));
    constexpr enet_uint32 kNever = 24 * 3600 * 1000;
    enet_peer_timeout(peer, kNever, kNever, kNever);
    peer->lastReceiveTime = enet_time_get(); // a connection attempt counts from now
}

// Called with the host locked. Reports (and forgets) each peer that has acknowledged nothing for
// the timeout, and keeps resends frequent: a command waits at most a fiftieth of the timeout
// before it is sent again, so a lossy link keeps getting through (a slow one gets a few duplicates,
// which ENet discards). The cap covers every peer of the host, also one still completing its
// handshake, whose lost acknowledgement would otherwise hold the whole connection up.
void EnetTransport::ExpireSilentPeers(std::vector<TransportEvent>& events) {
    const enet_uint32 now = enet_time_get();
    const auto timeout = static_cast<enet_uint32>(_options.timeout.count());
    for (auto entry = _peers.begin(); entry != _peers.end();) {
        ENetPeer* peer = entry->second;
        const enet_uint32 silent = now - peer->lastReceiveTime; // ENet's clock wraps the same way
        if (silent >= timeout && silent < 0x80000000u) {
            events.push_back(
                TransportEvent{TransportEventKind::Disconnected, entry->first, Channel::Reliable, {}});
            peer->data = nullptr;
            enet_peer_reset(peer);
            entry = _peers.erase(entry);
        } else {
            ++entry;
        }
    }
    const enet_uint32 resendCap = std::max(timeout / 50, enet_uint32{1});
    for (std::size_t i = 0; i < _host->peerCount; ++i) {
        ENetPeer& peer = _host->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED)
            continue;
        if (enet_list_empty(&peer.sentReliableCommands))
            continue;
        for (ENetListIterator command = enet_list_begin(&peer.sentReliableCommands);
             command != enet_list_end(&peer.sentReliableCommands); command = enet_list_next(command)) {
            auto* outgoing = reinterpret_cast<ENetOutgoingCommand*>(command);
            outgoing->roundTripTimeout = std::min(outgoing->roundTripTimeout, resendCap);
        }
        // ENet looks at the resends only from this time on; it was set from the uncapped wait.
        const enet_uint32 due = now + resendCap;
        if (static_cast<std::int32_t>(peer.nextTimeout - due) > 0)
            peer.nextTimeout = due;
    }
}

void EnetTransport::Send(ConnectionId connection, Channel channel, std::span<const std::uint8_t> data) {
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
    if (packet == nullptr)
        return;
    std::lock_guard lock(_hostMutex);
    const auto peer = _peers.find(connection);
    if (peer == _peers.end() || enet_peer_send(peer->second, static_cast<enet_uint8>(channel), packet) != 0) {
        enet_packet_destroy(packet);
        return;
    }
    enet_host_flush(_host);
}

void EnetTransport::Disconnect(ConnectionId connection) {
    std::lock_guard lock(_hostMutex);
    if (const auto peer = _peers.find(connection); peer != _peers.end()) {
        enet_peer_disconnect(peer->second, 0);
        enet_host_flush(_host);
    }
}

void EnetTransport::Wake() {
    ENetAddress self{htonl(INADDR_LOOPBACK), _localPort};
    if (_host->address.host != ENET_HOST_ANY)
        self.host = _host->address.host;
    static const std::uint8_t kWakeByte = 0;
    ENetBuffer buffer{const_cast<std::uint8_t*>(&kWakeByte), 1};
    enet_socket_send(_wakeSocket, &self, &buffer, 1);
}

// Called with the host locked, for an event ENet produced (never ENET_EVENT_TYPE_NONE).
TransportEvent EnetTransport::Translate(const ENetEvent& event) {
    // A client's peer already has its id; a server names each newcomer.
    if (event.type == ENET_EVENT_TYPE_CONNECT && event.peer->data == nullptr) {
        const ConnectionId id{_nextConnection++};
        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        _peers.emplace(id, event.peer);
        Watch(event.peer);
    }
    const auto id = static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        return TransportEvent{TransportEventKind::Connected, id, Channel::Reliable, {}};
    case ENET_EVENT_TYPE_DISCONNECT:
        event.peer->data = nullptr;
        _peers.erase(id);
        return TransportEvent{TransportEventKind::Disconnected, id, Channel::Reliable, {}};
    case ENET_EVENT_TYPE_RECEIVE:
    case ENET_EVENT_TYPE_NONE:
        break;
    }
    assert(event.type == ENET_EVENT_TYPE_RECEIVE);
    TransportEvent received{TransportEventKind::Received,
                            id,
                            static_cast<Channel>(event.channelID),
                            {event.packet->data, event.packet->data + event.packet->dataLength}};
    enet_packet_destroy(event.packet);
    return received;
}

void EnetTransport::DisconnectAll() {
    for (const auto& [id, peer] : _peers)
        enet_peer_disconnect_now(peer, 0);
    _peers.clear();
}

void EnetTransport::Stop() {
    if (!_thread.joinable())
        return;
    _stopping.store(true, std::memory_order_release);
    Wake();
    _thread.join();
}

} // namespace orvane
