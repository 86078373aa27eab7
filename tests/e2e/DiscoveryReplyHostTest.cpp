// orvane-talk --headless as a process, answered by a controller in the test.
//
// The way a controller on a named computer answers: its discovery reply advertises
// "enet://ORVANE_PC:<port>/" (the computer's name, and the "/" that .NET writes after the port).
// The remote must connect to the reply's source, 127.0.0.1, at that port, where a controller
// simulator listens whose own discovery is on another port: only the crafted reply leads there.
//
// A storm of replies with the right handshake while the remote connects: each one is a refused
// client start, and the log says so in a bounded number of lines.
#include "e2e/HeadlessRemote.h"
#include "platform/net/DiscoveryDatagram.h"
#include "tools/controller-sim/SimulatorProcess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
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
        sockaddr_in from{};
        if (ReceiveRequest(timeout, from))
            Reply(from);
    }

    // Waits up to `timeout` for one request, then sends its requester `bursts` bursts of `perBurst`
    // replies, `gap` apart.
    void Storm(std::chrono::milliseconds timeout, int bursts, int perBurst, std::chrono::milliseconds gap) {
        sockaddr_in from{};
        if (!ReceiveRequest(timeout, from))
            return;
        for (int burst = 0; burst < bursts; ++burst) {
            for (int i = 0; i < perBurst; ++i)
                Reply(from);
            std::this_thread::sleep_for(gap);
        }
    }

private:
    bool ReceiveRequest(std::chrono::milliseconds timeout, sockaddr_in& from) {
        pollfd ready{_socket, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(timeout.count())) != 1)
            return false;
        std::uint8_t request[64];
        socklen_t fromLength = sizeof from;
        const ssize_t size =
            recvfrom(_socket, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        return size > 0 && DiscoveryDatagram::ParseRequest({request, static_cast<std::size_t>(size)},
                                                           testing::kHandshake);
    }

    void Reply(const sockaddr_in& to) {
        const std::vector<std::uint8_t> reply =
            DiscoveryDatagram::EncodeReply({testing::kHandshake, _uri, 77});
        if (sendto(_socket, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) == static_cast<ssize_t>(reply.size()))
            ++_replies;
    }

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

TEST(DiscoveryReplyHost, AStormOfRepliesWhileConnectingLogsABoundedNumberOfRefusals) {
    // Nothing listens at the advertised port: the remote stays connecting for its 1 s link timeout.
    const int discoveryPort = testing::FreeUdpPort();
    NamedComputerController controller(discoveryPort,
                                       "enet://127.0.0.1:" + std::to_string(testing::FreeUdpPort()));
    ASSERT_TRUE(controller.bound());
    auto remote = test::StartHeadlessRemote({"discovery.handshake=" + std::to_string(testing::kHandshake),
                                             "discovery.port=" + std::to_string(discoveryPort),
                                             "discovery.interval=0.5"});
    // 2,000 replies a second for 2 s, in bursts the remote's socket buffer holds.
    controller.Storm(15s, 40, 100, 50ms);
    ASSERT_GT(controller.replies(), 0) << "the remote sent no discovery request";

    std::size_t refusals = 0;
    std::size_t summaries = 0;
    const auto deadline = std::chrono::steady_clock::now() + 1500ms;
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
        const auto line =
            remote->ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        if (!line)
            break;
        refusals += line->find("Client start toward") != std::string::npos;
        summaries += line->find("more refused client starts") != std::string::npos;
    }
    // 10 lines in each second that began during the storm (about 3 s of it and its tail).
    EXPECT_GT(refusals, 0u) << "no refused start was logged";
    EXPECT_LE(refusals, 40u) << "refused-start lines for " << controller.replies() << " replies";
    EXPECT_GT(summaries, 0u) << "the refusals held back were not summed up";
    std::cout << "reply storm: " << controller.replies() << " replies, " << refusals << " refusal lines, "
              << summaries << " summaries\n";
}

} // namespace
} // namespace orvane
