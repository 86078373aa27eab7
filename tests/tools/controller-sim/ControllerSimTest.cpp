// The controller simulator as a process, on loopback, against clients built from the remote's own
// networking library and player template in this process (the remote's controls connected to its
// link as the remote's scene connects them).
#include "PlayerTemplate.h"
#include "SimulatedController.h"
#include "SimulatorProcess.h"
#include "app/RemoteLinkWiring.h"
#include "controls/ControlsScene.h"
#include "link/LinkEvents.h"
#include "link/NetworkController.h"
#include "platform/device/Settings.h"
#include "platform/net/DiscoveryDatagram.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkIdentity.h"
#include "records/ObjectSerilazer.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using testing::FreeUdpPort;
using testing::kHandshake;
using testing::kWait;
using testing::PumpUntil;
using testing::Simulator;

// In TOML a key after a table header belongs to that table, so responses has to stand before the
// first [[patients]]. The text ends in a newline, and tests append their [[events]] tables to it.
const char* kPatients = R"(responses = ["BabyCrying", "HelpMe", "Chest Pain"]

[[patients]]
name = "Ann Adams"
model = "Adult_Male"
clothing = "2"

[[patients]]
name = "Ben Brown"
model = "Baby_Male"
clothing = "1"

[[headsets]]
name = "Bay 1"
address = "127.0.0.1:18441"
)";

// A client in this process with the remote's player template, on the scene `world` drives.
class Client {
public:
    // The template is registered before any connection, so it is there when the server spawns a
    // player. The callbacks capture this, so a Client has to stay where it was built.
    explicit Client(testing::ManualWorld& world) : _world(world), _client(world.scene, world.queue) {
        _client.RegisterTemplate(PlayerTemplate::Create(world.scene));
        // Runs on every connection, so the same Client can connect again after a drop. Without
        // these two calls no player would be added, and Connect below would wait in vain.
        _client.onConnected = [this](ConnectionId) {
            _client.Ready();
            _client.AddPlayer();
        };
        _client.onDisconnected = [this](ConnectionId) { ++disconnections; };
    }

    // True only once this client's own player object exists, not as soon as the link opens, so
    // tests may use Player() right after it.
    bool Connect(const std::string& uri) {
        return _client.Connect(uri) && Pump([&] { return Player() != nullptr; });
    }
    // Drives this client's world only; a test with two worlds has to step both itself.
    bool Pump(const std::function<bool()>& done) {
        return PumpUntil([&] { _world.Frame(); }, done);
    }
    // This client's own player object's controller, once spawned.
    NetworkController* Player() const {
        // Looked up on each call, not kept, so it follows a reconnect and is null while there is
        // no player.
        NetworkIdentity* player = _client.localPlayer();
        return player ? player->gameObject().GetComponent<NetworkController>() : nullptr;
    }
    // Covers every live spawned object, so the players of other remotes on the same simulator are
    // included.
    std::vector<NetworkController*> Players() const {
        std::vector<NetworkController*> players;
        for (NetworkIdentity* identity : _client.spawned().Live())
            players.push_back(identity->gameObject().GetComponent<NetworkController>());
        return players;
    }
    NetworkClient& client() { return _client; }

    int disconnections = 0;

private:
    // Held by reference: the world must outlive the client, so tests declare it first.
    testing::ManualWorld& _world;
    NetworkClient _client;
};

class ControllerSimTest : public ::testing::Test {
protected:
    // The remote's first frame learns its local address toward this host.
    void SetUp() override {
        Settings settings;
        settings.Set("localAddressProbeHost", std::string("127.0.0.1"));
        Settings::Install(settings);
    }
};

TEST_F(ControllerSimTest, AnswersDiscoveryOnThePortThatSetGives) {
    // The scenario names another port: --set wins over it.
    Simulator sim(kPatients, FreeUdpPort());
    ASSERT_TRUE(sim.listening);

    int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(sim.discoveryPort));
    const std::vector<std::uint8_t> request = DiscoveryDatagram::EncodeRequest({kHandshake});
    ASSERT_EQ(sendto(socket, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(request.size()));
    pollfd ready{socket, POLLIN, 0};
    // The wait is bounded, so a simulator that does not answer fails the test here and does not
    // leave it hanging in recv.
    ASSERT_EQ(poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kWait).count())), 1);
    std::uint8_t reply[512];
    const ssize_t size = recv(socket, reply, sizeof reply, 0);
    close(socket);

    ASSERT_GT(size, 0);
    // Only the bytes received are parsed, not the whole 512-byte buffer.
    auto parsed = DiscoveryDatagram::ParseReply({reply, static_cast<std::size_t>(size)}, kHandshake);
    ASSERT_TRUE(parsed) << parsed.Error();
    // The reply names the address of the link itself, the one clients connect to, and not the
    // discovery port that was asked.
    EXPECT_EQ(parsed.Value().uri, sim.uri());
}

TEST_F(ControllerSimTest, ServesTheRemotesRequestsAndLogsThem) {
    Simulator sim(kPatients);
    ASSERT_TRUE(sim.listening);
    testing::ControlsScene remote;
    // Wired before the client connects, because the player object's first frame already asks for
    // the patients and the answer comes in through these events.
    RemoteLinkWiring::Connect(remote.scene.CreateGameObject("LinkEvents").AddComponent<LinkEvents>());
    Client client(remote.world);
    ASSERT_TRUE(client.Connect(sim.uri()));

    // The player object's first frame announces the remote and asks for the patients; the answer
    // reaches the board through the remote's own decoding.
    ASSERT_TRUE(client.Pump([&] { return remote.responseManager.patientstoload != nullptr; }));
    const auto patients = remote.responseManager.patientstoload->GetPatients();
    ASSERT_TRUE(patients);
    ASSERT_EQ(patients->size(), 2u);
    EXPECT_EQ((*patients)[0]->patientName, "Ann Adams");
    EXPECT_EQ((*patients)[0]->modelName, "Adult_Male"); // exactly as the scenario gives it
    EXPECT_EQ((*patients)[0]->clothingOptions, "2");
    EXPECT_EQ((*patients)[1]->patientName, "Ben Brown");
    EXPECT_EQ((*patients)[1]->modelName, "Baby_Male");

    // The four requests: the response keys reach the board, isRemoteActive the remote's object.
    client.Player()->GetResposnses();
    // Waits for both effects together, so neither has to arrive first.
    ASSERT_TRUE(
        client.Pump([&] { return remote.responseManager.responses && client.Player()->isRemoteActive; }));
    EXPECT_EQ(*remote.responseManager.responses,
              (std::vector<std::string>{"BabyCrying", "HelpMe", "Chest Pain"}));
    EXPECT_FALSE(remote.responseManager.responseButtons.empty());

    // These two calls go straight to the player object, past the remote's controls. The response
    // is none of the scenario's keys, which shows that free text with an apostrophe is logged
    // unchanged.
    client.Player()->Send<"CmdResponseTrigger">(std::string("Ann Adams"), std::string("I can't breathe"));
    client.Player()->Send<"CmdSetActivePatientFromOrvaneTalk">(std::string("Ben Brown"), true);

    std::optional<Json> connect =
        sim.WaitForEvent([](const Json& event) { return event["event"] == "connect"; });
    ASSERT_TRUE(connect);
    // The simulator hands out the number, so it is learnt from the connect event and then compared
    // with the later ones.
    const Json clientNumber = (*connect)["client"];
    EXPECT_GE((*connect)["t"].get<double>(), 0.0);

    std::optional<Json> addDevice = sim.WaitForCommand("CmdAddDevice");
    ASSERT_TRUE(addDevice);
    EXPECT_EQ((*addDevice)["client"], clientNumber);
    EXPECT_EQ((*addDevice)["class"], "NetworkController");
    // The name and the address have known values; the device id between them does not, so it is
    // checked by being the same one that CmdGetCharactersToLoad sends.
    ASSERT_EQ((*addDevice)["args"].size(), 3u);
    EXPECT_EQ((*addDevice)["args"][0], "Orvane Talk");
    EXPECT_EQ((*addDevice)["args"][2], "127.0.0.1");
    std::optional<Json> getCharacters = sim.WaitForCommand("CmdGetCharactersToLoad");
    ASSERT_TRUE(getCharacters);
    EXPECT_EQ((*getCharacters)["args"], Json::array({(*addDevice)["args"][1]})); // the device id
    // Each request is looked up by name, so their order is not checked. A command without
    // arguments is logged with an empty array, not with null.
    for (const char* request : {"CmdRemoteConnected", "CmdResponseSetup", "CmdResendHololensList"}) {
        std::optional<Json> command = sim.WaitForCommand(request);
        ASSERT_TRUE(command) << request;
        EXPECT_EQ((*command)["args"], Json::array()) << request;
    }
    std::optional<Json> playerId = sim.WaitForCommand("CmdUpdatePlayerId");
    ASSERT_TRUE(playerId);
    // An array holding one null, which is not the same as the empty array of a command without
    // arguments.
    EXPECT_EQ((*playerId)["args"], Json::array({nullptr})); // no voice player id learnt
    std::optional<Json> trigger = sim.WaitForCommand("CmdResponseTrigger");
    ASSERT_TRUE(trigger);
    EXPECT_EQ((*trigger)["args"], Json::array({"Ann Adams", "I can't breathe"}));
    std::optional<Json> active = sim.WaitForCommand("CmdSetActivePatientFromOrvaneTalk");
    ASSERT_TRUE(active);
    EXPECT_EQ((*active)["args"], Json::array({"Ben Brown", true}));

    // SIGTERM ends the simulator cleanly, closing the link.
    sim.process->Signal(SIGTERM);
    // Death by the signal itself would give 128 + 15 = 143, so 0 shows that the simulator caught
    // SIGTERM and ended by its own exit.
    EXPECT_EQ(sim.process->Wait(kWait), 0);
    // Read after the exit, when nothing more can be written, so the last event really is the last.
    const std::vector<Json> events = sim.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["event"], "disconnect");
    EXPECT_EQ(events.back()["client"], clientNumber);
    EXPECT_TRUE(client.Pump([&] { return client.disconnections == 1; }));
}

TEST_F(ControllerSimTest, ServesManyRemotesAndSetsFlagsOnEveryClientsObject) {
    Simulator sim(std::string(kPatients) + R"(
[[events]]
at = 1.5
action = "setFlag"
flag = "isECGEnabled"
value = true
)");
    ASSERT_TRUE(sim.listening);
    // Each world has its own scene and queue and stands for one remote, both in this process.
    testing::ManualWorld firstWorld, secondWorld;
    Client first(firstWorld), second(secondWorld);
    ASSERT_TRUE(first.Connect(sim.uri()));
    ASSERT_TRUE(second.Connect(sim.uri()));

    // Each remote shows both player objects; the flag reaches both objects on both remotes.
    auto allFlagged = [](const Client& client) {
        const std::vector<NetworkController*> players = client.Players();
        // The size is tested first because all_of is true for an empty list, which would pass
        // before any player had spawned.
        return players.size() == 2 && std::all_of(players.begin(), players.end(),
                                                  [](NetworkController* c) { return c->isECGEnabled; });
    };
    // Each step runs a frame of both worlds; pumping one client alone would leave the other's
    // messages unhandled.
    EXPECT_TRUE(PumpUntil(
        [&] {
            firstWorld.Frame();
            secondWorld.Frame();
        },
        [&] { return allFlagged(first) && allFlagged(second); }));
    // The event names one flag, so another flag on the same objects must still be off.
    for (NetworkController* player : first.Players())
        EXPECT_FALSE(player->isAEDEnabled);

    std::set<int> connected;
    for (const Json& event : sim.Events())
        if (event["event"] == "connect")
            connected.insert(event["client"].get<int>());
    // A set keeps distinct numbers, so two connections logged under the same number would count as
    // one.
    EXPECT_EQ(connected.size(), 2u);
}

TEST_F(ControllerSimTest, TimedEventsReplaceThePatientsSendAMalformedListAndDropClients) {
    // The times set the order the test relies on: a new list at 1.0, a broken one at 1.5 while the
    // link is still up, and the drop at 2.5.
    Simulator sim(std::string(kPatients) + R"(
[[events]]
at = 1.0
action = "sendPatients"
patients = [{ name = "Zed Zimmer", model = "Adult_Female", clothing = "3" }]

[[events]]
at = 1.5
action = "sendMalformedPayload"

[[events]]
at = 2.5
action = "dropClients"
)");
    ASSERT_TRUE(sim.listening);
    testing::ControlsScene remote;
    RemoteLinkWiring::Connect(remote.scene.CreateGameObject("LinkEvents").AddComponent<LinkEvents>());
    Client client(remote.world);
    ASSERT_TRUE(client.Connect(sim.uri()));
    // Gives empty text while there is no list, the list is empty or the first patient has no name,
    // so it can be polled from the first frame on.
    auto firstPatient = [&]() -> std::string {
        const auto& list = remote.responseManager.patientstoload;
        return list && !list->GetPatients()->empty() ? list->GetPatients()->front()->patientName.value_or("")
                                                     : "";
    };
    // Waits for the name and not just for a list, since the scenario's own list, led by Ann Adams,
    // may arrive first.
    ASSERT_TRUE(client.Pump([&] { return firstPatient() == "Zed Zimmer"; }));

    // The truncated list that follows is refused by the remote, and the drop closes the link.
    log::Capture capture;
    ASSERT_TRUE(client.Pump([&] { return client.disconnections == 1; }));
    // One patient means the replacement list is still in place: the broken list neither emptied it
    // nor brought back the scenario's two.
    EXPECT_EQ(remote.responseManager.patientstoload->GetPatients()->size(), 1u);
    EXPECT_EQ(firstPatient(), "Zed Zimmer");
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Dropped call NetworkController.RpcSetCharactersToLoad"));

    const std::optional<Json> disconnect =
        sim.WaitForEvent([](const Json& event) { return event["event"] == "disconnect"; });
    ASSERT_TRUE(disconnect);
    // Kept to tell the next connection from this one, whose connect event is still in the log.
    const int dropped = (*disconnect)["client"].get<int>();

    // The simulator listens again: a new connection is served as before, with the list that
    // replaced the scenario's.
    remote.responseManager.patientstoload = nullptr;
    // The board was emptied just before, so the Zed Zimmer awaited below can only have come over
    // the new connection.
    ASSERT_TRUE(client.Connect(sim.uri()));
    EXPECT_TRUE(sim.WaitForEvent([&](const Json& event) {
        // Without the comparison the first connection's event would match at once; a later client
        // has a higher number.
        return event["event"] == "connect" && event["client"].get<int>() > dropped;
    }));
    EXPECT_TRUE(client.Pump([&] { return firstPatient() == "Zed Zimmer"; }));
}

TEST_F(ControllerSimTest, RefusesABadScenarioOrAMissingHandshake) {
    // A string of its own, because mkdtemp writes the final name over the X's in place.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "controller-sim-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    // Three files, two refusals: bad.toml has a number where a patient's name belongs, while
    // bare.toml is a valid scenario that fails only because the empty settings file gives no
    // handshake.
    std::ofstream(folder / "bad.toml") << "[[patients]]\nname = 3\n";
    std::ofstream(folder / "bare.toml") << kPatients;
    std::ofstream(folder / "settings.toml") << "";
    for (const char* file : {"bad.toml", "bare.toml"}) {
        // Both ports are given and free, so a port is not what the simulator refuses.
        test::ChildProcess sim({ORVANE_CONTROLLER_SIM, (folder / file).string(), "--listen", "127.0.0.1",
                                "--config", (folder / "settings.toml").string(), "--set",
                                "transport.port=" + std::to_string(FreeUdpPort()), "--set",
                                "discovery.port=" + std::to_string(FreeUdpPort())});
        // Both refusals end with status 2. A simulator that started after all would keep running,
        // Wait would return nothing and the comparison would fail.
        EXPECT_EQ(sim.Wait(kWait), 2) << file;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace orvane
