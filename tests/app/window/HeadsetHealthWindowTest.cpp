// The headsets' health on their buttons, as orvane-talk draws it on a virtual X display against
// orvane-controller-sim and simulated headsets on loopback: a reachable headset (picked, so its
// button is dark) shows a green dot and its battery, a headset that does not answer a grey dot and
// why, each clear of the headset's name. HEALTH_SCREENSHOT=FILE keeps the last screenshot there.
#include "app/window/WindowTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace test;
using namespace std::chrono_literals;

constexpr const char* kUser = "operator";
constexpr const char* kPassword = "Portal-Secret-7";

// The headset rows on the 540 x 960 window (canvas units halved): 113 px each from y 540, the
// name above the health row, which sits 8..32 px above the row's bottom.
constexpr int kListLeft = 12;
constexpr int kListRight = 150;
constexpr int kRowTop = 540;
constexpr int kRowHeight = 113;
int HealthTop(int row) {
    return kRowTop + (row + 1) * kRowHeight - 32;
}
int HealthBottom(int row) {
    return kRowTop + (row + 1) * kRowHeight - 8;
}

bool Green(const std::array<int, 3>& c) {
    return c[1] > 130 && c[1] > c[0] + 60 && c[1] > c[2] + 40;
}
bool Grey(const std::array<int, 3>& c) {
    return c[0] > 110 && c[0] < 170 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12;
}

// Pixels in the box for which `is` holds.
template <typename Predicate>
int Count(const Picture& picture, int left, int top, int right, int bottom, Predicate is) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += is(picture.At(x, y)) ? 1 : 0;
    return count;
}

int Brightness(const std::array<int, 3>& c) {
    return (c[0] + c[1] + c[2]) / 3;
}

class HeadsetHealthWindowTest : public VirtualDisplayTest {};

TEST_F(HeadsetHealthWindowTest, TheButtonsShowEachHeadsetsDotAndBattery) {
    ChildProcess headset({ORVANE_HEADSET_SIM, "--listen", "127.0.0.1:0", "--battery-percent", "80", "--set",
                          std::string("devicePortalUser=") + kUser, "--set",
                          std::string("devicePortalPassword=") + kPassword});
    const int headsetPort = ReadListeningPort(headset, 30s);
    ASSERT_GT(headsetPort, 0);
    const int silentPort = FreeLoopbackPort(); // nothing listens
    const fs::path scenario = folder / "scenario.toml";
    std::ofstream(scenario)
        << "responses = [\"HelpMe\"]\n"
           "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n"
           "[[headsets]]\nname = \"Bay 1\"\naddress = \"127.0.0.1:"
        << headsetPort << "\"\n[[headsets]]\nname = \"Bay 2\"\naddress = \"127.0.0.1:" << silentPort
        << "\"\n";
    const std::string handshake = std::to_string(std::random_device{}() | 1u);
    const int discoveryPort = FreeLoopbackPort(PortKind::Udp);
    ChildProcess simulator(ControllerSimulator(scenario, handshake, discoveryPort));
    ASSERT_GT(ReadListeningPort(simulator, 10s), 0);
    ChildProcess remote(RemoteInWindow(handshake, discoveryPort,
                                       {"--set", std::string("devicePortalUser=") + kUser, "--set",
                                        std::string("devicePortalPassword=") + kPassword}));

    // Both rows' health known; the first headset picked: its button dark with light writing.
    const auto healthShown = [](const Picture& p) {
        return Count(p, kListLeft, HealthTop(0), kListLeft + 40, HealthBottom(0), Green) > 30 &&
               Count(p, kListLeft, HealthTop(1), kListLeft + 40, HealthBottom(1), Grey) > 30;
    };
    std::unique_ptr<Picture> shot;
    for (int attempt = 0; attempt < 150; ++attempt) {
        shot = std::make_unique<Picture>(Screenshot("health"));
        if (shot->loaded() && healthShown(*shot))
            break;
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(healthShown(*shot)) << "the dots do not show";
    // The link's "connected" panel may still lie over the list for a moment, taking the tap: tap
    // again until the pick shows.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt % 10 == 0)
            Click(96, kRowTop + 40);
        shot = std::make_unique<Picture>(Screenshot("health-picked"));
        if (shot->loaded() && Brightness(shot->At(kListLeft + 60, kRowTop + 10)) < 80)
            break;
        std::this_thread::sleep_for(150ms);
    }
    if (const char* keep = std::getenv("HEALTH_SCREENSHOT"))
        fs::copy_file(folder / "health-picked.png", keep, fs::copy_options::overwrite_existing);
    const Picture& picked = *shot;
    ASSERT_LT(Brightness(picked.At(kListLeft + 60, kRowTop + 10)), 80) << "the picked headset is not dark";

    // Picked and reachable: a green dot on the left, its battery ("80%" and the icon) in light
    // writing on the right, and nothing of either in the name's part of the row.
    EXPECT_GT(Count(picked, kListLeft, HealthTop(0), kListLeft + 40, HealthBottom(0), Green), 30);
    const auto light = [](const std::array<int, 3>& c) { return Brightness(c) > 170; };
    EXPECT_GT(Count(picked, kListRight - 80, HealthTop(0), kListRight, HealthBottom(0), light), 60)
        << "the battery does not read on the dark button";
    EXPECT_EQ(Count(picked, kListLeft, kRowTop + 4, kListRight, HealthTop(0) - 2, Green), 0)
        << "the dot reaches into the name";
    EXPECT_GT(Count(picked, kListLeft + 20, kRowTop + 20, kListRight - 20, HealthTop(0) - 4, light), 60)
        << "the name does not read";

    // Not picked, no answer: a grey dot and "No answer" in dark writing on the light button; no
    // battery.
    const auto dark = [](const std::array<int, 3>& c) { return Brightness(c) < 110; };
    EXPECT_GT(Count(picked, kListLeft, HealthTop(1), kListLeft + 40, HealthBottom(1), Grey), 30);
    EXPECT_GT(Count(picked, kListLeft + 40, HealthTop(1), kListLeft + 130, HealthBottom(1), dark), 60)
        << "the reason does not read on the light button";
    EXPECT_EQ(Count(picked, kListRight - 40, HealthTop(1), kListRight - 4, HealthBottom(1), dark), 0)
        << "a battery shows for a headset that does not answer";
    EXPECT_GT(
        Count(picked, kListLeft + 20, kRowTop + kRowHeight + 20, kListRight - 20, HealthTop(1) - 4, dark), 60)
        << "the other headset's name does not read";
}

} // namespace
} // namespace orvane
