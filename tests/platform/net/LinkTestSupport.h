#pragma once

#include "Inbox.h"
#include "platform/device/Log.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"
#include "platform/net/WriterPool.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/runtime/Scene.h"

#include <array>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::testing {

using Bytes = std::vector<std::uint8_t>;

// A player component shaped like the link's networked controller: nine synchronised bools with the
// dirty bits 0x1 … 0x100, one command and one client call that record what they receive.
class TestPlayer : public NetworkBehaviour {
public:
    std::array<bool, 9> flags{};
    std::vector<std::pair<ConnectionId, std::string>> commands;
    std::vector<std::string> clientCalls;

    TestPlayer() { RegisterRemoteCallsOnce<TestPlayer>(); }

    static void RegisterRemoteCalls(RemoteCalls& calls) {
        calls.Register("TestPlayer", "CmdSay", RemoteCallKind::Command, RequiresAuthority::Yes,
                       &ReceiveCmdSay);
        calls.Register("TestPlayer", "RpcHeard", RemoteCallKind::ClientCall, RequiresAuthority::No,
                       &ReceiveRpcHeard);
    }
    static std::int32_t CmdSayId() { return RemoteCalls::CallId("TestPlayer", "CmdSay"); }

    void SetFlag(std::size_t index, bool value) {
        if (flags[index] != value)
            SetDirtyBit(std::uint64_t{1} << index);
        flags[index] = value;
    }

    bool SerializeSyncVars(NetworkWriter& writer, bool forceAll) override {
        if (forceAll) {
            for (bool flag : flags)
                writer.WriteBool(flag);
            return true;
        }
        writer.WriteMask(syncVarDirtyBits());
        bool written = false;
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (syncVarDirtyBits() & (std::uint64_t{1} << i)) {
                writer.WriteBool(flags[i]);
                written = true;
            }
        return written;
    }
    void DeserializeSyncVars(NetworkReader& reader, bool initialState) override {
        if (initialState) {
            for (std::size_t i = 0; i < flags.size(); ++i)
                SetFlag(i, reader.ReadBool());
            return;
        }
        const std::uint64_t mask = reader.ReadMask();
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (mask & (std::uint64_t{1} << i))
                SetFlag(i, reader.ReadBool());
    }

    void CmdSay(const std::string& text) {
        PooledWriter writer = WriterPool::Shared().Borrow();
        writer->WriteString(text);
        SendCommandInternal("TestPlayer", "CmdSay", *writer, Channel::Reliable, RequiresAuthority::Yes);
    }
    void RpcHeard(const std::string& text, bool includeOwner = true) {
        PooledWriter writer = WriterPool::Shared().Borrow();
        writer->WriteString(text);
        SendRPCInternal("TestPlayer", "RpcHeard", *writer, Channel::Reliable, includeOwner);
    }

private:
    static void ReceiveCmdSay(RemoteCallTarget& target, NetworkReader& arguments, ConnectionId sender) {
        auto& self = dynamic_cast<TestPlayer&>(target);
        if (!self.isServer()) {
            log::Error("Command CmdSay called on client.");
            return;
        }
        self.commands.emplace_back(sender, arguments.ReadString().value_or("<absent>"));
    }
    static void ReceiveRpcHeard(RemoteCallTarget& target, NetworkReader& arguments, ConnectionId) {
        auto& self = dynamic_cast<TestPlayer&>(target);
        if (!self.isClient()) {
            log::Error("RPC RpcHeard called on server.");
            return;
        }
        self.clientCalls.push_back(arguments.ReadString().value_or("<absent>"));
    }
};

// A manager that records its hooks and runs the library's steps.
class RecordingManager : public NetworkManager {
public:
    int connects = 0;
    int disconnects = 0;
    void OnClientConnect(ConnectionId connection) override {
        ++connects;
        ClientConnectStep(connection);
    }
    void OnClientDisconnect(ConnectionId connection) override {
        ++disconnects;
        ClientDisconnectStep(connection);
    }
};

// One side of a link: a scene pumped by a manual clock, with an inactive player template and a
// manager. Networking stops before the queue and the scene go.
struct LinkSide {
    ManualWorld world;
    GameObject* playerTemplate = nullptr;
    RecordingManager* manager = nullptr;

    explicit LinkSide(double timeoutSeconds = 3.0) {
        playerTemplate = &world.scene.CreateGameObject("Player");
        playerTemplate->SetActive(false);
        playerTemplate->AddComponent<NetworkIdentity>();
        playerTemplate->AddComponent<TestPlayer>();
        GameObject& holder = world.scene.CreateGameObject("Network");
        holder.SetActive(false);
        manager = &holder.AddComponent<RecordingManager>();
        manager->playerTemplate = playerTemplate;
        manager->listenAddress = "127.0.0.1";
        manager->transportTimeoutSeconds = timeoutSeconds;
        manager->mainThreadQueue = &world.queue;
        holder.SetActive(true);
        world.Frame(); // the manager's first frame registers the template
    }
    ~LinkSide() {
        manager->StopClient();
        manager->StopServer();
    }

    std::uint16_t Serve() {
        EXPECT_TRUE(manager->StartServer(0));
        return manager->server().port();
    }
    void Join(std::uint16_t port) {
        EXPECT_TRUE(manager->StartClient("enet://127.0.0.1:" + std::to_string(port)));
    }

    std::vector<TestPlayer*> Players() const { return world.scene.FindObjectsOfType<TestPlayer>(); }
    TestPlayer* LocalPlayer() const {
        NetworkIdentity* local = manager->client().localPlayer();
        return local ? local->GetComponent<TestPlayer>() : nullptr;
    }
    TestPlayer* PlayerOf(ConnectionId connection) const {
        NetworkIdentity* player = manager->server().PlayerOf(connection);
        return player ? player->GetComponent<TestPlayer>() : nullptr;
    }
};

// Steps every side's frame loop, with a little real time for the transports, until `done` holds;
// false when the watchdog runs out first.
inline bool PumpUntil(std::initializer_list<LinkSide*> sides, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (LinkSide* side : sides)
            side->world.Frame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Pumps for a while, for checks that something does not happen.
inline void PumpFor(std::initializer_list<LinkSide*> sides, std::chrono::milliseconds span) {
    PumpUntil(
        sides, [] { return false; }, span);
}

// A peer speaking the wire directly over the lower transport: sends hand-made frames and keeps the
// decoded messages it receives, to check the other side byte for byte and to feed it bad input.
struct RawPeer {
    Inbox<TransportEvent> events;
    std::unique_ptr<EnetTransport> transport;
    ConnectionId peer = EnetTransport::kServerConnection;

    EnetTransport::EventCallback Callback() {
        return [this](TransportEvent event) { events.Post(std::move(event)); };
    }
    void SendFrame(const Bytes& frame, Channel channel = Channel::Reliable) {
        transport->Send(peer, channel, frame);
    }
    void SendMessage(const NetworkMessage& message) {
        NetworkWriter writer;
        MessageCodec::Encode(message, writer);
        transport->Send(peer, ChannelOf(TypeOf(message)), writer.Data());
    }
    // The messages received so far, decoded; a frame that fails to decode fails the test.
    std::vector<NetworkMessage> Messages() const {
        std::vector<NetworkMessage> messages;
        for (const TransportEvent& event : events.Items())
            if (event.kind == TransportEventKind::Received) {
                auto decoded = MessageCodec::Decode(event.data);
                EXPECT_TRUE(decoded) << decoded.Error().what();
                if (decoded)
                    messages.push_back(std::move(decoded.Value()));
            }
        return messages;
    }
    template <typename M> std::vector<M> MessagesOf() const {
        std::vector<M> found;
        for (NetworkMessage& message : Messages())
            if (auto* typed = std::get_if<M>(&message))
                found.push_back(std::move(*typed));
        return found;
    }
};

} // namespace orvane::testing
