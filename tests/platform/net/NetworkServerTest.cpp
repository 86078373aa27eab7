/*
 * Checks NetworkServer over real connections on loopback, at two levels. ServerWithRawPeers talks
 * to it through bare transports that record messages, so a test can compare exact bytes or send
 * input a proper client would not; ServerWithTwoClients joins two full clients and compares the
 * copies of each player on all sides. Nothing moves unless the sides are pumped, so a test acts,
 * pumps until the effect shows, and where something must not happen pumps a little longer before
 * it checks. Refusals are read from captured log lines.
 */
#include "platform/net/NetworkServer.h"

#include "LinkTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

// The port must not be 0: Parse refuses that, and the result is dereferenced unchecked.
NetworkUri Loopback(std::uint16_t port) {
    return *NetworkUri::Parse("enet://127.0.0.1:" + std::to_string(port));
}

// A server scene and raw wire peers, for checks at the byte level and for hostile input.
struct ServerWithRawPeers : ::testing::Test {
    LinkSide server;
    // Initialised by calling into server, so it has to stay declared after it.
    std::uint16_t port = server.Serve();

    // Returns once the peer has recorded its first event. The peer lives on the heap, so its
    // address stays the same when it is handed to the caller.
    std::unique_ptr<RawPeer> Connect() {
        auto peer = std::make_unique<RawPeer>();
        auto connecting = EnetTransport::Connect(Loopback(port), {}, peer->Callback());
        EXPECT_TRUE(connecting) << connecting.Error();
        peer->transport = std::move(connecting.Value());
        // Only the server is pumped; a raw peer has no world of its own and records its events
        // without frames.
        EXPECT_TRUE(PumpUntil({&server}, [&] { return !peer->events.Items().empty(); }));
        return peer;
    }
    // Connects, becomes ready and asks for a player; returns once the peer's own spawn arrived.
    std::unique_ptr<RawPeer> Join() {
        std::unique_ptr<RawPeer> peer = Connect();
        peer->SendMessage(ReadyMessage{});
        peer->SendMessage(AddPlayerMessage{});
        // Looks for the owner flag instead of taking the first spawn, because a peer that joins
        // later can also be told about players that are already there.
        EXPECT_TRUE(PumpUntil({&server}, [&] {
            for (const SpawnMessage& spawn : peer->MessagesOf<SpawnMessage>())
                if (spawn.isOwner)
                    return true;
            return false;
        }));
        return peer;
    }
    // Gives back a default message when no owned spawn has arrived. Join only records an
    // expectation when it times out, so that case can be reached.
    static SpawnMessage OwnSpawn(const RawPeer& peer) {
        for (const SpawnMessage& spawn : peer.MessagesOf<SpawnMessage>())
            if (spawn.isOwner)
                return spawn;
        return {};
    }
    // Finds the server's copy by net id, or null if the object is not spawned. Tests look it up
    // anew each time and do not keep the pointer across frames in which the object could go.
    TestPlayer* ServerPlayer(std::uint32_t netId) const {
        NetworkIdentity* identity = server.manager->server().spawned().Find(netId);
        return identity ? identity->GetComponent<TestPlayer>() : nullptr;
    }
    // Encodes one string the way a call's arguments are written, for envelopes put together by
    // hand.
    static Bytes SayArguments(const std::string& text) {
        NetworkWriter writer;
        writer.WriteString(text);
        return {writer.Data().begin(), writer.Data().end()};
    }
};

// The spawn of a fresh player carries each component's full state: nine false flags are nine zero
// bytes. Setting only the 0x100 flag then travels as a change set: the collections mask (eight
// zero bytes), the dirty mask 0x100, and one bool.
TEST_F(ServerWithRawPeers, FullStateAndChangeSetTravelInTheDocumentedLayout) {
    std::unique_ptr<RawPeer> peer = Join();
    const SpawnMessage spawn = OwnSpawn(*peer);
    EXPECT_EQ(spawn.templateName, "Player");
    EXPECT_TRUE(spawn.isLocalPlayer);
    ASSERT_EQ(spawn.componentStates.size(), 1u);
    EXPECT_EQ(spawn.componentStates[0], Bytes(9, 0x00));

    // Flag 8 is bit 1 << 8 = 0x100, the first that does not fit in the mask's lowest byte, so the
    // byte order of the mask shows up in the expected bytes.
    ServerPlayer(spawn.netId)->SetFlag(8, true);
    ASSERT_TRUE(PumpUntil({&server}, [&] { return !peer->MessagesOf<StateChangeMessage>().empty(); }));
    const StateChangeMessage change = peer->MessagesOf<StateChangeMessage>().at(0);
    EXPECT_EQ(change.netId, spawn.netId);
    ASSERT_EQ(change.changes.size(), 1u);
    EXPECT_EQ(change.changes[0].componentIndex, 0);
    // 17 bytes: eight for the collections mask, then 0x100 as eight little-endian bytes (00 01 and
    // six zeros), then the value true. The eight flags that did not change add nothing.
    const Bytes expected{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x01};
    EXPECT_EQ(change.changes[0].changeSet, expected);
    EXPECT_EQ(ServerPlayer(spawn.netId)->syncVarDirtyBits(), 0u) << "bits are cleared once sent";

    // Further frames must not repeat the change, so the count stays at one.
    PumpFor({&server}, 100ms);
    EXPECT_EQ(peer->MessagesOf<StateChangeMessage>().size(), 1u) << "nothing dirty, nothing sent";
}

TEST_F(ServerWithRawPeers, CommandRunsOnlyFromTheObjectsOwner) {
    std::unique_ptr<RawPeer> owner = Join();
    std::unique_ptr<RawPeer> intruder = Join();
    const std::uint32_t netId = OwnSpawn(*owner).netId;
    log::Capture capture;

    // The envelope holds the net id, the component index, the call id and the arguments. The
    // intruder names the owner's object correctly, so only the ownership check can stop this call.
    intruder->SendMessage(CommandMessage{{netId, 0, TestPlayer::CmdSayId(), SayArguments("intruder")}});
    owner->SendMessage(CommandMessage{{netId, 0, TestPlayer::CmdSayId(), SayArguments("owner")}});
    ASSERT_TRUE(PumpUntil({&server}, [&] { return !ServerPlayer(netId)->commands.empty(); }));
    // The two commands travel on separate connections and may arrive in either order. The extra
    // time lets the intruder's be handled too before the list is counted.
    PumpFor({&server}, 50ms);

    const auto& commands = ServerPlayer(netId)->commands;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].second, "owner");
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "TestPlayer.CmdSay"));
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "the sender does not own the object"));
}

// Whatever a client sends, the server logs what it cannot use, drops it, and carries on.
TEST_F(ServerWithRawPeers, HostileFramesAreDroppedAndTheConnectionGoesOn) {
    std::unique_ptr<RawPeer> peer = Join();
    const std::uint32_t netId = OwnSpawn(*peer).netId;
    const std::int32_t say = TestPlayer::CmdSayId();
    // Raw frames that cannot be decoded into a message. The last one claims a huge argument count
    // with no bytes behind it, so the count has to be checked against what is left of the frame.
    const struct {
        const char* name;
        Bytes frame;
        const char* logged;
    } cases[] = {
        {"empty frame", {}, "malformed"},
        {"unknown type", {0x7F}, "malformed"},
        {"frame ends early", {0x06, 0x01, 0x00}, "malformed"},
        {"huge argument count",
         {0x06, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF},
         "malformed"},
    };
    // These decode properly but ask for something the server cannot do, so each gets its own
    // reason in the log. Several carry the valid CmdSay id, with one other part of the envelope
    // wrong.
    const struct {
        const char* name;
        NetworkMessage message;
        const char* logged;
    } messages[] = {
        {"unknown call id", CommandMessage{{netId, 0, 12345, {}}}, "unknown call id"},
        {"unknown object", CommandMessage{{netId + 100, 0, say, SayArguments("x")}}, "no such object"},
        {"no such component", CommandMessage{{netId, 1, say, SayArguments("x")}}, "no such component"},
        {"negative component", CommandMessage{{netId, -1, say, SayArguments("x")}}, "no such component"},
        {"command as a client call", ClientCallMessage{{netId, 0, say, SayArguments("x")}},
         "it arrived as a client call"},
        {"arguments end early", CommandMessage{{netId, 0, say, Bytes{0x05, 0x00, 0x41}}}, "needs"},
        {"a spawn from a client", SpawnMessage{"Player", 9, true, true, {}}, "only a client accepts"},
    };
    for (const auto& bad : cases) {
        // A new capture for each case, so that a warning from an earlier one cannot satisfy this
        // wait.
        log::Capture capture;
        peer->SendFrame(bad.frame);
        EXPECT_TRUE(PumpUntil({&server}, [&] { return capture.Contains(log::Level::Warning, bad.logged); }))
            << bad.name;
    }
    for (const auto& bad : messages) {
        log::Capture capture;
        peer->SendMessage(bad.message);
        // Waits for any warning and checks its text afterwards, so a wrong reason fails at once
        // and not only when the wait runs out.
        EXPECT_TRUE(PumpUntil({&server}, [&] { return capture.Count(log::Level::Warning) > 0; })) << bad.name;
        EXPECT_TRUE(capture.Contains(log::Level::Warning, bad.logged)) << bad.name;
        // Bad input from a client is expected to be logged as a warning, not as an error.
        EXPECT_EQ(capture.Count(log::Level::Error), 0u) << bad.name;
    }
    EXPECT_TRUE(ServerPlayer(netId)->commands.empty());

    // Sent on the same connection after all the bad input: its arrival shows that both the
    // connection and the player object survived. As the list was empty just before, it has to be
    // the first entry.
    peer->SendMessage(CommandMessage{{netId, 0, say, SayArguments("still here")}});
    ASSERT_TRUE(PumpUntil({&server}, [&] { return !ServerPlayer(netId)->commands.empty(); }));
    EXPECT_EQ(ServerPlayer(netId)->commands[0].second, "still here");
}

// A client call reaching the server, whichever message carries it, gets its receiver's guard line
// and runs nothing.
TEST_F(ServerWithRawPeers, AClientCallReachingTheServerIsAnsweredWithTheGuardLine) {
    std::unique_ptr<RawPeer> peer = Join();
    const std::uint32_t netId = OwnSpawn(*peer).netId;
    // The call id is computed from the class and method names, so the envelope names a real client
    // call on a real object, and only the direction is wrong.
    const CallEnvelope heard{netId, 0, RemoteCalls::CallId("TestPlayer", "RpcHeard"), SayArguments("x")};
    for (const NetworkMessage& message :
         {NetworkMessage{ClientCallMessage{heard}}, NetworkMessage{CommandMessage{heard}}}) {
        log::Capture capture;
        peer->SendMessage(message);
        ASSERT_TRUE(PumpUntil({&server}, [&] { return capture.Count(log::Level::Error) > 0; }));
        // Pumps on after the first error, so a second guard line for the same message would be
        // caught by the exact match below.
        PumpFor({&server}, 20ms);
        EXPECT_THAT(capture.Lines(log::Level::Error),
                    ::testing::ElementsAre("RPC RpcHeard called on server."));
        EXPECT_EQ(capture.Count(log::Level::Warning), 0u);
    }
    EXPECT_TRUE(ServerPlayer(netId)->clientCalls.empty());
    EXPECT_TRUE(ServerPlayer(netId)->commands.empty());
}

TEST_F(ServerWithRawPeers, AnObjectTheServersSceneRemovesIsDestroyedOnTheClients) {
    std::unique_ptr<RawPeer> peer = Join();
    const std::uint32_t netId = OwnSpawn(*peer).netId;
    // Removed through the scene, not through the server, which has to notice it and tell the peer.
    // The player pointer must not be used after this.
    server.world.scene.Destroy(ServerPlayer(netId)->gameObject());
    ASSERT_TRUE(PumpUntil({&server}, [&] { return !peer->MessagesOf<DestroyMessage>().empty(); }));
    EXPECT_EQ(peer->MessagesOf<DestroyMessage>()[0].netId, netId);
    EXPECT_EQ(server.manager->server().spawned().size(), 0u);
}

TEST_F(ServerWithRawPeers, SecondAddPlayerIsRefusedWithAnError) {
    std::unique_ptr<RawPeer> peer = Join();
    log::Capture capture;
    peer->SendMessage(AddPlayerMessage{});
    ASSERT_TRUE(PumpUntil({&server}, [&] { return !peer->MessagesOf<ErrorMessage>().empty(); }));
    // Still one object: the second request has not created another player. The refusal reaches the
    // peer as an error message and the log as a warning.
    EXPECT_EQ(server.manager->server().spawned().size(), 1u);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "already has a player object"));
}

// Real clients: every player object reaches every ready client, the flags only on the owner's copy.
struct ServerWithTwoClients : ::testing::Test {
    // Declared first, so the server is destroyed last, after both clients.
    LinkSide server;
    LinkSide first;
    LinkSide second;

    void SetUp() override {
        const std::uint16_t port = server.Serve();
        first.Join(port);
        second.Join(port);
        // Two players on each client means both joins and all the spawns have gone through, so the
        // tests can use LocalPlayer() straight away. If this assertion fails, the test body is not
        // run.
        ASSERT_TRUE(PumpUntil({&server, &first, &second},
                              [&] { return first.Players().size() == 2 && second.Players().size() == 2; }));
    }
    // Each side has its own object for the same player, and the net id is what links them. The
    // client must have a local player and the server must still hold it, as neither lookup is
    // checked.
    TestPlayer* ServerCopyOf(const LinkSide& client) const {
        const std::uint32_t netId = client.LocalPlayer()->netId();
        return server.manager->server().spawned().Find(netId)->GetComponent<TestPlayer>();
    }
};

TEST_F(ServerWithTwoClients, EachClientSeesEveryPlayerAndOwnsOnlyItsOwn) {
    for (LinkSide* client : {&first, &second}) {
        int local = 0;
        for (TestPlayer* player : client->Players()) {
            EXPECT_EQ(player->gameObject().name(), "Player(Clone)");
            // For player objects the two flags go together: the one a client owns is its local
            // player.
            EXPECT_EQ(player->isLocalPlayer(), player->isOwned());
            local += player->isLocalPlayer() ? 1 : 0;
        }
        // Exactly one of the two players is the client's own.
        EXPECT_EQ(local, 1);
    }
    EXPECT_NE(first.LocalPlayer()->netId(), second.LocalPlayer()->netId());
    EXPECT_EQ(server.Players().size(), 2u);
    EXPECT_EQ(first.manager->connects, 1);
    // This server runs without a client of its own, so its copies have the server role only and
    // the clients' copies the client role only.
    EXPECT_TRUE(server.Players()[0]->isServer());
    EXPECT_FALSE(server.Players()[0]->isClient());
    EXPECT_TRUE(first.LocalPlayer()->isClient());
    EXPECT_FALSE(first.LocalPlayer()->isServer());
}

TEST_F(ServerWithTwoClients, ClientCallsReachEveryObserverIncludingTheOwner) {
    ServerCopyOf(first)->RpcHeard("to all");
    // The false argument leaves the owner out of the receivers.
    ServerCopyOf(first)->RpcHeard("not the owner", false);
    // Returns a copy of the calls this client's copy of the object has received, or an empty list
    // if it has no such object.
    const auto heard = [](const LinkSide& client, std::uint32_t netId) {
        for (TestPlayer* player : client.Players())
            if (player->netId() == netId)
                return player->clientCalls;
        return std::vector<std::string>{};
    };
    const std::uint32_t netId = first.LocalPlayer()->netId();
    // Waits on the second client because it is due both calls. The extra 50 ms after it gives the
    // first client time to receive the call it must not get.
    ASSERT_TRUE(PumpUntil({&server, &first, &second}, [&] { return heard(second, netId).size() == 2; }));
    PumpFor({&server, &first, &second}, 50ms);
    EXPECT_EQ(heard(first, netId), std::vector<std::string>{"to all"});
    // The order matters here too: calls have to arrive in the order they were made.
    EXPECT_EQ(heard(second, netId), (std::vector<std::string>{"to all", "not the owner"}));
}

TEST_F(ServerWithTwoClients, CommandsGoOnlyThroughTheOwnedObject) {
    log::Capture capture;
    first.LocalPlayer()->CmdSay("hello");
    // These are the first client's copies of other players. The call is refused on the client
    // before anything is sent, and as all the sides share one process, the capture sees that
    // client's warning.
    for (TestPlayer* player : first.Players())
        if (!player->isOwned())
            player->CmdSay("not mine");
    ASSERT_TRUE(
        PumpUntil({&server, &first, &second}, [&] { return !ServerCopyOf(first)->commands.empty(); }));
    EXPECT_EQ(ServerCopyOf(first)->commands.at(0).second, "hello");
    EXPECT_TRUE(ServerCopyOf(second)->commands.empty());
    EXPECT_TRUE(capture.Contains(log::Level::Warning,
                                 "Command CmdSay on 'Player(Clone)' not sent: this client "
                                 "does not own the object."));
}

TEST_F(ServerWithTwoClients, StateChangesReachEveryClient) {
    // Both flags are set before the next frame runs, so once flag 8 shows on a client, flag 0 is
    // expected to be there as well and needs no wait of its own.
    ServerCopyOf(second)->SetFlag(0, true);
    ServerCopyOf(second)->SetFlag(8, true);
    const std::uint32_t netId = second.LocalPlayer()->netId();
    const auto copyIn = [&](const LinkSide& client) {
        for (TestPlayer* player : client.Players())
            if (player->netId() == netId)
                return player;
        // The cast gives both returns the same type, which the deduced return type of the lambda
        // requires.
        return static_cast<TestPlayer*>(nullptr);
    };
    ASSERT_TRUE(PumpUntil({&server, &first, &second},
                          [&] { return copyIn(first)->flags[8] && copyIn(second)->flags[8]; }));
    EXPECT_TRUE(copyIn(first)->flags[0]);
    EXPECT_FALSE(copyIn(first)->flags[1]);
}

TEST_F(ServerWithTwoClients, ALeavingClientsObjectsAreDestroyedEverywhere) {
    // Read first, because the client has no player objects left after StopClient.
    const std::uint32_t leaving = second.LocalPlayer()->netId();
    second.manager->StopClient();
    // Checked before any pumping: the leaver cleans up within StopClient and does not wait for the
    // server.
    EXPECT_TRUE(second.Players().empty()) << "the leaver drops what it spawned";
    // The second client is no longer pumped; the first has to learn of the departure from the
    // server.
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return first.Players().size() == 1; }));
    EXPECT_NE(first.Players()[0]->netId(), leaving);
    EXPECT_EQ(server.Players().size(), 1u);
    EXPECT_EQ(server.manager->server().connectionCount(), 1u);
}

TEST_F(ServerWithTwoClients, VoiceIsRelayedToTheOthersWithTheSpeakersNetId) {
    std::vector<std::pair<std::uint32_t, Bytes>> heardBySecond;
    int heardByFirst = 0;
    second.manager->client().onVoice = [&](std::uint32_t speaker, std::span<const std::uint8_t> payload) {
        // The span is only a view, so the bytes are copied to be compared later.
        heardBySecond.emplace_back(speaker, Bytes(payload.begin(), payload.end()));
    };
    first.manager->client().onVoice = [&](std::uint32_t, std::span<const std::uint8_t>) { ++heardByFirst; };
    // The unreliable channel may lose a packet even on loopback: keep talking until one arrives.
    const Bytes frame{0xDE, 0xAD, 0xBE, 0xEF};
    // The condition sends another packet each time it is evaluated, so several may arrive; the
    // checks below look at the first.
    ASSERT_TRUE(PumpUntil({&server, &first, &second}, [&] {
        first.manager->client().SendVoice(frame);
        return !heardBySecond.empty();
    }));
    EXPECT_EQ(heardBySecond[0].first, first.LocalPlayer()->netId());
    EXPECT_EQ(heardBySecond[0].second, frame);
    // However many packets went out, none may come back to the speaker.
    EXPECT_EQ(heardByFirst, 0);
}

TEST_F(ServerWithTwoClients, TheServersOwnVoiceReachesEveryClient) {
    std::set<LinkSide*> heard;
    // side is captured by value, so each handler keeps its own client, while heard is shared by
    // both.
    for (LinkSide* side : {&first, &second})
        side->manager->client().onVoice = [&heard, side](std::uint32_t speaker,
                                                         std::span<const std::uint8_t>) {
            if (speaker == 0xFEED)
                heard.insert(side);
        };
    const Bytes frame{0x01, 0x02};
    // The set counts a client once however many packets it gets, so a size of 2 means both have
    // heard. Sending is repeated until then, since any one packet may be lost.
    ASSERT_TRUE(PumpUntil({&server, &first, &second}, [&] {
        server.manager->server().SendVoice(0xFEED, frame);
        return heard.size() == 2;
    }));
}

} // namespace
} // namespace orvane::testing
