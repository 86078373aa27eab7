// Full screen as orvane-talk shows it on a virtual X display, with orvane-headset-sim streaming
// and orvane-controller-sim listing its headsets: on a landscape window the picture covers the
// window upright, no card or notice is drawn over it, and the card comes back afterwards; on a
// portrait window it is turned a quarter and covers the window. The full-screen control's icon
// differs between entering and leaving. Checked by sampling pixels and regions of screenshots.
#include "app/window/WindowTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace test;
using namespace std::chrono_literals;

struct Point {
    int x;
    int y;
};

// A colour of the test pattern (its bars are saturated; the operator screen is greys and one blue).
bool Saturated(const Picture& picture, int x, int y) {
    const auto [r, g, b] = picture.At(x, y);
    return std::max({r, g, b}) - std::min({r, g, b}) >= 80;
}

// The share of the window, sampled every 10 pixels, that shows the test pattern.
double PictureCover(const Picture& picture, int width, int height) {
    int shown = 0, samples = 0;
    for (int y = 5; y < height; y += 10)
        for (int x = 5; x < width; x += 10, ++samples)
            shown += Saturated(picture, x, y) ? 1 : 0;
    return static_cast<double>(shown) / samples;
}

// Pixels near `colour` in the box.
int PixelsNear(const Picture& picture, std::array<int, 3> colour, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const auto [r, g, b] = picture.At(x, y);
            count +=
                std::abs(r - colour[0]) < 8 && std::abs(g - colour[1]) < 8 && std::abs(b - colour[2]) < 8;
        }
    return count;
}

// The white icon glyph in the `size` square around `centre`: which of its pixels are lit.
std::vector<bool> Glyph(const Picture& picture, Point centre, int size) {
    std::vector<bool> lit;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const auto [r, g, b] = picture.At(centre.x - size / 2 + x, centre.y - size / 2 + y);
            lit.push_back(std::min({r, g, b}) >= 200);
        }
    return lit;
}

// How much two glyphs overlap: lit in both over lit in either (1 for the same icon).
double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? static_cast<double>(both) / either : 1;
}

int LitPixels(const std::vector<bool>& glyph) {
    return static_cast<int>(std::count(glyph.begin(), glyph.end(), true));
}

// A headset simulator with two headsets listed at the same portal (so that moving to the next one
// says it is already selected), a controller with one patient and one response, and the remote in
// a window of the screen's size.
class FullScreenWindowTest : public VirtualDisplayTest {
protected:
    FullScreenWindowTest(int width, int height) {
        screenWidth = width;
        screenHeight = height;
    }

    void Start() {
        headsets = std::make_unique<ChildProcess>(
            std::vector<std::string>{ORVANE_HEADSET_SIM, "--listen", "127.0.0.1:0", "--no-login"});
        const int portal = ReadListeningPort(*headsets, 20s);
        ASSERT_GT(portal, 0) << "the headset simulator did not start";
        const fs::path scenario = folder / "scenario.toml";
        std::ofstream(scenario)
            << "responses = [\"HelpMe\"]\n"
               "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n"
               "[[headsets]]\nname = \"Bay 1\"\naddress = \"127.0.0.1:"
            << portal << "\"\n[[headsets]]\nname = \"Bay 2\"\naddress = \"127.0.0.1:" << portal << "\"\n";
        const std::string handshake = std::to_string(std::random_device{}() | 1u);
        const int discoveryPort = FreeLoopbackPort(PortKind::Udp);
        controller = std::make_unique<ChildProcess>(ControllerSimulator(scenario, handshake, discoveryPort));
        ASSERT_GT(ReadListeningPort(*controller, 10s), 0);
        remote = std::make_unique<ChildProcess>(
            RemoteInWindow(handshake, discoveryPort, {}, {screenWidth, screenHeight}));
    }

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
    double Cover(const Picture& picture) const { return PictureCover(picture, screenWidth, screenHeight); }

    std::unique_ptr<ChildProcess> headsets;
    std::unique_ptr<ChildProcess> controller;
    std::unique_ptr<ChildProcess> remote;
};

class LandscapeFullScreenTest : public FullScreenWindowTest {
protected:
    LandscapeFullScreenTest() : FullScreenWindowTest(960, 540) {}
};

// Places on the 960 x 540 window (scale 0.28125: the canvas is 3413 x 1920 units).
constexpr Point kLandscapeFirstHeadset{137, 335};
constexpr Point kLandscapeSecondHeadset{137, 400};
constexpr Point kLandscapeFullScreen{696, 455};
// In full screen the overlay's bar runs along the window's bottom edge.
constexpr Point kLandscapePlayInFullScreen{439, 516};
constexpr Point kLandscapeNextInFullScreen{480, 516};
constexpr Point kLandscapeExitInFullScreen{562, 516};
constexpr int kLandscapeGlyph = 40;
// The microphone card's surface and the notices' pill.
constexpr std::array<int, 3> kCardSurface{48, 56, 64};
constexpr std::array<int, 3> kNoticePill{50, 50, 50};

// Without a microphone the card is open over part of the video: full screen leaves it off the
// upright picture, and a notice raised in full screen is not drawn over it either.
TEST_F(LandscapeFullScreenTest, ThePictureCoversTheWindowUprightWithNothingOverIt) {
    ::setenv("SDL_AUDIODRIVER", "dummy-none", 1); // no capture device: the card shows
    Start();
    auto normal = WaitFor("listed", [](const Picture& p) {
        const auto [r, g, b] = p.At(kLandscapeSecondHeadset.x, kLandscapeSecondHeadset.y);
        return r + g + b > 540;
    });
    ASSERT_GT(PixelsNear(*normal, kCardSurface, 348, 292, 612, 461), 5000) << "the card is not open";
    Click(kLandscapeFirstHeadset.x, kLandscapeFirstHeadset.y);
    std::this_thread::sleep_for(500ms);
    normal = std::make_unique<Picture>(Screenshot("picked"));
    const auto enterIcon = Glyph(*normal, kLandscapeFullScreen, kLandscapeGlyph);
    ASSERT_GT(LitPixels(enterIcon), 50) << "no full-screen icon";

    // Full screen before the stream plays: the housing's black over the whole window, no card.
    Click(kLandscapeFullScreen.x, kLandscapeFullScreen.y);
    auto black = WaitFor("full-screen", [](const Picture& p) { return p.At(20, 20) == std::array{0, 0, 0}; });
    ASSERT_EQ(black->At(20, 20), (std::array{0, 0, 0})) << "full screen does not cover the header";
    EXPECT_EQ(PixelsNear(*black, kCardSurface, 0, 0, 960, 540), 0) << "the card is drawn over the video";

    Click(kLandscapePlayInFullScreen.x, kLandscapePlayInFullScreen.y);
    auto playing = WaitFor("playing", [&](const Picture& p) { return Cover(p) > 0.8; });
    EXPECT_GT(Cover(*playing), 0.8) << "the picture does not cover the window upright";
    const auto exitIcon = Glyph(*playing, kLandscapeExitInFullScreen, kLandscapeGlyph);
    EXPECT_GT(LitPixels(exitIcon), 50) << "no icon to leave full screen";
    EXPECT_LT(Overlap(enterIcon, exitIcon), 0.45) << "entering and leaving show the same icon";

    // Next, to the headset at the same address: "Bay 2 is already selected", not drawn here.
    Click(kLandscapeNextInFullScreen.x, kLandscapeNextInFullScreen.y);
    for (int i = 0; i < 4; ++i) {
        Picture next(Screenshot("next"));
        ASSERT_TRUE(next.loaded());
        EXPECT_LT(PixelsNear(next, kNoticePill, 200, 200, 760, 330), 200)
            << "a notice is drawn over the video";
        EXPECT_LT(PixelsNear(next, kCardSurface, 0, 0, 960, 540), 200) << "the card is drawn over the video";
        std::this_thread::sleep_for(150ms);
    }

    // Back: the card shows again.
    Click(kLandscapeExitInFullScreen.x, kLandscapeExitInFullScreen.y);
    // The card comes back with the frame after full screen ends: wait for both.
    auto back = WaitFor("back", [](const Picture& p) {
        return p.At(20, 20) != std::array{0, 0, 0} && PixelsNear(p, kCardSurface, 348, 292, 612, 461) > 5000;
    });
    EXPECT_NE(back->At(20, 20), (std::array{0, 0, 0})) << "full screen did not end";
    EXPECT_GT(PixelsNear(*back, kCardSurface, 348, 292, 612, 461), 5000) << "the card did not come back";
}

class PortraitFullScreenTest : public FullScreenWindowTest {
protected:
    PortraitFullScreenTest() : FullScreenWindowTest(540, 960) {}
};

constexpr Point kPortraitFirstHeadset{81, 596};
constexpr Point kPortraitSecondHeadset{81, 710};
constexpr Point kPortraitPlay{272, 808};
constexpr Point kPortraitFullScreen{491, 808};
// Turned, the overlay's bar runs along the window's left edge.
constexpr Point kPortraitExitInFullScreen{42, 626};
constexpr int kPortraitGlyph = 72;

TEST_F(PortraitFullScreenTest, ThePictureIsTurnedAQuarterAndCoversTheWindow) {
    Start();
    WaitFor("listed", [](const Picture& p) {
        const auto [r, g, b] = p.At(kPortraitSecondHeadset.x, kPortraitSecondHeadset.y);
        return r + g + b > 540;
    });
    Click(kPortraitFirstHeadset.x, kPortraitFirstHeadset.y);
    std::this_thread::sleep_for(500ms);
    Click(kPortraitPlay.x, kPortraitPlay.y);
    auto normal = WaitFor("playing", [](const Picture& p) { return Saturated(p, 345, 680); });
    ASSERT_TRUE(Saturated(*normal, 345, 680)) << "the stream does not play";
    EXPECT_LT(Cover(*normal), 0.3);
    const auto enterIcon = Glyph(*normal, kPortraitFullScreen, kPortraitGlyph);
    ASSERT_GT(LitPixels(enterIcon), 100) << "no full-screen icon";

    Click(kPortraitFullScreen.x, kPortraitFullScreen.y);
    auto full = WaitFor("full-screen", [&](const Picture& p) { return Cover(p) > 0.8; });
    EXPECT_GT(Cover(*full), 0.8) << "the turned picture does not cover the window";
    Click(300, 200); // a tap on the picture keeps the controls shown
    std::this_thread::sleep_for(300ms);
    full = std::make_unique<Picture>(Screenshot("controls"));
    const auto exitIcon = Glyph(*full, kPortraitExitInFullScreen, kPortraitGlyph);
    EXPECT_GT(LitPixels(exitIcon), 100) << "no icon to leave full screen";
    EXPECT_LT(Overlap(enterIcon, exitIcon), 0.45) << "entering and leaving show the same icon";
}

} // namespace
} // namespace orvane
