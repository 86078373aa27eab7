// orvane-talk --headless as a process, answered by a controller in the test the way a controller
// on a named computer answers: its discovery reply advertises "enet://ORVANE_PC:<port>/" (the
// computer's name, and the "/" that .NET writes after the port). The remote must connect to the
// reply's source, 127.0.0.1, at that port, where a controller simulator listens whose own
// discovery is on another port: only the crafted reply leads there.
#include "e2e/HeadlessRemote.h"
#include "platform/net/DiscoveryDatagram.h"
#include "tools/controller-sim/SimulatorProcess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// A UDP socket on every local address at `port` that answers each discovery request carrying
// the handshake with a reply advertising `uri`, sent from 127.0.0.1 back to the requester.
class NamedComputerController {
public:
    NamedComputerController(int port, std::string uri) : _uri(std::move(uri)) {
        _socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY); // requests come to the broadcast address
        local.sin_port = htons(static_cast<std::uint16_t>(port));
        _bound = _socket >= 0 && bind(_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    }
    ~NamedComputerController() {
        if (_socket >= 0)
            ::close(_socket);
    }
    NamedComputerController(const NamedComputerController&) = delete;
    NamedComputerController& operator=(const NamedComputerController&) = delete;

    bool bound() const { return _bound; }
    int replies() const { return _replies; }

    // Waits up to `timeout` for one request and answers it.
    void AnswerOne(std::chrono::milliseconds timeout) {
        pollfd ready{_socket, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(timeout.count())) != 1)
            return;
        std::uint8_t request[64];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t size =
            recvfrom(_socket, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size <= 0 ||
            !DiscoveryDatagram::ParseRequest({request, static_cast<std::size_t>(size)}, testing::kHandshake))
            return;
        const std::vector<std::uint8_t> reply =
            DiscoveryDatagram::EncodeReply({testing::kHandshake, _uri, 77});
        if (sendto(_socket, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                   fromLength) == static_cast<ssize_t>(reply.size()))
            ++_replies;
    }

private:
    std::string _uri;
    int _socket = -1;
    bool _bound = false;
    int _replies = 0;
};

TEST(DiscoveryReplyHost, TheRemoteConnectsToTheSourceOfAReplyNamingAComputer) {
    testing::Simulator simulator("");
    ASSERT_TRUE(simulator.listening);
    const int discoveryPort = testing::FreeUdpPort();
    ASSERT_NE(discoveryPort, simulator.discoveryPort);
    NamedComputerController controller(discoveryPort,
                                       "enet://ORVANE_PC:" + std::to_string(simulator.transportPort) + "/");
    ASSERT_TRUE(controller.bound());

    auto remote = test::StartHeadlessRemote({"discovery.handshake=" + std::to_string(testing::kHandshake),
                                             "discovery.port=" + std::to_string(discoveryPort),
                                             "discovery.interval=0.5"});
    // The remote asks every 0.5 s until it connects: at most 30 answers here.
    const auto connected = [&] {
        for (const auto& event : simulator.Events())
            if (event["event"] == "connect")
                return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!connected() && controller.replies() < 30 && std::chrono::steady_clock::now() < deadline)
        controller.AnswerOne(100ms);

    ASSERT_GT(controller.replies(), 0) << "the remote sent no discovery request";
    EXPECT_TRUE(connected()) << "the remote did not follow the reply to its source";
}

} // namespace
} // namespace orvane
