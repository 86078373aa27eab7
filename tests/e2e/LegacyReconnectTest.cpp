// orvane-talk --headless on its legacy path, as a process on loopback: a first connection attempt
// that fails (a broadcast from a host whose server is not listening yet) must leave the remote
// listening, so that the controller's own broadcasts, once it is up, still bring it in.
#include "e2e/HeadlessRemote.h"
#include "platform/legacynet/LegacyBroadcast.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

// Sends one legacy broadcast datagram to 127.0.0.1:`port`, so that it comes from 127.0.0.1.
void SendLegacyBroadcast(int port, std::int32_t key) {
    const std::vector<std::uint8_t> datagram = LegacyBroadcast{key, 1, 1, ""}.Encode();
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    const ssize_t sent = sendto(socket, datagram.data(), datagram.size(), 0,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(socket);
    ASSERT_EQ(sent, static_cast<ssize_t>(datagram.size()));
}

TEST(LegacyReconnect, ABroadcastWithNoServerBehindItDoesNotStopTheSearch) {
    const std::int32_t key = static_cast<std::int32_t>(std::random_device{}() & 0x7FFFFFFF);
    const int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    const int transportPort = test::FreeLoopbackPort(test::PortKind::Udp);
    const std::string server = "127.0.0.1:" + std::to_string(transportPort);
    // The link layer searches on a port nobody answers.
    auto remote = test::StartHeadlessRemote(
        {"discovery.handshake=1",
         "discovery.port=" + std::to_string(test::FreeLoopbackPort(test::PortKind::Udp)), "legacyLink=true",
         "legacyDiscovery.key=" + std::to_string(key),
         "legacyDiscovery.port=" + std::to_string(discoveryPort),
         "legacyTransport.port=" + std::to_string(transportPort)});

    // Broadcasts from 127.0.0.1, where nothing listens on the transport port yet, until the
    // remote takes one (it listens a moment after its start); then the attempt fails.
    ASSERT_TRUE(test::WaitForLine(*remote, "Legacy client connecting to " + server, 10s,
                                  [&] { SendLegacyBroadcast(discoveryPort, key); }));
    ASSERT_TRUE(test::WaitForLine(*remote, "Legacy client disconnected from " + server, 10s))
        << "the attempt toward a port where nothing listens did not fail";

    // Now the controller comes up on that host and broadcasts as usual.
    ChildProcess simulator(
        {ORVANE_CONTROLLER_SIM, ORVANE_EXAMPLE_SCENARIO, "--legacy", "--set",
         "legacyDiscovery.key=" + std::to_string(key), "--set",
         "legacyDiscovery.port=" + std::to_string(discoveryPort), "--set",
         "legacyDiscovery.broadcastAddress=127.255.255.255", "--set", "legacyDiscovery.interval=0.2", "--set",
         "legacyTransport.port=" + std::to_string(transportPort), "--set", "link.timeout=1.0"});
    ASSERT_EQ(test::ReadListeningPort(simulator, 10s), transportPort);
    EXPECT_TRUE(test::WaitForLine(*remote, "Legacy client connected to " + server, 15s))
        << "the remote ignored the controller's broadcasts after its failed attempt";
}

} // namespace
} // namespace orvane
