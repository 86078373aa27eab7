/*
 * Sends datagrams from the caller's thread and receives them on a thread of its own. Open sets up
 * and binds the socket, adds a wake pipe and starts the thread, which sleeps in poll on both
 * descriptors and hands each datagram to the callback. Stop writes to the pipe to end that loop
 * and joins the thread.
 */
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane {

namespace {

// A UDP length field has 16 bits, so a buffer of this size never cuts a datagram short.
constexpr std::size_t kLargestDatagram = 65535;

sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

NetFailure<std::string> SystemFailure(std::string_view what) {
    return NetFailure<std::string>{fmt::format("{}: {}", what, std::strerror(errno))};
}

} // namespace

NetResult<std::unique_ptr<UdpSocket>> UdpSocket::Open(Ipv4Endpoint local, ReceiveCallback onReceive) {
    assert(onReceive);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SystemFailure("cannot open a datagram socket");
    const auto fail = [fd](std::string_view what) {
        // The message is built before close, which may overwrite errno.
        NetFailure<std::string> failure = SystemFailure(what);
        close(fd);
        return failure;
    };
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return fail("broadcast is not supported");
    // Multicast datagrams sent from this socket are then not delivered back to the sending host.
    const unsigned char off = 0;
    if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &off, sizeof off) != 0)
        return fail("cannot switch multicast loopback off");
    sockaddr_in address = ToSockaddr(local);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(fmt::format("cannot bind a datagram socket to {}", local.ToString()));
    // With port 0 the system picks a free port at bind, so the real address has to be read back.
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail("cannot read the datagram socket's address");
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        return fail("cannot open the datagram socket's wake pipe");
    const Ipv4Endpoint bound{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
    // From here the object owns all three descriptors, and its destructor closes them even if the
    // thread fails to start.
    std::unique_ptr<UdpSocket> udp(new UdpSocket(fd, wake[0], wake[1], bound, std::move(onReceive)));
    // The thread starts only after construction, so it sees every field set. It holds a plain
    // pointer, which stays valid because the destructor joins the thread before the object goes.
    udp->_thread = std::thread([socket = udp.get()] { socket->Receive(); });
    return udp;
}

UdpSocket::UdpSocket(int socket, int wakeRead, int wakeWrite, Ipv4Endpoint local, ReceiveCallback onReceive)
    : _socket(socket), _wakeRead(wakeRead), _wakeWrite(wakeWrite), _local(local),
      _onReceive(std::move(onReceive)) {}

UdpSocket::~UdpSocket() {
    Stop();
    // The descriptors are closed only after the join; otherwise the thread could poll a closed
    // number, or one reused for another file.
    close(_socket);
    close(_wakeRead);
    close(_wakeWrite);
}

NetResult<std::size_t> UdpSocket::SendTo(Ipv4Endpoint destination, std::span<const std::uint8_t> data) {
    const sockaddr_in address = ToSockaddr(destination);
    const ssize_t sent = sendto(_socket, data.data(), data.size(), 0,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0)
        return SystemFailure(fmt::format("cannot send a datagram to {}", destination.ToString()));
    return static_cast<std::size_t>(sent);
}

void UdpSocket::Receive() {
    std::vector<std::uint8_t> buffer(kLargestDatagram);
    pollfd watched[] = {{_socket, POLLIN, 0}, {_wakeRead, POLLIN, 0}};
    while (true) {
        // Waits without a timeout; a signal merely restarts the wait, and any other failure ends
        // the thread.
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The pipe is looked at first, so Stop takes effect even while datagrams keep arriving.
        if (watched[1].revents != 0 || (watched[0].revents & POLLNVAL) != 0)
            return;
        if (watched[0].revents == 0)
            continue;
        sockaddr_in source{};
        socklen_t length = sizeof source;
        const ssize_t received =
            recvfrom(_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
        if (received < 0)
            continue; // e.g. an ICMP error reported on the socket; the next datagram is unaffected
        // The callback runs on this thread, and an exception leaving it would end the program. An
        // empty datagram (received 0) is delivered too.
        _onReceive(UdpDatagram{Ipv4Endpoint{ntohl(source.sin_addr.s_addr), ntohs(source.sin_port)},
                               {buffer.begin(), buffer.begin() + received}});
    }
}

// Does nothing when the thread never started or was already joined, so the destructor may call it
// again. It must not be called from the callback, since a thread cannot join itself.
void UdpSocket::Stop() {
    if (!_thread.joinable())
        return;
    const char wake = 0;
    [[maybe_unused]] const ssize_t written = write(_wakeWrite, &wake, 1);
    _thread.join();
}

} // namespace orvane
