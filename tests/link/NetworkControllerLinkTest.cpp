// The remote's side of the link against a real server in the same process, both scenes pumped
// by manual clocks over loopback ENet. The remote's scene holds the operator controls (which send
// through the link) and records what its LinkEvents report; nothing connects the two here.
#include "controls/ControlsScene.h"
#include "link/CatalogueReceivers.h"
#include "link/LinkEvents.h"
#include "link/NetworkController.h"
#include "link/NetworkVitals.h"
#include "platform/device/DeviceIdentifier.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkWriter.h"
#include "records/ObjectSerilazer.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using ::testing::ElementsAre;

// One command as the server side saw it, copied so that it outlives the observer call that
// delivered it.
struct ReceivedCommand {
    std::string call;
    Arguments arguments;
};

// A player template like the controller's and the remote's: identity, controller, vitals.
GameObject& AddPlayerTemplate(Scene& scene) {
    // The template stays inactive, and so the searches by type further down count spawned players
    // and not the template itself.
    GameObject& player = scene.CreateGameObject("Player");
    player.SetActive(false);
    player.SetTag("Network");
    // Both sides build their template here, so the components have the same order on each. Calls
    // address a component by its index, which makes that order part of the protocol.
    player.AddComponent<NetworkIdentity>();
    player.AddComponent<NetworkController>();
    player.AddComponent<NetworkVitals>();
    return player;
}

// Builds a manager for either side; whether it becomes server or client is settled later by
// StartServer or StartClient. It is inactive while being configured, so it wakes with template,
// address and queue in place.
NetworkManager& AddManager(testing::ManualWorld& world, GameObject& player) {
    GameObject& holder = world.scene.CreateGameObject("NetworkManager");
    holder.SetActive(false);
    auto& manager = holder.AddComponent<NetworkManager>();
    manager.playerTemplate = &player;
    manager.listenAddress = "127.0.0.1";
    // Each manager gets the queue of its own world, which keeps the work of the two sides apart
    // although they share a thread.
    manager.mainThreadQueue = &world.queue;
    holder.SetActive(true);
    return manager;
}

// What the remote's link reported, in order.
struct HeardEvents {
    std::vector<std::vector<std::string>> patientLists; // the names of each list
    std::vector<std::string> activePatients;
    std::vector<std::vector<std::string>> responseKeys;
    std::vector<std::pair<StringArray, StringArray>> headsetLists;
    int playersGone = 0;
    LinkEvents& events;

    // The listeners hold on to this object's address, so it must not be copied or moved once
    // built. LinkTest constructs it in place, and stops the client before its members are
    // destroyed.
    explicit HeardEvents(Scene& scene)
        : events(scene.CreateGameObject("LinkEvents").AddComponent<LinkEvents>()) {
        events.patientList.AddListener([this](const std::shared_ptr<CharactersToLoad>& list) {
            std::vector<std::string> names;
            for (const auto& patient : *list->GetPatients())
                names.push_back(patient->patientName.value_or("<absent>"));
            patientLists.push_back(names);
        });
        events.activePatient.AddListener([this](const std::string& name) { activePatients.push_back(name); });
        events.responseKeys.AddListener(
            [this](const std::vector<std::string>& keys) { responseKeys.push_back(keys); });
        events.headsetList.AddListener([this](const StringArray& names, const StringArray& addresses) {
            headsetLists.emplace_back(names, addresses);
        });
        events.playerGone.AddListener([this] { ++playersGone; });
    }
};

// Makes an absent string visible as <absent>, distinct from an empty one. An argument of another
// type makes std::get throw, which fails the test.
std::string Text(const ArgumentValue& value) {
    const auto& text = std::get<OptionalString>(value);
    return text ? *text : "<absent>";
}

// Holds both ends of one link: controller is the world with the server, remote the scene with the
// client and the operator controls. The server's observer fills commands, and heard collects what
// the remote reports, so a test acts at one end and looks at the other. The member order matters,
// since each manager is built into a world declared above it.
class LinkTest : public ::testing::Test {
protected:
    testing::ManualWorld controller;
    NetworkManager& server = AddManager(controller, AddPlayerTemplate(controller.scene));
    testing::ControlsScene remote;
    HeardEvents heard{remote.scene};
    NetworkManager& client = AddManager(remote.world, AddPlayerTemplate(remote.scene));
    std::vector<ReceivedCommand> commands;

    void SetUp() override {
        // Installed before the server starts, so that the commands the remote sends by itself on
        // joining are recorded too.
        CatalogueReceivers::SetServerCommandObserver([this](NetworkBehaviour&, const CallCatalogue&,
                                                            const CatalogueCall& call,
                                                            const Arguments& arguments, ConnectionId) {
            commands.push_back({std::string(call.name), arguments});
        });
        controller.Frame();
        remote.world.Frame();
        // Port 0 lets the system pick a free port, which the client then reads back from the
        // server; parallel runs cannot collide on a fixed number.
        ASSERT_TRUE(server.StartServer(0));
        ASSERT_TRUE(client.StartClient("enet://127.0.0.1:" + std::to_string(server.server().port())));
        // Waits for the second of the two joining commands, not just for the player object. Tests
        // therefore start with both in the list, and clear it if they count from their own action.
        ASSERT_TRUE(
            PumpUntil([&] { return LocalController() && CommandCount("CmdGetCharactersToLoad") == 1; }));
    }
    void TearDown() override {
        // The observer is static and captures this fixture, so it has to go before the fixture
        // does; otherwise a later command would call into a destroyed object.
        CatalogueReceivers::SetServerCommandObserver(nullptr);
        client.StopClient();
        server.StopServer();
    }

    // Runs one frame on each side in turn until done holds. Both ends live on this thread, so
    // waiting without pumping would get nowhere. The limit is real time, unlike the scenes' manual
    // clocks, because the packets cross real sockets; the short sleep gives them time to arrive.
    // Returns false once the limit has passed.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            controller.Frame();
            remote.world.Frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The condition cannot become true, so the whole span is used. Tests call this to give an
    // unwanted message the time to show up before they claim there was none.
    void PumpFor(std::chrono::milliseconds span) {
        PumpUntil([] { return false; }, span);
    }

    // Null until the client has its player, and null again after the link is lost.
    NetworkController* LocalController() const {
        NetworkIdentity* local = client.client().localPlayer();
        return local ? local->GetComponent<NetworkController>() : nullptr;
    }
    // The remote's player object as the controller holds it.
    NetworkController& ServerSideController() {
        // A failed EXPECT does not stop the function, so at(0) is what prevents a read from an
        // empty list: it throws instead.
        auto players = controller.scene.FindObjectsOfType<NetworkController>();
        EXPECT_EQ(players.size(), 1u);
        return *players.at(0);
    }
    size_t CommandCount(std::string_view call) const {
        return static_cast<size_t>(std::count_if(commands.begin(), commands.end(),
                                                 [&](const auto& command) { return command.call == call; }));
    }
    std::vector<std::string> CommandNames() const {
        std::vector<std::string> names;
        for (const auto& command : commands)
            names.push_back(command.call);
        return names;
    }
    ByteArray PatientPayload(const std::vector<std::pair<std::string, std::string>>& rows) {
        return ObjectSerilazer::SerializeToByteArray(testing::Patients(rows));
    }
};

TEST_F(LinkTest, TheLocalPlayerAnnouncesTheRemoteAndAsksForThePatients) {
    const std::string deviceId = DeviceIdentifier::Current(Settings::Current());
    // No pumping is needed here, since SetUp returned only after the second command. The ASSERT
    // guards the indexing below.
    ASSERT_THAT(CommandNames(), ElementsAre("CmdAddDevice", "CmdGetCharactersToLoad"));
    EXPECT_EQ(Text(commands[0].arguments[0]), "Orvane Talk");
    EXPECT_EQ(Text(commands[0].arguments[1]), deviceId);
    // Without a probe setting the address is learnt toward the controller: loopback here.
    EXPECT_EQ(Text(commands[0].arguments[2]), "127.0.0.1");
    EXPECT_EQ(Text(commands[1].arguments[0]), deviceId);
}

TEST_F(LinkTest, GetResposnsesSendsTheFourRequestsInOrderFromTheLocalPlayerOnly) {
    commands.clear();
    // If this call sent anything, the list would go past the four commands expected from the local
    // player.
    remote.AddOtherPlayer().GetResposnses(); // not this remote's own: nothing
    LocalController()->GetResposnses();
    ASSERT_TRUE(PumpUntil([&] { return commands.size() == 4; }));
    EXPECT_THAT(CommandNames(), ElementsAre("CmdRemoteConnected", "CmdResponseSetup", "CmdResendHololensList",
                                            "CmdUpdatePlayerId"));
    EXPECT_EQ(Text(commands[3].arguments[0]), "<absent>"); // no voice player id learnt
    // Reaching four does not rule out a fifth still on its way, hence the extra time before
    // counting again.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(commands.size(), 4u);

    // The id is asked for through this function when the requests are sent, so setting it between
    // two rounds takes effect. The list was not cleared, so the second round fills places 4 to 7
    // and the player id command is at 7.
    heard.events.voicePlayerId = [] { return std::optional<std::string>("voice-7"); };
    LocalController()->GetResposnses();
    ASSERT_TRUE(PumpUntil([&] { return commands.size() == 8; }));
    EXPECT_EQ(Text(commands[7].arguments[0]), "voice-7");
}

TEST_F(LinkTest, APatientListIsReportedDecoded) {
    log::Capture capture;
    ServerSideController().Send<"RpcSetCharactersToLoad">(
        PatientPayload({{"Ann", "Adult_Male"}, {"Ben", "Adult_Female"}}));
    ASSERT_TRUE(PumpUntil([&] { return !heard.patientLists.empty(); }));
    EXPECT_THAT(heard.patientLists, ElementsAre(ElementsAre("Ann", "Ben")));
    EXPECT_TRUE(capture.Contains(log::Level::Debug, "inside set characters to load"));
}

TEST_F(LinkTest, APatientListForAnotherDeviceOnlyLogs) {
    log::Capture capture;
    // Covers a foreign device id and, next, an absent one; neither counts as this device.
    ServerSideController().Send<"RpcSetCharactersToLoadForDevice">(PatientPayload({{"Ann", "Adult_Male"}}),
                                                                   "someone-else");
    ServerSideController().Send<"RpcSetCharactersToLoadForDevice">(PatientPayload({{"Ann", "Adult_Male"}}),
                                                                   std::nullopt);
    auto heardLines = [&] {
        const auto lines = capture.Lines(log::Level::Debug);
        return std::count(lines.begin(), lines.end(), "inside set characters to load for device");
    };
    // Waiting for both log lines proves that the calls arrived, so the empty list afterwards means
    // they were turned down and not merely late.
    ASSERT_TRUE(PumpUntil([&] { return heardLines() == 2; }));
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(heard.patientLists.empty());

    // The same payload with the right id is reported, which shows that the id alone decided the
    // two cases above.
    ServerSideController().Send<"RpcSetCharactersToLoadForDevice">(
        PatientPayload({{"Ann", "Adult_Male"}}), DeviceIdentifier::Current(Settings::Current()));
    ASSERT_TRUE(PumpUntil([&] { return heard.patientLists.size() == 1; }));
}

TEST_F(LinkTest, AMalformedPayloadEndsTheHandlerBeforeAnythingIsReported) {
    log::Capture capture;
    // Three bytes that do not decode to a patient list. The wait accepts an error or a warning, so
    // the test does not fix the level at which the failure is logged.
    ServerSideController().Send<"RpcSetCharactersToLoad">(std::vector<std::uint8_t>{0x00, 0x01, 0x02});
    ASSERT_TRUE(
        PumpUntil([&] { return capture.Count(log::Level::Error) + capture.Count(log::Level::Warning) > 0; }));
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(heard.patientLists.empty());
}

TEST_F(LinkTest, TheActivePatientResponseKeysAndHeadsetsAreReported) {
    ServerSideController().Send<"RpcSetActivePatient">(std::nullopt);
    ServerSideController().Send<"RpcSetActivePatient">(std::string("Ben"));
    ServerSideController().Send<"RpcResponseSetup">(std::vector<std::string>{"HelpMe", "", "Chest Pain"});
    ServerSideController().Send<"RpcHoloStreamSetup">(std::vector<std::string>{"HL-1", "HL-2"}, std::nullopt);
    // Waits for the last of the four calls alone, and so relies on them arriving in the order they
    // were sent.
    ASSERT_TRUE(PumpUntil([&] { return heard.headsetLists.size() == 1; }));
    // An absent name reaches the listeners as an empty string. In the response keys the empty
    // entry in the middle is kept, so the positions do not shift.
    EXPECT_THAT(heard.activePatients, ElementsAre("", "Ben"));
    EXPECT_THAT(heard.responseKeys, ElementsAre(ElementsAre("HelpMe", "", "Chest Pain")));
    EXPECT_THAT(heard.headsetLists[0].first, ElementsAre("HL-1", "HL-2"));
    EXPECT_TRUE(heard.headsetLists[0].second.empty()) << "an absent address array arrives empty";
}

TEST_F(LinkTest, APressOnTheBoardReachesTheController) {
    remote.responseManager.SetPatientsToLoad(testing::Patients({{"Anna", "Adult_Male"}}));
    remote.responseManager.SetResponses({"HelpMe", "BabyCrying", "Chest Pain"});
    // Three keys give two buttons: BabyCrying gets none for this adult patient.
    ASSERT_EQ(remote.responseManager.responseButtons.size(), 2u);
    EXPECT_THAT(remote.ButtonLabels(), ElementsAre("Help Me", "Chest Pain"));

    // Drops the two commands from joining, so that what is counted below comes from the press.
    commands.clear();
    PumpFor(std::chrono::milliseconds(20)); // the buttons' first frame
    ASSERT_TRUE(remote.responseManager.responseButtons[0]->GetComponent<Button>()->Press());
    ASSERT_TRUE(PumpUntil([&] { return CommandCount("CmdResponseTrigger") == 1; }));
    const auto& trigger = commands.back();
    EXPECT_EQ(Text(trigger.arguments[0]), "Anna");
    // The key HelpMe is shown as "Help Me" on the button but travels as "Help me", so the label is
    // not what the controller receives.
    EXPECT_EQ(Text(trigger.arguments[1]), "Help me");
}

TEST_F(LinkTest, PickingAPatientTellsTheControllerWithIAmRemoteTrue) {
    remote.responseManager.SetPatientsToLoad(
        testing::Patients({{"Ann", "Adult_Male"}, {"Ben", "Baby_Male"}}));
    remote.patientManager.InitializePatientPanel({"Ann", "Ben"});
    ASSERT_EQ(remote.patientManager.allPatients().size(), 2u);
    // Gives the new buttons their first frame before one is pressed. The clearing comes after it,
    // so that a command sent while the panel settles is not mistaken for the pick.
    PumpFor(std::chrono::milliseconds(20));
    commands.clear();
    ASSERT_TRUE(remote.patientManager.allPatients()[1]->GetComponent<Button>()->Press());
    ASSERT_TRUE(PumpUntil([&] { return CommandCount("CmdSetActivePatientFromOrvaneTalk") == 1; }));
    EXPECT_EQ(Text(commands.back().arguments[0]), "Ben");
    // The second argument marks the choice as coming from the remote.
    EXPECT_EQ(std::get<bool>(commands.back().arguments[1]), true);
}

// A controller that sends the remote a command, and a remote that sends the controller a client
// call: each side answers with the receivers' guard line and runs nothing.
TEST_F(LinkTest, ACallOfTheOtherSidesKindLogsTheGuardLineAndRunsNothing) {
    const NetworkController& onController = ServerSideController();
    const NetworkController& onRemote = *LocalController();
    // SetUp has already recorded a genuine CmdAddDevice, which would hide whether this one ran.
    commands.clear();
    log::Capture capture;
    // Three strings, the same shape as the genuine announcement, so the payload is well formed and
    // the call is wrong in its direction alone.
    NetworkWriter announcement;
    for (const char* text : {"Orvane Talk", "some-device", "10.1.2.3"})
        announcement.WriteString(text);
    // Header and payload are put together by hand from object id, component index and call id,
    // which allows a command to be sent from the server as if it were a client call. The block
    // below does the reverse.
    server.server().SendClientCall(*onController.netIdentity(),
                                   CallHeader{onController.netId(), onController.ComponentIndex(),
                                              RemoteCalls::CallId("NetworkController", "CmdAddDevice")},
                                   announcement.Data(), Channel::Reliable, true);
    NetworkWriter patients;
    patients.WriteByteArray(PatientPayload({{"Ann", "Adult_Male"}}));
    client.client().SendCommand(
        CallHeader{onRemote.netId(), onRemote.ComponentIndex(),
                   RemoteCalls::CallId("NetworkController", "RpcSetCharactersToLoad")},
        patients.Data(), Channel::Reliable);

    ASSERT_TRUE(PumpUntil([&] { return capture.Count(log::Level::Error) >= 2; }));
    // Both guard lines are in by now; the extra time would let a handler that ran after all leave
    // its trace.
    PumpFor(std::chrono::milliseconds(50));
    // The two calls travel in opposite directions, so either line may be logged first.
    EXPECT_THAT(capture.Lines(log::Level::Error),
                ::testing::UnorderedElementsAre("Command CmdAddDevice called on client.",
                                                "RPC RpcSetCharactersToLoad called on server."));
    // Without this a call discarded before it reached its receiver could pass for one that the
    // guard refused.
    EXPECT_FALSE(capture.Contains(log::Level::Warning, "Dropped call"));
    EXPECT_TRUE(commands.empty()) << "the remote ran no command";
    EXPECT_FALSE(capture.Contains(log::Level::Debug, "inside set characters to load"));
    EXPECT_TRUE(heard.patientLists.empty());
}

TEST_F(LinkTest, LosingTheLinkRemovesThePlayerObjectsAndSaysSo) {
    // TearDown stops the server a second time, so StopServer has to accept being called when
    // already stopped.
    server.StopServer();
    // Allows 8 seconds instead of the usual 5, since the player goes away only after the client
    // has noticed the loss.
    ASSERT_TRUE(PumpUntil([&] { return LocalController() == nullptr; }, std::chrono::seconds(8)));
    EXPECT_TRUE(remote.scene.FindObjectsOfType<NetworkController>().empty());
    // The loss is announced once, however many frames were pumped while waiting for it.
    EXPECT_EQ(heard.playersGone, 1);
}

} // namespace
} // namespace orvane
