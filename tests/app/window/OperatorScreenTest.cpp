// The operator's screen in its states, as orvane-talk draws them on a virtual X display against
// orvane-controller-sim on loopback: the patient panel marks the active patient and closes with
// Escape; the header's icon opens it too; a sent response lights its button while the notice sits
// above the video panel; a female patient's board says why it is empty; the headset buttons read
// in both states; and the video panel asks for play, then says the headset does not answer.
// Checked by sampling pixels and regions of screenshots.
#include "app/window/WindowTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace test;
using namespace std::chrono_literals;

// Places on the 540 x 960 window (canvas units halved).
constexpr int kVideoTop = 540;
constexpr int kControlRowTop = 770;
constexpr int kVideoBottom = 850;
constexpr std::pair<int, int> kFirstPatient{270, 272};
constexpr std::pair<int, int> kSecondPatient{270, 357};
constexpr std::pair<int, int> kFirstHeadset{96, 596};
constexpr std::pair<int, int> kPlay{297, 808};

int Brightness(const Picture& picture, int x, int y) {
    const auto [r, g, b] = picture.At(x, y);
    return (r + g + b) / 3;
}

// Pixels of the box whose brightness is at least `minimum` (text on a dark ground).
int BrightPixels(const Picture& picture, int left, int top, int right, int bottom, int minimum) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += Brightness(picture, x, y) >= minimum ? 1 : 0;
    return count;
}

// The pixels of the notices' pill (#323232 over the dark screen) in the rows [top, bottom).
int ToastPixels(const Picture& picture, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 100; x < kWidth - 100; ++x) {
            const auto [r, g, b] = picture.At(x, y);
            count += std::abs(r - 50) < 6 && std::abs(g - 50) < 6 && std::abs(b - 50) < 6 ? 1 : 0;
        }
    return count;
}

// The pixels that differ between two screenshots in the rows [top, bottom).
int Differences(const Picture& before, const Picture& after, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kWidth; ++x)
            count += before.At(x, y) != after.At(x, y) ? 1 : 0;
    return count;
}

class OperatorScreenTest : public VirtualDisplayTest {
protected:
    // Screenshots until `seen` holds for one (every 150 ms, at most about 15 s); the last one.
    std::unique_ptr<Picture> WaitFor(const std::string& name,
                                     const std::function<bool(const Picture&)>& seen) {
        std::unique_ptr<Picture> picture;
        for (int attempt = 0; attempt < 100; ++attempt) {
            picture = std::make_unique<Picture>(Screenshot(name));
            if (picture->loaded() && seen(*picture))
                break;
            std::this_thread::sleep_for(150ms);
        }
        return picture;
    }
    void Key(const char* key) { ASSERT_EQ(std::system((std::string("xdotool key ") + key).c_str()), 0); }
    static size_t BoardButtons(const Picture& picture) {
        return picture.AccentAreas(0, kHeight / 10, kWidth, kHeight * 55 / 100, 5000).size();
    }
};

TEST_F(OperatorScreenTest, EveryStateOfTheScreenSaysWhatItIs) {
    const fs::path scenario = folder / "scenario.toml";
    const int silentPort = test::FreeLoopbackPort(test::PortKind::Tcp); // nothing listens
    std::ofstream(scenario)
        << "responses = [\"ICantBreathe\", \"HelpMe\", \"Chest Pain\"]\n"
           "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n"
           "[[patients]]\nname = \"Maria Lopez\"\nmodel = \"Adult_Female\"\nclothing = \"3\"\n"
           "[[headsets]]\nname = \"Bay 1\"\naddress = \"127.0.0.1:"
        << silentPort
        << "\"\n"
           "[[headsets]]\nname = \"Bay 2\"\naddress = \"127.0.0.1:"
        << silentPort << "\"\n";
    const std::string handshake = std::to_string(std::random_device{}() | 1u);
    const int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    ChildProcess simulator(ControllerSimulator(scenario, handshake, discoveryPort, folder / "events.jsonl"));
    ASSERT_GT(test::ReadListeningPort(simulator, 10s), 0);
    ChildProcess remote(RemoteInWindow(handshake, discoveryPort));

    // Two patients: the panel opens with the first one active, marked by an accent edge.
    auto panel = WaitFor("panel", [](const Picture& p) { return p.Accent(62, kFirstPatient.second); });
    ASSERT_TRUE(panel->Accent(62, kFirstPatient.second)) << "the active patient is not marked";
    EXPECT_FALSE(panel->Accent(62, kSecondPatient.second));

    // Escape closes it; the board is back, and the header shows the drop-down arrow.
    Key("Escape");
    auto board = WaitFor("board", [](const Picture& p) { return BoardButtons(p) == 3; });
    ASSERT_EQ(BoardButtons(*board), 3u) << "Escape did not close the panel";
    EXPECT_GT(BrightPixels(*board, 400, 30, 436, 60, 120), 40) << "no drop-down arrow in the header";

    // The people icon opens the panel as the name does.
    Click(40, 45);
    panel = WaitFor("panel-again", [](const Picture& p) { return BoardButtons(p) == 0; });
    EXPECT_EQ(BoardButtons(*panel), 0u) << "the icon did not open the panel";
    Key("Escape");
    board = WaitFor("board-again", [](const Picture& p) { return BoardButtons(p) == 3; });
    ASSERT_EQ(BoardButtons(*board), 3u);

    // A sent response: its own button turns dark for a moment while the others keep the accent,
    // and the notice shows above the video panel, clear of its control row.
    const auto buttons = board->AccentAreas(0, kHeight / 10, kWidth, kHeight * 55 / 100, 5000);
    const auto [sentX, sentY] = buttons[1];
    Click(sentX, sentY);
    auto sent = WaitFor("sent", [&](const Picture& p) { return BoardButtons(p) == 2; });
    EXPECT_EQ(BoardButtons(*sent), 2u) << "the pressed button did not light";
    EXPECT_FALSE(sent->Accent(sentX - 60, sentY));
    EXPECT_GT(ToastPixels(*sent, 440, kVideoTop), 500) << "no notice above the video panel";
    EXPECT_EQ(Differences(*board, *sent, kControlRowTop, kVideoBottom), 0)
        << "a notice covers the video's controls";
    board = WaitFor("sent-over", [](const Picture& p) { return BoardButtons(p) == 3; });
    EXPECT_EQ(BoardButtons(*board), 3u) << "the highlight did not end";

    // A female patient: no buttons, and the board says so in its middle.
    Click(kWidth / 3, kHeight / 21);
    std::this_thread::sleep_for(600ms);
    Click(kSecondPatient.first, kSecondPatient.second);
    auto empty = WaitFor("no-responses", [](const Picture& p) {
        return BoardButtons(p) == 0 && BrightPixels(p, 60, 295, 480, 335, 120) > 300;
    });
    EXPECT_EQ(BoardButtons(*empty), 0u);
    EXPECT_GT(BrightPixels(*empty, 60, 295, 480, 335, 120), 300) << "the empty board says nothing";

    // Headsets: light buttons with dark names; the picked one dark with a light name.
    EXPECT_GT(Brightness(*empty, 30, kFirstHeadset.second), 180) << "an unselected headset is not light";
    Click(kFirstHeadset.first, kFirstHeadset.second);
    // The video panel asks for play and the play control takes the accent.
    auto picked = WaitFor(
        "picked", [](const Picture& p) { return p.AccentAreas(250, 780, 345, 840, 200).size() == 1; });
    EXPECT_LT(Brightness(*picked, 30, kFirstHeadset.second), 80) << "the picked headset is not dark";
    EXPECT_GT(BrightPixels(*picked, 60, kFirstHeadset.second - 12, 132, kFirstHeadset.second + 12, 180), 30)
        << "the picked headset's name does not read";
    EXPECT_GT(BrightPixels(*picked, 8, 710 - 12, 180, 710 + 12, 160), 0) << "the other headset's row";
    EXPECT_LT(BrightPixels(*picked, 60, 710 - 12, 132, 710 + 12, 160), 2400) << "the other's name is dark";
    EXPECT_EQ(picked->AccentAreas(250, 780, 345, 840, 200).size(), 1u)
        << "the play control does not stand out";
    EXPECT_GT(BrightPixels(*picked, 220, 640, 500, 710, 180), 150) << "the panel does not ask for play";

    // Played, the headset does not answer: the words stay, the play control is no longer lit.
    Click(kPlay.first, kPlay.second);
    auto failed = WaitFor("does-not-answer", [](const Picture& p) {
        return p.AccentAreas(250, 780, 345, 840, 200).empty() &&
               BrightPixels(p, 220, 655, 500, 700, 180) > 150;
    });
    EXPECT_TRUE(failed->AccentAreas(250, 780, 345, 840, 200).empty());
    EXPECT_GT(BrightPixels(*failed, 220, 655, 500, 700, 180), 150) << "the failure is not said";
}

} // namespace
} // namespace orvane
