// The link end to end over loopback ENet, in one process.
//
// CommandToClientCallRoundTrip: a client's command reaches the server's component, whose receiver
// answers with a client call that the client runs; both scenes are pumped by the benchmark thread.
// BareEnetPingPong: the same frame echoed by a raw ENet host on its own thread. Target: the first
// takes at most 1.2 times as long as the second.
//
// SpawnHundredPlayers: a client receives the spawns of 100 player objects, each with its full
// state, and instantiates them.
#include "platform/net/EnetTransport.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"
#include "platform/net/WriterPool.h"
#include "platform/runtime/FrameLoop.h"
#include "support/LoopbackLinkSide.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <enet/enet.h>
#include <string>
#include <thread>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kText(32, 'x'); // the argument: one 32-byte string

// The same component sits on the player object at both ends: the server's copy runs ReceivePing
// and answers through Send, the client's copy runs ReceivePong and counts.
class BenchPlayer : public NetworkBehaviour {
public:
    int pongs = 0;
    // The whole synced state. SpawnHundredPlayers writes its payload by hand as nine bytes, so a
    // change of this size has to be made there too.
    std::array<bool, 9> flags{};

    BenchPlayer() { RegisterRemoteCallsOnce<BenchPlayer>(); }
    static void RegisterRemoteCalls(RemoteCalls& calls) {
        calls.Register("BenchPlayer", "CmdPing", RemoteCallKind::Command, RequiresAuthority::Yes,
                       &ReceivePing);
        calls.Register("BenchPlayer", "RpcPong", RemoteCallKind::ClientCall, RequiresAuthority::No,
                       &ReceivePong);
    }
    // The name picks the direction: "CmdPing" goes out as a command, anything else as a client
    // call. It must match a name given in RegisterRemoteCalls, and the authority passed must match
    // too.
    void Send(std::string_view callName, const std::string& text) {
        PooledWriter writer = WriterPool::Shared().Borrow();
        writer->WriteString(text);
        if (callName == "CmdPing")
            SendCommandInternal("BenchPlayer", callName, *writer, Channel::Reliable, RequiresAuthority::Yes);
        else
            SendRPCInternal("BenchPlayer", callName, *writer, Channel::Reliable, true);
    }
    // Writes the full state whatever the second argument says, with no count or mask in front, so
    // DeserializeSyncVars has to read the same flags in the same order.
    bool SerializeSyncVars(NetworkWriter& writer, bool) override {
        for (bool flag : flags)
            writer.WriteBool(flag);
        return true;
    }
    void DeserializeSyncVars(NetworkReader& reader, bool) override {
        for (bool& flag : flags)
            flag = reader.ReadBool();
    }

private:
    static void ReceivePing(RemoteCallTarget& target, NetworkReader& arguments, ConnectionId) {
        // A string that can't be read is answered with an empty one, so the client still gets its
        // pong.
        static_cast<BenchPlayer&>(target).Send("RpcPong", arguments.ReadString().value_or(""));
    }
    static void ReceivePong(RemoteCallTarget& target, NetworkReader& arguments, ConnectionId) {
        // The text is unused, but reading it keeps the cost of decoding the argument in the round
        // trip.
        arguments.ReadString();
        ++static_cast<BenchPlayer&>(target).pongs;
    }
};

// Each frame of a side advances its clock by 1 ms.
struct Side : bench::LoopbackLinkSide<ManualClock> {
    Side() : LoopbackLinkSide([](GameObject& player) { player.AddComponent<BenchPlayer>(); }) {}
    void Frame() {
        // The manual clock moves only here: 1,000 frames are one second to the scene, however fast
        // they really ran.
        clock.AdvanceSeconds(0.001);
        loop.Step();
    }
};

// Steps both frame loops back to back until `done`, as a loop with work pending does; false after
// the watchdog's 5 s.
template <typename F> bool Pump(std::initializer_list<Side*> sides, F done) {
    // The deadline is in real time because the sides' own clocks run as fast as frames are
    // stepped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first frame, so one that already holds costs no step.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        for (Side* side : sides)
            side->Frame();
    }
    return true;
}

void CommandToClientCallRoundTrip(benchmark::State& state) {
    Side server;
    Side client;
    server.manager->StartServer(0);
    // Port 0 lets the system choose, so the server must have started before its port can be read
    // for the URL.
    client.manager->StartClient("enet://127.0.0.1:" + std::to_string(server.manager->server().port()));
    if (!Pump({&server, &client}, [&] { return client.manager->client().localPlayer() != nullptr; })) {
        state.SkipWithError("no player object");
        return;
    }
    auto& player = *client.manager->client().localPlayer()->GetComponent<BenchPlayer>();
    for (auto _ : state) {
        // Taken before the send, so one ping is under way at a time: with 4 pongs counted, the
        // pump runs until the count is 5.
        const int expected = player.pongs + 1;
        player.Send("CmdPing", kText);
        if (!Pump({&server, &client}, [&] { return player.pongs == expected; })) {
            state.SkipWithError("round trip lost");
            break;
        }
    }
}
BENCHMARK(CommandToClientCallRoundTrip)->UseRealTime();

// The command frame the round trip above sends, echoed by a raw ENet host.
void BareEnetPingPong(benchmark::State& state) {
    enet_initialize();
    // ENet wants the host in network byte order but the port in host order, hence htonl on the
    // address alone.
    ENetAddress address{htonl(INADDR_LOOPBACK), 0};
    ENetHost* echo = enet_host_create(&address, 1, kChannelCount, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    std::atomic<bool> stop = false;
    std::thread echoer([&] {
        ENetEvent event;
        while (!stop.load()) {
            // The 1 ms wait bounds how long a stop goes unnoticed. Servicing the host here also
            // completes the client's handshake, whose connect event is then skipped.
            if (enet_host_service(echo, &event, 1) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            // enet_packet_create copies the bytes, so the received packet can be destroyed right
            // after.
            enet_peer_send(
                event.peer, 0,
                enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
            enet_packet_destroy(event.packet);
            // Sends the echo now rather than at the next service call, which would add to the
            // measured time.
            enet_host_flush(echo);
        }
    });
    address.port = echo->address.port;
    ENetPeer* peer = enet_host_connect(client, &address, kChannelCount, 0);
    ENetEvent event;
    bool connected = false;
    // Up to 5,000 waits of 1 ms, so about 5 s, like the watchdog in Pump.
    for (int i = 0; i < 5000 && !connected; ++i)
        connected = enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;

    NetworkWriter arguments;
    arguments.WriteString(kText);
    NetworkWriter frame;
    MessageCodec::EncodeCall(RemoteCallKind::Command, {1, 0, 1}, arguments.Data(), frame);
    for (auto _ : state) {
        // Checked inside the loop so that a failure still reaches the join below: returning early
        // would destroy a joinable std::thread and end the process.
        if (!connected) {
            state.SkipWithError("no connection");
            break;
        }
        // ENet takes over a packet once it is queued, so each ping needs a new one.
        enet_peer_send(peer, 0,
                       enet_packet_create(frame.Data().data(), frame.Size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        bool answered = false;
        while (!answered) {
            if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
                answered = true;
            }
        }
    }
    // The echo thread must have ended before its host is destroyed, since it services that host
    // until it sees the flag.
    stop = true;
    echoer.join();
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(client);
    enet_host_destroy(echo);
}
// Wall time, because the benchmark thread spends part of each ping asleep waiting for the echo.
BENCHMARK(BareEnetPingPong)->UseRealTime();

void SpawnHundredPlayers(benchmark::State& state) {
    constexpr std::uint32_t kPlayers = 100;
    std::atomic<int> connected = 0;
    auto server = EnetTransport::Listen({0x7F000001, 0}, {}, [&](TransportEvent event) {
        if (event.kind == TransportEventKind::Connected)
            ++connected;
    });
    Side client;
    // The far end is a bare transport that only counts connections, so nothing there would answer
    // a request for a player.
    client.manager->autoCreatePlayer = false;
    client.manager->StartClient("enet://127.0.0.1:" + std::to_string(server.Value()->LocalPort()));
    // Waits for both ends: the server side has to know the connection before sendAll addresses it.
    if (!Pump({&client}, [&] { return connected == 1 && client.manager->client().isConnected(); })) {
        state.SkipWithError("no connection");
        return;
    }
    const auto sendAll = [&](bool spawn) {
        NetworkWriter frame;
        for (std::uint32_t netId = 1; netId <= kPlayers; ++netId) {
            frame.Reset();
            // The nine zero bytes are the state that DeserializeSyncVars reads back as nine false
            // flags.
            if (spawn)
                MessageCodec::Encode(SpawnMessage{"Player", netId, false, false, {Bytes(9, 0)}}, frame);
            else
                MessageCodec::Encode(DestroyMessage{netId}, frame);
            server.Value()->Send(ConnectionId{1}, Channel::Reliable, frame.Data());
        }
    };
    // A reference, so its size follows the spawns and destroys as the client's frames run.
    const SpawnedObjects& spawned = client.manager->client().spawned();
    for (auto _ : state) {
        sendAll(true);
        if (!Pump({&client}, [&] { return spawned.size() == kPlayers; })) {
            state.SkipWithError("spawns lost");
            break;
        }
        state.PauseTiming();
        sendAll(false);
        // Every round reuses net ids 1 to 100, so the old objects must be gone first; leftovers
        // would count towards the 100 that the next round waits for.
        Pump({&client}, [&] { return spawned.size() == 0; });
        client.Frame(); // frees the destroyed copies
        state.ResumeTiming();
    }
    // Counts objects, not rounds: 10 iterations are 1,000 items, so the rate reads as spawns per
    // second.
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(SpawnHundredPlayers)->UseRealTime();

} // namespace
} // namespace orvane
