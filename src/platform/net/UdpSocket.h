#pragma once

#include "platform/address/NetResult.h"
#include "platform/net/Ipv4Endpoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace orvane {

struct UdpDatagram {
    Ipv4Endpoint source;
    std::vector<std::uint8_t> data;
};

// An IPv4 datagram socket for LAN discovery: bound to a local endpoint (port 0 picks a free one),
// broadcast sending on, multicast loopback off, with a receive thread that hands every datagram
// and its source to the callback given at creation.
//
// Open fails with the reason when the socket cannot be made or bound, or when the system refuses
// broadcast (the discovery's not-supported case). SendTo may be called from any thread. Stop (also
// run by the destructor) wakes and joins the receive thread; no datagram is delivered after it
// returns. Stop must not be called from the callback.
//
//   auto socket = UdpSocket::Open(*Ipv4Endpoint::Parse("0.0.0.0", 0), postToMain);
//   socket.Value()->SendTo(*Ipv4Endpoint::Parse("255.255.255.255", 47777), request);
class UdpSocket {
public:
    using ReceiveCallback = std::function<void(UdpDatagram)>;

    static NetResult<std::unique_ptr<UdpSocket>> Open(Ipv4Endpoint local, ReceiveCallback onReceive);

    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    ~UdpSocket();

    // Returns the reason when the system refuses the datagram.
    NetResult<std::size_t> SendTo(Ipv4Endpoint destination, std::span<const std::uint8_t> data);
    void Stop();

    const Ipv4Endpoint& LocalEndpoint() const { return _local; }

private:
    UdpSocket(int socket, int wakeRead, int wakeWrite, Ipv4Endpoint local, ReceiveCallback onReceive);
    void Receive();

    int _socket;
    int _wakeRead;
    int _wakeWrite;
    Ipv4Endpoint _local;
    ReceiveCallback _onReceive;
    std::thread _thread;
};

} // namespace orvane
