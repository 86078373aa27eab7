// The health on the headset buttons, polled from simulated headsets on loopback (orvane-headset-sim
// as a process) and from portals the test serves itself.
#include "liveview/HeadsetHealthMonitor.h"

#include "liveview/DevicePortalAddress.h"
#include "liveview/HeadsetHealthView.h"
#include "liveview/HololenseButtonBehaviour.h"
#include "liveview/HololenseManager.h"
#include "liveview/SideLoadController.h"
#include "platform/device/Log.h"
#include "platform/net/Base64.h"
#include "platform/net/RawTcpServer.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUser = "operator";
constexpr const char* kPassword = "Portal-Secret-7";
constexpr auto kWait = 30s; // bound of every wait: far beyond what each step needs

// A portal whose battery answer is `body`.
class BatteryPortal {
public:
    // The port is bound before the thread starts, so `port` is already valid when the constructor
    // returns and a test can put it straight into a list.
    explicit BatteryPortal(std::string body) {
        _server.Get("/api/power/battery", [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/json");
        });
        port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    // Destroying a std::thread that is still joinable terminates the process, so the thread is
    // joined here, before the members go.
    ~BatteryPortal() {
        _server.stop();
        _thread.join();
    }
    int port = 0;

private:
    httplib::Server _server;
    std::thread _thread;
};

std::string Loopback(int port) {
    return "127.0.0.1:" + std::to_string(port);
}

// The headset list as the remote builds it, the health monitor beside the manager, each button
// with its health view.
class HeadsetHealthMonitorTest : public ::testing::Test {
protected:
    // Which headset is loaded is static state in SideLoadController and would carry over from the
    // test before, so it is reset before the scene is built.
    void SetUp() override {
        SideLoadController::ResetSideLoadContents();
        GameObject& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<RectTransform>().sizeDelta = {800, 600};
        list = &scene.CreateGameObject("List", &canvas);
        list->AddComponent<RectTransform>();
        GameObject& errorPanel = scene.CreateGameObject("No headsets", &canvas);

        // The template sits under an inactive root, so it takes no part in the scene itself; its
        // clones become active once they hang under the list.
        GameObject& templates = scene.CreateGameObject("Templates");
        templates.SetActive(false);
        GameObject& button = scene.CreateGameObject("Headset Button", &templates);
        button.AddComponent<Button>();
        auto& behaviour = button.AddComponent<HololenseButtonBehaviour>();
        scene.CreateGameObject("Label", &button).AddComponent<Text>();
        GameObject& indicator = scene.CreateGameObject("Pressed", &button);
        indicator.SetActive(false);
        behaviour.pressedIndicator = indicator;
        // The tests read dot, texts and icon through each clone's own view and expect them to
        // differ per headset, so a clone's references have to lead to its own children and not to
        // the template's.
        auto& view = button.AddComponent<HeadsetHealthView>();
        view.statusDot = &scene.CreateGameObject("Dot", &button).AddComponent<Image>();
        view.statusText = &scene.CreateGameObject("Status", &button).AddComponent<Text>();
        view.batteryIcon = &scene.CreateGameObject("BatteryIcon", &button).AddComponent<Image>();
        view.batteryText = &scene.CreateGameObject("Battery", &button).AddComponent<Text>();

        manager = &list->AddComponent<HololenseManager>();
        manager->InstantiateThisObject = button;
        manager->ErrorMessagePanel = errorPanel;
        manager->scrollRectContents = *list;
        // The login is the one StartHeadset gives the simulators by default; a simulator started
        // with another password therefore refuses the polls.
        monitor =
            &list->AddComponent<HeadsetHealthMonitor>(world.queue, DevicePortalCredentials{kUser, kPassword});
        world.Frame();
    }

    // Port 0 lets the system pick a free port, which is read back from the simulator's output.
    // Ports are appended in call order, so ports[i] belongs to the i-th headset started. Keep the
    // returned pointer as long as the headset should answer: the process ends with it.
    std::unique_ptr<test::ChildProcess> StartHeadset(std::vector<std::string> extra = {},
                                                     const char* password = kPassword) {
        std::vector<std::string> arguments = {ORVANE_HEADSET_SIM,
                                              "--listen",
                                              "127.0.0.1:0",
                                              "--set",
                                              std::string("devicePortalUser=") + kUser,
                                              "--set",
                                              std::string("devicePortalPassword=") + password};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto sim = std::make_unique<test::ChildProcess>(arguments);
        ports.push_back(test::ReadListeningPort(*sim, 30s));
        EXPECT_GT(ports.back(), 0) << "the headset simulator did not start";
        return sim;
    }

    // `at` throws when there is no such row, so a list that came out too short fails the test
    // instead of reading past its end.
    HeadsetHealthView& View(size_t i) const {
        return *manager->hololensButtons().at(i)->GetComponent<HeadsetHealthView>();
    }
    HeadsetReach Reach(size_t i) const { return View(i).shown().reach; }

    // Runs frames, real time passing for the polls, until `done` holds; false after kWait.
    template <typename Predicate> bool RunUntil(Predicate done) {
        // A frame runs before `done` is first asked, so even a condition that already holds costs
        // one frame, and `done` sees what that frame delivered.
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < deadline) {
            world.Frame();
            if (done())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    log::Capture capture; // before the world: the scene's teardown still writes
    testing::ManualWorld world;
    // Bound to a member of `world`, so it has to stay declared below it: members are initialised
    // in declaration order.
    Scene& scene = world.scene;
    GameObject* list = nullptr;
    HololenseManager* manager = nullptr;
    HeadsetHealthMonitor* monitor = nullptr;
    std::vector<int> ports;
};

TEST_F(HeadsetHealthMonitorTest, ShowsEachHeadsetsStateOnItsButton) {
    auto reachable = StartHeadset({"--battery-percent", "80"});
    auto wrongLogin = StartHeadset({}, "another-password");
    auto neverAnswers = StartHeadset({"--silent-after", "0.001", "--silent-for", "600"});
    // The capacity is text where a number belongs, so no battery can be read. The portal did
    // answer, though, which makes it Reachable with an unknown battery.
    BatteryPortal malformed(R"({"RemainingCapacity":"plenty","MaximumCapacity":16500,"Charging":0})");
    // Nothing listens on this port, so the connection fails outright, unlike the silent headset,
    // which accepts it. Both must end as NoAnswer.
    const int closed = test::FreeLoopbackPort();
    ASSERT_EQ(ports.size(), 3u);
    // Names and addresses pair up by position, and `expected` below follows the same order. The
    // last address carries a path, a query and an @, so it is no plain host and port and must come
    // out as BadAddress, not as a headset that stays silent.
    manager->UpdateList(
        {"Reachable", "Wrong login", "Never answers", "Malformed", "Unreachable", "Bad address"},
        {Loopback(ports[0]), Loopback(ports[1]), Loopback(ports[2]), Loopback(malformed.port),
         Loopback(closed), "10.0.0.5/api?x=@evil"});
    // Answers come in separately and the silent headset needs its whole timeout, so the wait goes
    // on until the last of the six has left Unchecked.
    ASSERT_TRUE(RunUntil([&] {
        for (size_t i = 0; i < 6; ++i)
            if (Reach(i) == HeadsetReach::Unchecked)
                return false;
        return true;
    }));

    // Glyph and text are null where no battery is shown; they are compared only when
    // `batteryShown` is set, so the nulls are never read as strings.
    struct Expected {
        HeadsetReach reach;
        const char* status;
        bool batteryShown;
        const char* batteryGlyph;
        const char* batteryText;
    };
    const Expected expected[] = {
        {HeadsetReach::Reachable, "", true, "battery_full", "80%"},
        {HeadsetReach::LoginRefused, "Login refused", false, nullptr, nullptr},
        {HeadsetReach::NoAnswer, "No answer", false, nullptr, nullptr},
        {HeadsetReach::Reachable, "", true, "battery_unknown", ""},
        {HeadsetReach::NoAnswer, "No answer", false, nullptr, nullptr},
        {HeadsetReach::BadAddress, "Bad address", false, nullptr, nullptr},
    };
    // The wanted colours are taken from a view rather than written out here, so changing the
    // palette does not break the test.
    const HeadsetHealthView& shape = View(0);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const HeadsetHealthView& view = View(i);
        const Expected& e = expected[i];
        EXPECT_EQ(view.shown().reach, e.reach);
        EXPECT_TRUE(view.statusDot->gameObject().activeSelf());
        const Color dot = view.statusDot->color;
        // Three colours cover four outcomes: NoAnswer and BadAddress share silentColor, and only
        // the status text tells them apart.
        const Color wanted = e.reach == HeadsetReach::Reachable      ? shape.reachableColor
                             : e.reach == HeadsetReach::LoginRefused ? shape.loginRefusedColor
                                                                     : shape.silentColor;
        EXPECT_TRUE(dot.r == wanted.r && dot.g == wanted.g && dot.b == wanted.b);
        EXPECT_EQ(view.statusText->text, e.status);
        EXPECT_EQ(view.batteryIcon->gameObject().activeSelf(), e.batteryShown);
        EXPECT_EQ(view.batteryText->gameObject().activeSelf(), e.batteryShown);
        if (e.batteryShown) {
            EXPECT_EQ(*view.batteryIcon->sprite.glyphName(), e.batteryGlyph);
            EXPECT_EQ(view.batteryText->text, e.batteryText);
        }
    }

    // The texts follow the name's colour, light on the selected button, dark on the others.
    manager->hololensButtons()[0]->GetComponent<Button>()->onClick.Invoke();
    const Color selected =
        manager->hololensButtons()[0]->GetComponent<HololenseButtonBehaviour>()->_offWhiteText;
    const Color unselected =
        manager->hololensButtons()[1]->GetComponent<HololenseButtonBehaviour>()->_blackText;
    // The red channel is enough to tell the two colours apart. Button 0 has an empty status text,
    // which must be recoloured all the same.
    EXPECT_EQ(View(0).batteryText->color.r, selected.r);
    EXPECT_EQ(View(0).statusText->color.r, selected.r);
    EXPECT_EQ(View(1).statusText->color.r, unselected.r);

    // The login is sent, and never written.
    const std::string token = Base64(std::string(kUser) + ":" + kPassword);
    for (const log::Entry& entry : capture.Entries()) {
        EXPECT_EQ(entry.text.find(kPassword), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(token), std::string::npos) << entry.text;
    }
}

TEST_F(HeadsetHealthMonitorTest, AHeadsetThatStopsAnsweringTurnsGreyAndComesBack) {
    auto headset = StartHeadset();
    manager->UpdateList({"Bay 1"}, {Loopback(ports[0])});
    ASSERT_TRUE(RunUntil([&] { return Reach(0) == HeadsetReach::Reachable; }));
    // Without a battery here, the later check that its text is hidden would hold for the wrong
    // reason.
    ASSERT_TRUE(View(0).shown().battery);

    // The signal works as a switch: the first one makes the simulator stop answering, the second
    // one below makes it answer again.
    headset->Signal(SIGUSR1);
    ASSERT_TRUE(RunUntil([&] { return Reach(0) == HeadsetReach::NoAnswer; }));
    EXPECT_FALSE(View(0).batteryText->gameObject().activeSelf());

    headset->Signal(SIGUSR1);
    ASSERT_TRUE(RunUntil([&] { return Reach(0) == HeadsetReach::Reachable; }));
    EXPECT_TRUE(View(0).batteryText->gameObject().activeSelf());

    // A new list shows what is known of a headset at once.
    manager->UpdateList({"Bay 1 again"}, {Loopback(ports[0])});
    // No frame has run since UpdateList, so this state cannot come from a new poll. The name has
    // changed, so what is known does not hang on the name either.
    EXPECT_EQ(Reach(0), HeadsetReach::Reachable);
}

// A poll that comes while the last GET to a headset is still under way leaves that headset out.
TEST_F(HeadsetHealthMonitorTest, AsksEachHeadsetOnceAtATime) {
    // Accepts connections and sends nothing back, so a GET stays under way until it times out;
    // `accepted` counts the GETs that were started.
    test::RawTcpServer silent;
    manager->UpdateList({"Silent"}, {Loopback(silent.port)});
    ASSERT_TRUE(RunUntil([&] { return silent.accepted == 1; }));
    // The argument moves the scene's clock on by a whole poll interval without waiting for it in
    // real time.
    world.Frame(HeadsetHealthMonitor::kPollSeconds); // due while the first GET waits
    world.Frame(HeadsetHealthMonitor::kPollSeconds);
    // Gives a wrongly started second GET real time to connect, or the count would be 1 simply
    // because it was read too early. The pause must stay well below the timeout, so that the first
    // GET is still waiting.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(silent.accepted, 1);

    ASSERT_TRUE(RunUntil([&] { return Reach(0) == HeadsetReach::NoAnswer; })); // the 2 s timeout
    world.Frame(HeadsetHealthMonitor::kPollSeconds);
    EXPECT_TRUE(RunUntil([&] { return silent.accepted == 2; }));
}

// The polls run while the list is shown; a list switched off is not asked.
TEST_F(HeadsetHealthMonitorTest, PollsOnlyWhileSwitchedOn) {
    // An empty JSON object is enough: any HTTP answer other than a refused login counts as
    // Reachable, with or without a battery.
    test::RawTcpServer answering("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    manager->UpdateList({"Bay"}, {Loopback(answering.port)});
    ASSERT_TRUE(RunUntil([&] { return Reach(0) == HeadsetReach::Reachable; }));
    // Taken as a baseline instead of assuming 1, because the checks below only ask whether the
    // count stands still or grows.
    const int asked = answering.accepted;
    list->SetActive(false);
    for (int i = 0; i < 3; ++i)
        world.Frame(HeadsetHealthMonitor::kPollSeconds);
    // A GET started by one of the three due polls would need real time to reach the server and be
    // counted.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(answering.accepted, asked);
    list->SetActive(true);
    EXPECT_TRUE(RunUntil([&] { return answering.accepted > asked; }));
}

} // namespace
} // namespace orvane
