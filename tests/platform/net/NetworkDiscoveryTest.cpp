/*
 * Drives NetworkDiscovery over real UDP sockets on loopback while the test advances scene time by
 * hand. DiscoverySide holds a configured component and collects what it reports, and
 * FakeController is a bare socket whose port the component is pointed at, so a test can read the
 * raw requests and write its own replies. Requests and replies travel in real time, but the
 * component's interval follows the frames a test runs, so the tests mix frame stepping with short
 * sleeps. A check that nothing more arrived sleeps first, to give a stray datagram time to show
 * up.
 */
#include "platform/net/NetworkDiscovery.h"

#include "Inbox.h"
#include "platform/device/Log.h"
#include "platform/net/DiscoveryDatagram.h"
#include "platform/runtime/RuntimeTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

// Tests use kHandshake + 1 as the number of some other installation.
constexpr std::int64_t kHandshake = 0x0A11CE;

// A scene with one discovery component on the loopback broadcast; stopped before the queue goes.
struct DiscoverySide {
    ManualWorld world;
    NetworkDiscovery* discovery = nullptr;
    std::vector<ServerResponse> found;

    // The fields are filled in while the object is inactive, so activation finds the configuration
    // complete. Passing nullopt leaves the handshake unset for the refusal test.
    explicit DiscoverySide(std::uint16_t port, std::optional<std::int64_t> handshake = kHandshake) {
        GameObject& object = world.scene.CreateGameObject("Discovery");
        object.SetActive(false);
        discovery = &object.AddComponent<NetworkDiscovery>();
        discovery->handshake = handshake;
        discovery->port = port;
        discovery->broadcastAddress = "127.255.255.255";
        discovery->mainThreadQueue = &world.queue;
        // The callback captures this, so a side has to stay at the address where it was built.
        discovery->onServerFound = [this](const ServerResponse& response) { found.push_back(response); };
        object.SetActive(true);
        world.Frame();
    }
    // The destructor body runs before the members are destroyed, so the queue and the found list
    // still exist while discovery stops.
    ~DiscoverySide() { discovery->StopDiscovery(); }
};

// Stands in for a controller: a socket that hears the requests and answers by hand.
struct FakeController {
    // Declared before socket and so destroyed after it, because the receive callback posts here
    // for as long as the socket lives.
    Inbox<UdpDatagram> heard;
    std::unique_ptr<UdpSocket> socket;

    explicit FakeController(const char* address) {
        // Port 0 lets the system pick a free port, which port() reads back. The address has to be
        // a valid IPv4 literal, as the parse result is dereferenced unchecked.
        auto opened = UdpSocket::Open(*Ipv4Endpoint::Parse(address, 0),
                                      [this](UdpDatagram datagram) { heard.Post(std::move(datagram)); });
        EXPECT_TRUE(opened) << opened.Error();
        socket = std::move(opened.Value());
    }
    std::uint16_t port() const { return socket->LocalEndpoint().port; }
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    void Reply(Ipv4Endpoint to, std::int64_t handshake, const char* uri, std::int64_t serverId) {
        ASSERT_TRUE(socket->SendTo(to, DiscoveryDatagram::EncodeReply({handshake, uri, serverId})));
    }
};

// Runs one frame in each world, then tests the condition, then sleeps 1 ms, until the condition
// holds or the limit passes. The condition is looked at only after a frame, so even one that
// already holds costs a frame. The limit is real time, not scene time.
bool PumpUntil(std::initializer_list<ManualWorld*> worlds, const std::function<bool()>& done,
               std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (ManualWorld* world : worlds)
            world->Frame();
        if (done())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(NetworkDiscoveryTest, RefusesToStartWithoutAHandshakeOrWithABadBroadcastAddress) {
    DiscoverySide noHandshake(47777, std::nullopt);
    log::Capture capture;
    EXPECT_FALSE(noHandshake.discovery->StartDiscovery());
    EXPECT_FALSE(noHandshake.discovery->AdvertiseServer(*NetworkUri::Parse("enet://a:1"), 1));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "no handshake number is set"));

    DiscoverySide badAddress(47777);
    // The address is replaced after activation, so the refusal shows that StartDiscovery checks
    // the value it finds when called.
    badAddress.discovery->broadcastAddress = "everyone";
    EXPECT_FALSE(badAddress.discovery->StartDiscovery());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "'everyone' is not an IPv4 broadcast address"));
    EXPECT_FALSE(badAddress.discovery->isSearching());
}

// One request, three answers: another installation's (ignored), and two controllers that each
// advertise a host of their own; each event names the reply's source instead.
TEST(NetworkDiscoveryTest, AcceptsOnlyItsHandshakeAndConnectsToTheRepliesSource) {
    // Bound to every address, this one hears the request sent to 127.255.255.255. The second
    // controller only sends: its own address gives its reply a different source, 127.0.0.2.
    FakeController first("0.0.0.0");
    FakeController second("127.0.0.2");
    DiscoverySide client(first.port());
    ASSERT_TRUE(client.discovery->StartDiscovery());
    ASSERT_TRUE(first.heard.WaitForCount(1));
    const UdpDatagram request = first.heard.Items()[0];
    EXPECT_TRUE(DiscoveryDatagram::ParseRequest(request.data, kHandshake));

    first.Reply(request.source, kHandshake + 1, "enet://127.0.0.1:1111", 9);
    first.Reply(request.source, kHandshake, "enet://controller.invalid:7777", 1);
    second.Reply(request.source, kHandshake, "enet://10.9.9.9:7000", 2);
    ASSERT_TRUE(PumpUntil({&client.world}, [&] { return client.found.size() == 2; }));
    // Time for a wrongly accepted third reply to come in, and then a frame to deliver it, before
    // the count is checked.
    std::this_thread::sleep_for(50ms);
    client.world.Frame();
    ASSERT_EQ(client.found.size(), 2u) << "the other installation's reply is ignored";

    // The two replies come from different sockets, so their order of arrival is not fixed.
    std::sort(client.found.begin(), client.found.end(),
              [](const ServerResponse& a, const ServerResponse& b) { return a.serverId < b.serverId; });
    EXPECT_EQ(client.found[0].uri.ToString(), "enet://127.0.0.1:7777");
    // The source keeps the UDP port the reply was sent from, which is separate from the advertised
    // port 7777 in the uri.
    EXPECT_EQ(client.found[0].source.ToString(), "127.0.0.1:" + std::to_string(first.port()));
    EXPECT_EQ(client.found[1].uri.ToString(), "enet://127.0.0.2:7000");
    EXPECT_EQ(client.found[1].serverId, 2);
}

TEST(NetworkDiscoveryTest, RequestsGoOutAtOnceThenEveryIntervalUntilDisabled) {
    FakeController controller("0.0.0.0");
    DiscoverySide client(controller.port());
    ASSERT_TRUE(client.discovery->StartDiscovery());
    ASSERT_TRUE(controller.heard.WaitForCount(1));

    // No frame has run since StartDiscovery, so scene time counts from the first request: 5 x 0.5
    // = 2.5 s is still short of the 3 s interval, and one more half second reaches it.
    client.world.Frames(5, 0.5); // 2.5 s
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(controller.heard.Items().size(), 1u);
    client.world.Frame(0.5); // 3.0 s
    ASSERT_TRUE(controller.heard.WaitForCount(2));

    client.discovery->SetEnabled(false);
    EXPECT_FALSE(client.discovery->isSearching());
    // Four seconds is longer than one interval, so a search that was still running would send a
    // third request here.
    client.world.Frames(4, 1.0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(controller.heard.Items().size(), 2u);
}

TEST(NetworkDiscoveryTest, AnAdvertisingServerIsFound) {
    // Port 0 again means a free port; the client learns the real one from advertisingPort().
    DiscoverySide server(0);
    ASSERT_TRUE(server.discovery->AdvertiseServer(*NetworkUri::Parse("enet://sim.invalid:7777"), 42));
    DiscoverySide client(server.discovery->advertisingPort());
    ASSERT_TRUE(client.discovery->StartDiscovery());
    ASSERT_TRUE(PumpUntil({&server.world, &client.world}, [&] { return !client.found.empty(); }));
    // The host sim.invalid gives way to the reply's source, while port 7777 and server id 42 come
    // through unchanged.
    EXPECT_EQ(client.found[0].uri.ToString(), "enet://127.0.0.1:7777");
    EXPECT_EQ(client.found[0].serverId, 42);
}

// A stand-in interface on loopback: its subnet broadcast is the loopback one, so the main request
// goes to a plain loopback address to tell the two apart.
TEST(NetworkDiscoveryTest, DirectedRequestsGoFromEachSelectedInterfacesAddressAndTheirRepliesCount) {
    FakeController controller("0.0.0.0");
    DiscoverySide client(controller.port());
    client.discovery->broadcastAddress = "127.0.0.9";
    std::vector<Ipv4Interface> listed;
    // Captured by reference, so assigning to listed changes what the component sees the next time
    // it asks.
    client.discovery->listInterfaces = [&listed] { return listed; };
    client.discovery->interfaces = *InterfaceSelection::Parse("lab0");
    ASSERT_TRUE(client.discovery->StartDiscovery()); // no interface yet: the main request alone
    ASSERT_TRUE(controller.heard.WaitForCount(1));

    const std::uint32_t loopback = Ipv4Endpoint::Parse("127.0.0.1", 0)->address;
    const std::uint32_t loopbackBroadcast = Ipv4Endpoint::Parse("127.255.255.255", 0)->address;
    // Both entries share one broadcast address and differ in name and own address, so the
    // selection by name decides which is used.
    listed = {{"other0", Ipv4Endpoint::Parse("127.0.0.3", 0)->address, loopbackBroadcast},
              {"lab0", loopback, loopbackBroadcast}};
    client.world.Frame(3.0); // the interface came up since: asked from now on, other0 not
    // One request from the start plus two from this round, main and directed, make three. A
    // request for other0 would make a fourth, which the sleep below gives time to arrive.
    ASSERT_TRUE(controller.heard.WaitForCount(3));
    std::this_thread::sleep_for(50ms);
    const std::vector<UdpDatagram> heard = controller.heard.Items();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1].data, heard[0].data);
    EXPECT_EQ(heard[2].data, heard[0].data);
    ASSERT_EQ(client.discovery->directedBroadcasts().size(), 1u);
    EXPECT_EQ(client.discovery->directedBroadcasts()[0].interfaceName, "lab0");
    EXPECT_EQ(client.discovery->directedBroadcasts()[0].destination.ToString(),
              "127.255.255.255:" + std::to_string(controller.port()));

    // The reply to the directed request, from the socket bound to the interface's address.
    const auto directed = std::find_if(heard.begin() + 1, heard.end(),
                                       [&](const UdpDatagram& d) { return d.source != heard[0].source; });
    // The search starts at the second datagram, since the first is the opening main request. The
    // later main request shares that one's source, so the datagram with another source is the
    // directed one, whichever of the two arrived first.
    ASSERT_NE(directed, heard.end());
    controller.Reply(directed->source, kHandshake, "enet://ctl:7777", 5);
    ASSERT_TRUE(PumpUntil({&client.world}, [&] { return !client.found.empty(); }));
    EXPECT_EQ(client.found[0].uri.ToString(), "enet://127.0.0.1:7777");

    listed.clear(); // gone again: its socket closes
    // Another full interval has to pass, because the interface list is looked at again with the
    // next round of requests.
    client.world.Frame(3.0);
    EXPECT_TRUE(client.discovery->directedBroadcasts().empty());
}

} // namespace
} // namespace orvane::testing
