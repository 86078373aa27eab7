#include "platform/media/MisbehavingPortal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvane::test {
namespace {

constexpr int kPollMs = 50;
constexpr std::string_view kChallenge = "HTTP/1.1 401 Unauthorized\r\n"
                                        "WWW-Authenticate: Basic realm=\"Windows Device Portal\"\r\n"
                                        "Content-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kStreamHeaders = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\n"
                                            "Connection: close\r\n\r\n";

std::string_view Text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The fragment with every 16th byte of its media data (after the moof box and the mdat header)
// inverted.
void Corrupt(std::vector<std::uint8_t>& fragment) {
    const size_t moof = size_t(fragment[0]) << 24 | size_t(fragment[1]) << 16 | size_t(fragment[2]) << 8 |
                        size_t(fragment[3]);
    for (size_t at = moof + 8; at < fragment.size(); at += 16)
        fragment[at] = static_cast<std::uint8_t>(~fragment[at]);
}

} // namespace

std::string_view PortalFaultName(PortalFault fault) {
    switch (fault) {
    case PortalFault::StallAfterHeaders:
        return "stall after the headers";
    case PortalFault::CutMidFragment:
        return "cut mid-fragment";
    case PortalFault::StallMidFragment:
        return "stall mid-fragment";
    case PortalFault::Garbage:
        return "garbage instead of MP4";
    case PortalFault::CorruptFragments:
        return "corrupt fragments";
    }
    return "?";
}

MisbehavingPortal::MisbehavingPortal(PortalFault fault, const LoopingClip& clip)
    : _fault(fault), _clip(clip) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(_listener, 4) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { Serve(); });
}

MisbehavingPortal::~MisbehavingPortal() {
    _stop = true;
    if (_thread.joinable())
        _thread.join();
    if (_listener >= 0)
        ::close(_listener);
}

void MisbehavingPortal::Serve() {
    while (!_stop) {
        pollfd waiting{_listener, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // A peer that stops reading must not hold the portal past its stop.
        timeval sendTimeout{0, kPollMs * 1000};
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
        Answer(connection);
        ::close(connection);
    }
}

void MisbehavingPortal::Answer(int connection) {
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (_stop || std::chrono::steady_clock::now() > deadline)
            return;
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kPollMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<size_t>(got));
    }
    if (request.find("\r\nAuthorization:") == std::string::npos) {
        SendAll(connection, kChallenge);
        return;
    }
    ++_faultsServed;
    switch (_fault) {
    case PortalFault::StallAfterHeaders:
        if (SendAll(connection, kStreamHeaders))
            HoldOpen(connection);
        return;
    case PortalFault::CutMidFragment:
    case PortalFault::StallMidFragment: {
        if (!SendAll(connection, kStreamHeaders) || !SendAll(connection, Text(_clip.Header())))
            return;
        std::vector<std::uint8_t> fragment;
        size_t index = 0;
        for (; index < _clip.FragmentCount() && _clip.FragmentStart(0, index) < 1.0; ++index) {
            _clip.WriteFragment(0, index, fragment);
            if (!SendAll(connection, Text(fragment)))
                return;
        }
        _clip.WriteFragment(0, index % _clip.FragmentCount(), fragment);
        if (SendAll(connection, Text(fragment).substr(0, fragment.size() / 2)) &&
            _fault == PortalFault::StallMidFragment)
            HoldOpen(connection);
        return;
    }
    case PortalFault::Garbage: {
        if (!SendAll(connection, kStreamHeaders))
            return;
        constexpr std::string_view kPage = "<html><body><h1>Service Unavailable</h1></body></html>\r\n";
        std::string garbage;
        while (garbage.size() < (1u << 20))
            garbage += kPage;
        if (SendAll(connection, garbage))
            HoldOpen(connection);
        return;
    }
    case PortalFault::CorruptFragments: {
        if (!SendAll(connection, kStreamHeaders) || !SendAll(connection, Text(_clip.Header())))
            return;
        std::vector<std::uint8_t> fragment;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (std::uint64_t loop = 0; std::chrono::steady_clock::now() < end; ++loop) {
            for (size_t index = 0; index < _clip.FragmentCount(); ++index) {
                _clip.WriteFragment(loop, index, fragment);
                Corrupt(fragment);
                if (!SendAll(connection, Text(fragment)))
                    return;
            }
        }
        return;
    }
    }
}

bool MisbehavingPortal::SendAll(int connection, std::string_view bytes) const {
    while (!bytes.empty()) {
        if (_stop)
            return false;
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue; // the send timeout: look at the stop flag again
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void MisbehavingPortal::HoldOpen(int connection) const {
    while (!_stop) {
        pollfd closed{connection, POLLIN, 0};
        if (::poll(&closed, 1, kPollMs) <= 0)
            continue;
        char buffer[256];
        if (::recv(connection, buffer, sizeof(buffer), 0) <= 0)
            return;
    }
}

} // namespace orvane::test
