// orvane-talk in its window on a virtual X display (Xvfb), against orvane-controller-sim on
// loopback: after the connection the board's buttons are on screen, a click sent with xdotool on
// one reaches the simulator as CmdResponseTrigger, and a tap on the header opens the patient
// panel; started before any controller and left untouched, it keeps searching.
#include "app/window/WindowTestSupport.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace test;
using namespace std::chrono_literals;

class RemoteWindowTest : public VirtualDisplayTest {
protected:
    // The board's buttons once they are on screen (the board fills the upper half).
    std::vector<std::pair<int, int>> WaitForBoard(size_t count) {
        std::vector<std::pair<int, int>> buttons;
        for (int attempt = 0; attempt < 40 && buttons.size() < count; ++attempt) {
            std::this_thread::sleep_for(250ms);
            Picture picture(Screenshot("board"));
            if (picture.loaded())
                buttons = picture.AccentAreas(0, kHeight / 10, kWidth, kHeight * 6 / 10, 5000);
        }
        return buttons;
    }
};

TEST_F(RemoteWindowTest, TheBoardIsShownAClickReachesTheControllerAndTheHeaderOpensThePatientPanel) {
    const fs::path scenario = folder / "scenario.toml";
    const std::string handshake = std::to_string(std::random_device{}() | 1u);
    std::ofstream(scenario)
        << "responses = [\"ICantBreathe\", \"HelpMe\", \"Chest Pain\"]\n"
           "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n";
    const fs::path events = folder / "events.jsonl";
    const int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    ChildProcess simulator(ControllerSimulator(scenario, handshake, discoveryPort, events));
    ASSERT_GT(test::ReadListeningPort(simulator, 10s), 0);
    ChildProcess remote(RemoteInWindow(handshake, discoveryPort));

    // Connected: one patient is chosen at once and the board shows its three responses, two a row.
    const auto buttons = WaitForBoard(3);
    ASSERT_EQ(buttons.size(), 3u) << "the board's buttons are not on screen";
    EXPECT_LT(buttons[0].first, buttons[1].first) << "two columns";
    EXPECT_NEAR(buttons[0].second, buttons[1].second, 4);
    EXPECT_GT(buttons[2].second, buttons[0].second + 40) << "the third button starts the second row";

    Click(buttons[0].first, buttons[0].second);
    std::vector<nlohmann::json> triggers;
    for (int attempt = 0; attempt < 40 && triggers.empty(); ++attempt) {
        std::this_thread::sleep_for(100ms);
        triggers = Commands(events, "CmdResponseTrigger");
    }
    ASSERT_EQ(triggers.size(), 1u) << "the click did not reach the controller";
    EXPECT_EQ(triggers[0]["args"][0], "John Carter");
    EXPECT_EQ(triggers[0]["args"][1], "I can't breathe");

    // The header's patient name opens the patient panel over a dark backdrop: the board's blue
    // is gone under it, and the panel lists the patient.
    Click(kWidth / 3, kHeight / 21);
    std::this_thread::sleep_for(800ms); // the panel's fade (about 0.15 s) and a margin
    Picture panel(Screenshot("panel"));
    ASSERT_TRUE(panel.loaded());
    EXPECT_TRUE(panel.AccentAreas(0, kHeight / 10, kWidth, kHeight * 6 / 10, 5000).empty())
        << "the backdrop does not cover the board";
    // A tap on the backdrop closes it, and the board is back.
    Click(kWidth / 2, kHeight * 95 / 100 - 60);
    EXPECT_EQ(WaitForBoard(3).size(), 3u) << "the panel did not close";
}

// A listener on the discovery port that counts the remote's requests, as a controller would hear
// them before it is ready to answer.
class RequestCounter {
public:
    RequestCounter(int port, int64_t handshake) : _handshake(handshake) {
        _socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        _bound = ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const timeval tick{0, 100'000};
        ::setsockopt(_socket, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    }
    ~RequestCounter() { ::close(_socket); }
    bool bound() const { return _bound; }

    // Waits up to `timeout` for the first request, then counts the requests heard in `window`.
    int CountAfterFirst(std::chrono::seconds timeout, std::chrono::seconds window) {
        const auto giveUp = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < giveUp)
            if (ReceiveRequest())
                break;
        int count = 0;
        const auto end = std::chrono::steady_clock::now() + window;
        while (std::chrono::steady_clock::now() < end)
            count += ReceiveRequest() ? 1 : 0;
        return count;
    }

private:
    bool ReceiveRequest() {
        int64_t datagram[2] = {};
        const ssize_t got = ::recv(_socket, datagram, sizeof datagram, 0);
        return got == static_cast<ssize_t>(sizeof(int64_t)) && datagram[0] == _handshake;
    }

    int _socket = -1;
    bool _bound = false;
    int64_t _handshake;
};

// The start order of a real installation: the operator opens the remote first, touches nothing,
// and the controller comes up later. The window keeps searching at its interval, finds the
// controller, and runs its timed actions without any input to wake it.
TEST_F(RemoteWindowTest,
       UntouchedBeforeAnyControllerItKeepsSearchingFindsTheLaterControllerAndRunsItsActions) {
    const int64_t handshake = std::random_device{}() | 1u;
    const int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    const fs::path dump = folder / "scene.json";
    const fs::path actions = folder / "actions.txt";
    std::ofstream(actions) << "3 dump " << dump.string() << "\n20 quit\n";
    auto counter = std::make_unique<RequestCounter>(discoveryPort, handshake);
    ASSERT_TRUE(counter->bound());
    ChildProcess remote(
        RemoteInWindow(std::to_string(handshake), discoveryPort, {"--actions", actions.string()}));

    // About twelve requests in 6 s; one request and then silence is the fault.
    EXPECT_GE(counter->CountAfterFirst(15s, 6s), 9) << "the untouched window stopped searching";
    EXPECT_TRUE(fs::exists(dump)) << "the dump due at 3 s did not run in the untouched window";

    const fs::path scenario = folder / "scenario.toml";
    std::ofstream(scenario)
        << "responses = [\"HelpMe\"]\n"
           "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n";
    const fs::path events = folder / "events.jsonl";
    counter.reset(); // the controller takes the port
    ChildProcess simulator(ControllerSimulator(scenario, std::to_string(handshake), discoveryPort, events));
    ASSERT_GT(test::ReadListeningPort(simulator, 10s), 0);
    bool announced = false;
    for (int attempt = 0; attempt < 100 && !announced; ++attempt) {
        std::this_thread::sleep_for(100ms);
        announced = !Commands(events, "CmdAddDevice").empty();
    }
    EXPECT_TRUE(announced) << "the remote did not find the controller that came up later";
    EXPECT_EQ(remote.Wait(30s), 0) << "the quit due at 20 s did not end the untouched window";
}

// Started from a desktop launcher (no terminal), a start-up error also shows in a message box; the
// program ends with status 2 once the operator confirms it.
TEST_F(RemoteWindowTest, WithErrorDialogAStartupErrorShowsInAMessageBox) {
    if (!Have("xwininfo"))
        GTEST_SKIP() << "xwininfo is not installed (Debian package x11-utils): cannot find the box";
    ChildProcess remote({ORVANE_TALK, "--error-dialog"}); // no handshake anywhere
    // The box's window id, once it is mapped (xdotool's name search misses SDL's box).
    const std::string find = "for i in $(seq 100); do id=$(xwininfo -root -tree | grep -o "
                             "'^ *0x[0-9a-f]* \"Orvane Talk cannot start\"' | awk '{print $1}'); "
                             "[ -n \"$id\" ] && break; sleep 0.1; done; [ -n \"$id\" ] && ";
    ASSERT_EQ(std::system((find + "true").c_str()), 0) << "no message box appeared";
    EXPECT_EQ(remote.Wait(200ms), std::nullopt) << "the program should wait for the operator";
    ASSERT_EQ(std::system((find + "xdotool key --window \"$id\" Return 2>/dev/null").c_str()), 0);
    EXPECT_EQ(remote.Wait(10s), 2);
}

} // namespace
} // namespace orvane
