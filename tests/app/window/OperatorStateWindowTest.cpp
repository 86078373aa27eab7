// The operator's states around the link and the voice, as the window shows them on a virtual X
// display (Xvfb): the search for the controller with its time and, after 10 s, its hint; the
// microphone notice as a card with a close control; the talk control's states.
#include "app/window/WindowTestSupport.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace test;
using namespace std::chrono_literals;

// The status panel's rows at 540 x 960: the time searched, the offer to connect to an address (and
// the entry that replaces it: the field, the Connect button, the reason of a refusal), the hint.
constexpr int kPanelLeft = 60, kPanelRight = 480;
constexpr int kElapsedTop = 372, kElapsedBottom = 412;
constexpr int kOfferTop = 422, kOfferBottom = 492;
constexpr int kReasonTop = 488, kReasonBottom = 532;
constexpr int kHintTop = 535, kHintBottom = 735;

class OperatorStateWindowTest : public VirtualDisplayTest {
protected:
    static std::vector<std::string> Remote(int discoveryPort, const std::string& handshake) {
        return RemoteInWindow(handshake, discoveryPort);
    }
};

// No controller answers: the status panel counts the search, and after 10 s offers to connect to
// an address and says what it searches (the handshake, the port, the broadcast addresses) under
// the searching text.
TEST_F(OperatorStateWindowTest, TheSearchShowsItsTimeAndAfterTenSecondsWhatItLooksFor) {
    const int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    ChildProcess remote(Remote(discoveryPort, "5550123"));
    std::this_thread::sleep_for(4s);
    Picture early(Screenshot("searching-early"));
    ASSERT_TRUE(early.loaded());
    EXPECT_GT(TextPixels(early, kPanelLeft, kElapsedTop, kPanelRight, kElapsedBottom), 80)
        << "no time since the search began";
    EXPECT_EQ(TextPixels(early, kPanelLeft, kOfferTop, kPanelRight, kHintBottom), 0)
        << "the offer or the hint shows before 10 s";

    std::this_thread::sleep_for(8s);
    Picture late(Screenshot("searching-late"));
    ASSERT_TRUE(late.loaded());
    EXPECT_GT(TextPixels(late, kPanelLeft, kHintTop, kPanelRight, kHintBottom), 800)
        << "no hint after 10 s of searching";
}

// Where discovery finds nothing, the operator types the controller's address. The remote runs in a
// network namespace of its own with one stand-in network (one end of a veth pair, 10.99.0.2/24,
// whose other end is in the same namespace), so the
// broadcasts it sends and the address it then tries stay there: the hint names that network's
// subnet broadcast with its interface. A refused address says why and leaves the settings file
// alone; an accepted one is stored in it beside its other lines, and the panel says where it
// connects.
TEST_F(OperatorStateWindowTest, AfterTenSecondsAnAddressCanBeTypedRefusedWithItsReasonOrSavedAndTried) {
    if (!Have("unshare") || !Have("ip"))
        GTEST_SKIP() << "unshare or ip is missing: no network namespace for the remote";
    const fs::path settings = folder / "settings.toml";
    const std::string before = "# bay 3's remote\n[discovery]\ninterval = 0.5\n";
    std::ofstream(settings) << before;
    std::vector<std::string> command{"/usr/bin/unshare", "-n", "/bin/sh", "-c",
                                     "ip link set lo up && ip link add lab0 type veth peer name lab1 && "
                                     "ip addr add 10.99.0.2/24 broadcast 10.99.0.255 dev lab0 && ip link set "
                                     "lab1 up && ip link set lab0 up && "
                                     "exec \"$0\" \"$@\""};
    for (const std::string& argument :
         RemoteInWindow("5550124", 47941,
                        {"--config", settings.string(), "--set", "discovery.interfaces=all", "--set",
                         "transport.port=47942"}))
        command.push_back(argument);
    ChildProcess remote(command);
    std::this_thread::sleep_for(11500ms);
    Picture offered(Screenshot("23-offered"));
    ASSERT_TRUE(offered.loaded());
    EXPECT_GT(TextPixels(offered, kPanelLeft, kOfferTop, kPanelRight, kOfferBottom), 150) << "no offer";
    EXPECT_GT(TextPixels(offered, kPanelLeft, kHintTop, kPanelRight, kHintBottom), 800) << "no hint";

    Click(270, (kOfferTop + kOfferBottom) / 2);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(std::system("xdotool type --delay 30 '10.99.0.1/ctl' && xdotool key Return"), 0);
    std::this_thread::sleep_for(700ms);
    Picture refused(Screenshot("23-refused"));
    ASSERT_TRUE(refused.loaded());
    EXPECT_GT(TextPixels(refused, kPanelLeft, kReasonTop, kPanelRight, kReasonBottom), 150)
        << "no reason under the field";
    std::ifstream unchanged(settings);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unchanged), {}), before);

    ASSERT_EQ(std::system("xdotool key BackSpace BackSpace BackSpace BackSpace && xdotool key Return"), 0);
    std::this_thread::sleep_for(700ms);
    Picture tried(Screenshot("23-connecting"));
    ASSERT_TRUE(tried.loaded());
    EXPECT_EQ(TextPixels(tried, kPanelLeft, kReasonTop, kPanelRight, kReasonBottom), 0)
        << "a reason still shows";
    EXPECT_GT(TextPixels(tried, kPanelLeft, kHintTop, kPanelRight, kHintBottom), 400);
    std::ifstream saved(settings);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
              before + "\n[controller]\naddress = \"10.99.0.1\"\n");
}

bool Near(std::array<int, 3> pixel, std::array<int, 3> colour) {
    return std::abs(pixel[0] - colour[0]) < 14 && std::abs(pixel[1] - colour[1]) < 14 &&
           std::abs(pixel[2] - colour[2]) < 14;
}

// On air: the talk control's red, lighter under the finger's pressed look.
bool Red(std::array<int, 3> pixel) {
    return pixel[0] > 150 && pixel[1] < 100 && pixel[2] < 100;
}

// The scene's colours on screen: the talk control idle and disabled.
constexpr std::array<int, 3> kRaisedPixel{48, 56, 64};
constexpr std::array<int, 3> kSurfacePixel{33, 38, 43};
// A point of the talk control's background clear of its label and icon, and of the talking
// indicator above it.
constexpr int kTalkX = 452, kTalkY = 872;
constexpr int kIndicatorX = 200, kIndicatorY = 846;

// A controller with one patient (chosen at once, so no panel opens), two responses and a headset.
class ConnectedWindowTest : public OperatorStateWindowTest {
protected:
    void StartController() {
        const fs::path scenario = folder / "scenario.toml";
        std::ofstream(scenario)
            << "responses = [\"ICantBreathe\", \"HelpMe\"]\n"
               "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n"
               "[[headsets]]\nname = \"Bay 1\"\naddress = \"127.0.0.1:9\"\n";
        handshake = std::to_string(std::random_device{}() | 1u);
        discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
        simulator = std::make_unique<ChildProcess>(ControllerSimulator(scenario, handshake, discoveryPort));
        ASSERT_GT(test::ReadListeningPort(*simulator, 10s), 0);
    }
    // The screenshot once the board's two buttons are on screen.
    std::optional<Picture> WaitForBoard(const std::string& name) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::this_thread::sleep_for(250ms);
            Picture picture(Screenshot(name));
            if (picture.loaded() &&
                picture.AccentAreas(0, kHeight / 10, kWidth, kHeight / 2, 5000).size() == 2)
                return picture;
        }
        return std::nullopt;
    }
    // The headset button's pressed mark (the accent bar along its bottom) in the headset list.
    static bool HeadsetMarked(const Picture& picture) {
        return !picture.AccentAreas(12, 540, 182, 850, 300).empty();
    }
    void Command(const std::string& xdotool) {
        ASSERT_EQ(std::system(("xdotool " + xdotool).c_str()), 0) << xdotool;
    }

    std::string handshake;
    int discoveryPort = 0;
    std::unique_ptr<ChildProcess> simulator;
};

// No capture device opens (no sound card, no dummy driver): a card says so, clear of the board,
// takes the taps over its area (the headset button under it is not pressed), and once closed
// stays away; the talk control then looks disabled and says why.
TEST_F(ConnectedWindowTest, WithoutAMicrophoneACardSaysSoTakesItsTapsAndOnceClosedTheTalkControlSaysWhy) {
    ::setenv("SDL_AUDIODRIVER", "dummy-none", 1); // no such driver: no capture device opens
    StartController();
    ChildProcess remote(Remote(discoveryPort, handshake));
    const auto open = WaitForBoard("notice-open");
    ASSERT_TRUE(open) << "the board's buttons are not on screen (or something covers them)";
    // The card's surface over the lower half, above the talk control.
    EXPECT_TRUE(Near(open->At(270, 700), kRaisedPixel) || Near(open->At(60, 700), kRaisedPixel));
    EXPECT_GT(TextPixels(*open, 60, 600, 480, 700), 300) << "no message on the card";

    Click(96, 600); // on the card, over the headset button
    std::this_thread::sleep_for(500ms);
    Click(405, 763); // the card's close control
    std::this_thread::sleep_for(800ms);
    Picture closed(Screenshot("notice-closed"));
    ASSERT_TRUE(closed.loaded());
    EXPECT_FALSE(HeadsetMarked(closed)) << "the tap on the card pressed the headset button under it";
    EXPECT_TRUE(Near(closed.At(kTalkX, kTalkY), kSurfacePixel)) << "the talk control does not look disabled";

    std::this_thread::sleep_for(1500ms); // the card stays away
    Click(96, 600);
    std::this_thread::sleep_for(500ms);
    Picture later(Screenshot("notice-later"));
    ASSERT_TRUE(later.loaded());
    EXPECT_TRUE(HeadsetMarked(later)) << "the card came back, or the headset list takes no taps";
}

// With a microphone the talk control, held by the pointer or by the space key, is on air (red)
// with the talking indicator above it; released, it is back to idle.
TEST_F(ConnectedWindowTest, HeldByPointerOrSpaceTheTalkControlIsOnAir) {
    StartController();
    ChildProcess remote(Remote(discoveryPort, handshake));
    const auto idle = WaitForBoard("talk-idle");
    ASSERT_TRUE(idle);
    EXPECT_TRUE(Near(idle->At(kTalkX, kTalkY), kRaisedPixel));

    for (const std::string& hold : {std::string("mousedown 1"), std::string("keydown space")}) {
        Command("mousemove 270 895 " + hold);
        std::this_thread::sleep_for(600ms);
        Picture held(Screenshot("talk-held"));
        ASSERT_TRUE(held.loaded());
        EXPECT_TRUE(Red(held.At(kTalkX, kTalkY))) << hold << ": not on air";
        EXPECT_TRUE(Red(held.At(kIndicatorX, kIndicatorY))) << hold << ": no talking indicator";
        Command(hold == "mousedown 1" ? "mouseup 1" : "keyup space");
        std::this_thread::sleep_for(800ms);
        Picture released(Screenshot("talk-released"));
        ASSERT_TRUE(released.loaded());
        EXPECT_TRUE(Near(released.At(kTalkX, kTalkY), kRaisedPixel)) << hold << ": still on air";
    }
}

} // namespace
} // namespace orvane
