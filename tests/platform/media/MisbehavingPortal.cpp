/*
 * Runs small loopback servers on threads of their own, to put a media player in front of a failing
 * peer. The portal's thread accepts a connection, reads one request, answers with the challenge or
 * the configured fault, and closes the connection before it takes the next. The counter's thread
 * only accepts, counts and closes. Both split their waits into short slices and look at an atomic
 * stop flag in between, which is what lets the destructors join the threads before closing the
 * listening sockets.
 */
#include "platform/media/MisbehavingPortal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvane::test {
namespace {

// Bounds each single wait for a socket, and so how long a thread can go without looking at its
// stop flag.
constexpr int kPollMs = 50;
// The connection closes after the challenge, so the client has to connect again to send its
// credentials.
constexpr std::string_view kChallenge = "HTTP/1.1 401 Unauthorized\r\n"
                                        "WWW-Authenticate: Basic realm=\"Windows Device Portal\"\r\n"
                                        "Content-Length: 0\r\nConnection: close\r\n\r\n";
// Without a Content-Length the body lasts until the connection closes: holding it open looks like
// a stall, closing it like the stream's end.
constexpr std::string_view kStreamHeaders = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\n"
                                            "Connection: close\r\n\r\n";

// The view borrows the vector's memory, so it must be used before the vector changes or goes away.
std::string_view Text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A listening TCP socket on `address` at a free port (written to `port`), or -1.
int Listen(const char* address, int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    socklen_t length = sizeof(bound);
    // The port is still zero here, which makes bind pick a free one; getsockname then reads back
    // which. The first failing call skips the rest.
    if (listener < 0 || ::inet_pton(AF_INET, address, &bound.sin_addr) != 1 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    port = ntohs(bound.sin_port);
    return listener;
}

// The next connection within kPollMs, or -1.
int AcceptWithin(int listener) {
    pollfd waiting{listener, POLLIN, 0};
    // A timeout and a poll error both give -1, so the caller simply looks at its stop flag and
    // tries again.
    if (::poll(&waiting, 1, kPollMs) <= 0)
        return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// The fragment with every 16th byte of its media data (after the moof box and the mdat header)
// inverted.
void Corrupt(std::vector<std::uint8_t>& fragment) {
    // An MP4 box starts with its size as four big-endian bytes: 00 00 02 00 is 512, so the
    // inversion starts at 520, past the 8-byte mdat header, and goes on at 536. The fragment must
    // begin with its moof box.
    const size_t moof = size_t(fragment[0]) << 24 | size_t(fragment[1]) << 16 | size_t(fragment[2]) << 8 |
                        size_t(fragment[3]);
    for (size_t at = moof + 8; at < fragment.size(); at += 16)
        fragment[at] = static_cast<std::uint8_t>(~fragment[at]);
}

} // namespace

// There is no default case, so a compiler that checks enum switches can point out a fault without
// a name.
std::string_view PortalFaultName(PortalFault fault) {
    switch (fault) {
    case PortalFault::StallAfterHeaders:
        return "stall after the headers";
    case PortalFault::StallInHeader:
        return "stall inside the MP4 header";
    case PortalFault::CutMidFragment:
        return "cut mid-fragment";
    case PortalFault::StallMidFragment:
        return "stall mid-fragment";
    case PortalFault::Garbage:
        return "garbage instead of MP4";
    case PortalFault::CorruptFragments:
        return "corrupt fragments";
    case PortalFault::Redirect:
        return "redirect to another host";
    case PortalFault::HlsPlaylist:
        return "HLS playlist with a segment on another host";
    case PortalFault::File:
        return "a file's bytes";
    }
    return "?";
}

MisbehavingPortal::MisbehavingPortal(PortalFault fault, const LoopingClip& clip, std::string detail)
    : _fault(fault), _clip(clip), _detail(std::move(detail)) {
    // The thread starts only after the port is written, and not at all when listening fails.
    _listener = Listen("127.0.0.1", _port);
    if (_listener >= 0)
        _thread = std::thread([this] { Serve(); });
}

MisbehavingPortal::~MisbehavingPortal() {
    // The order matters: the thread uses the listener until it is joined, so the socket is closed
    // last.
    _stop = true;
    if (_thread.joinable())
        _thread.join();
    if (_listener >= 0)
        ::close(_listener);
}

void MisbehavingPortal::Serve() {
    while (!_stop) {
        const int connection = AcceptWithin(_listener);
        if (connection < 0)
            continue;
        // A peer that stops reading must not hold the portal past its stop.
        timeval sendTimeout{0, kPollMs * 1000};
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
        // Answer never closes the connection itself; each of its returns ends in the close below.
        Answer(connection);
        ::close(connection);
    }
}

void MisbehavingPortal::Answer(int connection) {
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The request may arrive in pieces, so they are gathered up to the blank line that ends the
    // headers. The deadline keeps a silent client from blocking the next one.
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
    // Counted before anything is sent, so a fault whose sending fails still counts.
    ++_faultsServed;
    switch (_fault) {
    case PortalFault::StallAfterHeaders:
        if (SendAll(connection, kStreamHeaders))
            HoldOpen(connection);
        return;
    case PortalFault::StallInHeader:
        if (SendAll(connection, kStreamHeaders) &&
            SendAll(connection, Text(_clip.Header()).substr(0, _clip.Header().size() / 2)))
            HoldOpen(connection);
        return;
    case PortalFault::CutMidFragment:
    case PortalFault::StallMidFragment: {
        if (!SendAll(connection, kStreamHeaders) || !SendAll(connection, Text(_clip.Header())))
            return;
        std::vector<std::uint8_t> fragment;
        size_t index = 0;
        // Fragments that start before 1.0 s go out whole: with starts at 0, 0.5 and 1.0, two are
        // sent and index stops at 2, the one to cut.
        for (; index < _clip.FragmentCount() && _clip.FragmentStart(0, index) < 1.0; ++index) {
            _clip.WriteFragment(0, index, fragment);
            if (!SendAll(connection, Text(fragment)))
                return;
        }
        // In a clip shorter than a second, index has reached the count, and the remainder wraps it
        // to the first fragment. The clip must have at least one.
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
        // Whole pages are added until 1 MiB is reached: 18725 pages of 56 bytes, 1048600 bytes in
        // all.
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
        // The time is checked only between passes over the clip, so a pass under way at 3 s is
        // still finished.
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
    case PortalFault::Redirect:
        SendAll(connection, "HTTP/1.1 302 Found\r\nLocation: " + _detail +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    case PortalFault::HlsPlaylist: {
        // There is no end marker, so by HLS rules a client takes the playlist for a live one.
        const std::string playlist =
            "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
            "#EXTINF:2.0,\n" +
            _detail + "\n";
        SendAll(connection,
                "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\nContent-Length: " +
                    std::to_string(playlist.size()) + "\r\nConnection: close\r\n\r\n" + playlist);
        return;
    }
    case PortalFault::File: {
        std::ostringstream video;
        // A file that cannot be opened leaves the text empty: the headers go out alone and the
        // connection stays open.
        video << std::ifstream(_detail, std::ios::binary).rdbuf();
        if (SendAll(connection, kStreamHeaders) && SendAll(connection, video.str()))
            HoldOpen(connection);
        return;
    }
    }
}

bool MisbehavingPortal::SendAll(int connection, std::string_view bytes) const {
    while (!bytes.empty()) {
        if (_stop)
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process. A send may take only part: of 100 bytes with 60 taken,
        // the last 40 go round again.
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
        // Whatever the peer still sends is read and dropped, since unread bytes would hide its
        // close and make poll return at once.
        if (::recv(connection, buffer, sizeof(buffer), 0) <= 0)
            return;
    }
}

ConnectionCounter::ConnectionCounter(const char* address) : _address(address) {
    _listener = Listen(address, _port);
    if (_listener < 0)
        return;
    _thread = std::thread([this] {
        while (!_stop) {
            if (const int connection = AcceptWithin(_listener); connection >= 0) {
                // Counted before the close, so a client that sees its connection closed is already
                // in the count.
                ++_connections;
                ::close(connection);
            }
        }
    });
}

ConnectionCounter::~ConnectionCounter() {
    // Stop, join, then close, as in the portal's destructor, because the thread polls the listener
    // until it ends.
    _stop = true;
    if (_thread.joinable())
        _thread.join();
    if (_listener >= 0)
        ::close(_listener);
}

// The path is appended as it is, so it must bring its own leading slash.
std::string ConnectionCounter::Url(std::string_view path) const {
    return "http://" + _address + ":" + std::to_string(_port) + std::string(path);
}

} // namespace orvane::test
