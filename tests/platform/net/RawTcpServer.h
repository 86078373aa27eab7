#pragma once

// A TCP server for tests, on 127.0.0.1 (a free port): it writes `reply` to each connection and
// closes it, or, with no reply, takes the connection and says nothing until the server goes. For
// peers that speak no HTTP, or nothing at all.
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvane::test {

class RawTcpServer {
public:
    explicit RawTcpServer(std::string reply = "") : _reply(std::move(reply)) {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_socket, 128);
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    ~RawTcpServer() {
        _stop = true;
        _thread.join();
        for (int connection : _connections)
            ::close(connection);
        ::close(_socket);
    }

    int port = 0;
    std::atomic<int> accepted{0};

private:
    void Serve() {
        while (!_stop) {
            pollfd ready{_socket, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            ++accepted;
            if (_reply.empty()) {
                _connections.push_back(connection);
                continue;
            }
            (void)!::send(connection, _reply.data(), _reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    const std::string _reply;
    int _socket = -1;
    std::atomic<bool> _stop{false};
    std::vector<int> _connections;
    std::thread _thread;
};

} // namespace orvane::test
