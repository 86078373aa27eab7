/*
 * Drives the address entry through a hand-built scene instead of a loaded one. The fixture writes
 * a small settings file, wires panel, search progress, connection manager and discovery together,
 * and then lets the tests move time forward on a manual clock. A test waits out the search, opens
 * the entry, puts text in the field and calls Connect, then looks at what became visible, what the
 * settings file holds and what the manager is doing. Visibility depends on elapsed scene time and
 * on the state the test writes into the status component, so a test has to run frames before it
 * can expect a change.
 */
#include "link/ControllerAddressEntry.h"

#include "link/CustomNetworkManager.h"
#include "link/NetworkHandler.h"
#include "link/SearchProgress.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The entry on a searching panel, with a connection manager whose discovery asks loopback on a
// port nobody answers; the status component is only read (its state set by the test).
class ControllerAddressEntryTest : public ::testing::Test {
protected:
    // Builds the objects inactive and fills in their references first, so that activation at the
    // end meets components that are completely wired.
    ControllerAddressEntryTest() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(settingsFile) << "# bay 3\n[discovery]\nhandshake = 5\n";

        // This holder is not activated later, unlike the other two, so the state a test assigns is
        // what the panel reads.
        GameObject& holder = world.scene.CreateGameObject("Status");
        holder.SetActive(false);
        status = &holder.AddComponent<NetworkHandler>();

        GameObject& network = world.scene.CreateGameObject("NetworkManager");
        network.SetActive(false);
        discovery = &network.AddComponent<NetworkDiscovery>();
        discovery->handshake = 5;
        discovery->port = 47937;
        discovery->broadcastAddress = "127.255.255.255";
        discovery->mainThreadQueue = &world.queue;
        manager = &network.AddComponent<CustomNetworkManager>();
        manager->networkDiscovery = discovery;
        manager->autoCreatePlayer = false;
        manager->mainThreadQueue = &world.queue;

        GameObject& panel = world.scene.CreateGameObject("NetworkingPanel");
        panel.SetActive(false);
        auto& progress = panel.AddComponent<SearchProgress>();
        progress.status = status;
        entry = &panel.AddComponent<ControllerAddressEntry>();
        entry->progress = &progress;
        entry->manager = manager;
        entry->offer = &world.scene.CreateGameObject("ConnectToAddress", &panel);
        entry->entry = &world.scene.CreateGameObject("AddressEntry", &panel);
        GameObject& fieldObject = world.scene.CreateGameObject("Field", entry->entry.get());
        field = &fieldObject.AddComponent<InputField>();
        field->textComponent = &world.scene.CreateGameObject("Text", &fieldObject).AddComponent<Text>();
        entry->field = field;
        entry->reason = &world.scene.CreateGameObject("Reason", entry->entry.get()).AddComponent<Text>();
        entry->settingsFile = settingsFile;
        // Differs from the discovery port 47937, so the 47938 expected in the saved-address test
        // can have come from this default and not from discovery.
        entry->defaultPort = 47938;
        // Activation comes last, and the manager's object goes before the panel whose entry refers
        // to it.
        network.SetActive(true);
        panel.SetActive(true);
    }
    ~ControllerAddressEntryTest() override { fs::remove_all(folder); }

    // Advances the scene in steps of 0.02 s, so 9.9 s takes 495 frames. The 1e-9 margin absorbs
    // rounding in the summed time; without it a sum a hair below the end would cost one extra
    // frame.
    void RunFor(double seconds) {
        const double end = world.scene.time() + seconds;
        while (world.scene.time() + 1e-9 < end)
            world.Frame(0.02);
    }
    // Reads the file from disk on each call, so it shows what Connect really wrote. A file that
    // cannot be opened gives an empty string.
    std::string Settings() const {
        std::ifstream in(settingsFile);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Shown(const Ref<GameObject>& object) const { return object->activeInHierarchy(); }

    // Process id and test name keep test processes that run side by side out of each other's
    // folder. It must stay declared before settingsFile, which is built from it.
    const fs::path folder =
        fs::temp_directory_path() / ("orvane-address-entry-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const fs::path settingsFile = folder / "settings.toml";
    // Declared before the world, so it is constructed first and is still there while the scene is
    // torn down.
    log::Capture logs;
    testing::ManualWorld world;
    NetworkHandler* status = nullptr;
    NetworkDiscovery* discovery = nullptr;
    CustomNetworkManager* manager = nullptr;
    ControllerAddressEntry* entry = nullptr;
    InputField* field = nullptr;
};

// The two runs bracket the limit: nothing is offered at 9.9 s, and the offer is there at 10.1 s.
// Opening the entry swaps it for the offer and puts the focus in the field.
TEST_F(ControllerAddressEntryTest, OfferedAfterTenSecondsOfSearchingAndHiddenWhileConnected) {
    RunFor(9.9);
    EXPECT_FALSE(Shown(entry->offer));
    EXPECT_FALSE(Shown(entry->entry));
    RunFor(0.2);
    EXPECT_TRUE(Shown(entry->offer));
    entry->Open();
    EXPECT_FALSE(Shown(entry->offer));
    EXPECT_TRUE(Shown(entry->entry));
    EXPECT_TRUE(field->isFocused());

    // Stands in for a real connection: one frame is enough for the entry to notice the state, hide
    // both parts and give up the focus.
    status->state = NetworkHandler::State::connected;
    world.Frame();
    EXPECT_FALSE(Shown(entry->offer));
    EXPECT_FALSE(Shown(entry->entry));
    EXPECT_FALSE(field->isFocused());
    // A later loss counts from its own start, and the entry starts closed.
    status->state = NetworkHandler::State::disconnected;
    RunFor(10.1);
    EXPECT_TRUE(Shown(entry->offer));
    EXPECT_FALSE(Shown(entry->entry));
}

// The five inputs cover a path, a user name, a space before the port, a port above 65535 and an
// empty field. After them the file, the known address and the running search must be as they were.
TEST_F(ControllerAddressEntryTest, ARefusedAddressSaysWhyAndChangesNothing) {
    RunFor(10.1);
    entry->Open();
    const std::string before = Settings();
    for (const char* typed : {"10.0.0.5/ctl", "op@10.0.0.5", "10.0.0.5 :1", "10.0.0.5:99999", ""}) {
        SCOPED_TRACE(typed);
        field->text = typed;
        entry->Connect();
        EXPECT_TRUE(Shown(entry->reason->gameObject()));
        // rfind with position 0 can match at the start of the text and nowhere else, which makes
        // this a test for the prefix.
        EXPECT_EQ(entry->reason->text.rfind("Not an address: ", 0), 0u) << entry->reason->text;
    }
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(manager->knownAddress);
    EXPECT_TRUE(discovery->isSearching());
}

TEST_F(ControllerAddressEntryTest, AnAddressIsSavedBesideTheOtherSettingsAndConnectedToInsteadOfSearching) {
    RunFor(10.1);
    ASSERT_TRUE(discovery->isSearching());
    entry->Open();
    field->text = "127.0.0.1";
    entry->Connect();
    // The new table goes after the existing text, behind a blank line, and the comment and the
    // handshake key keep their bytes. The address is stored as typed: the default port shows up in
    // the manager's URI below, not in the file.
    EXPECT_EQ(Settings(), "# bay 3\n[discovery]\nhandshake = 5\n\n[controller]\naddress = \"127.0.0.1\"\n");
    ASSERT_TRUE(manager->knownAddress);
    EXPECT_EQ(manager->knownAddress->ToString(), "enet://127.0.0.1:47938") << "the default port";
    EXPECT_FALSE(discovery->isSearching());
    EXPECT_EQ(manager->client().state(), ClientState::Connecting);
    EXPECT_FALSE(Shown(entry->reason->gameObject()));
    const std::string hint = SearchProgress::Hint(*discovery, manager);
    EXPECT_NE(hint.find("127.0.0.1:47938 (controller.address)"), std::string::npos) << hint;
}

TEST_F(ControllerAddressEntryTest, ASettingsFileThatCannotBeWrittenStillConnects) {
    // Replaces the fixture's file with a line that is not valid TOML. The temporary stream closes
    // at the end of the statement, so the text is on disk before Connect looks at it.
    std::ofstream(settingsFile) << "handshake = = 5\n";
    RunFor(10.1);
    entry->Open();
    field->text = "127.0.0.1:47939";
    entry->Connect();
    EXPECT_NE(entry->reason->text.find("not saved for the next start"), std::string::npos)
        << entry->reason->text;
    // The unreadable settings are left byte for byte as found; the failure costs the saving and
    // not the connection.
    EXPECT_EQ(Settings(), "handshake = = 5\n");
    EXPECT_EQ(manager->client().state(), ClientState::Connecting);
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "controller.address not saved"));
}

} // namespace
} // namespace orvane
