// The operator's states around the link and the voice, as the window shows them on a virtual X
// display (Xvfb): the search for the controller with its time and, after 10 s, its hint; the
// microphone notice as a card with a close control; the talk control's states.
#include "app/window/WindowTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace test;
using namespace std::chrono_literals;

// Light text (labels in the text or muted colour) against the dark surfaces.
int TextPixels(const Picture& picture, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const auto [r, g, b] = picture.At(x, y);
            count += r + g + b > 330 ? 1 : 0;
        }
    return count;
}

class OperatorStateWindowTest : public VirtualDisplayTest {
protected:
    std::vector<std::string> Remote(int discoveryPort, const std::string& handshake) {
        return {ORVANE_TALK,
                "--window-size",
                "540x960",
                "--set",
                "discovery.handshake=" + handshake,
                "--set",
                "discovery.port=" + std::to_string(discoveryPort),
                "--set",
                "discovery.broadcastAddress=127.255.255.255",
                "--set",
                "discovery.interval=0.5",
                "--set",
                "logLevel=warning"};
    }
};

// No controller answers: the status panel counts the search, and after 10 s says what it searches
// (the handshake, the port, the broadcast address) under the searching text.
TEST_F(OperatorStateWindowTest, TheSearchShowsItsTimeAndAfterTenSecondsWhatItLooksFor) {
    const int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    ChildProcess remote(Remote(discoveryPort, "5550123"));
    // The panel's rows at 540 x 960: the time searched at y 470..505, the hint at 515..645.
    std::this_thread::sleep_for(4s);
    Picture early(Screenshot("searching-early"));
    ASSERT_TRUE(early.loaded());
    EXPECT_GT(TextPixels(early, 60, 455, 480, 505), 80) << "no time since the search began";
    EXPECT_EQ(TextPixels(early, 60, 515, 480, 645), 0) << "the hint shows before 10 s";

    std::this_thread::sleep_for(8s);
    Picture late(Screenshot("searching-late"));
    ASSERT_TRUE(late.loaded());
    EXPECT_GT(TextPixels(late, 60, 515, 480, 645), 800) << "no hint after 10 s of searching";
}

} // namespace
} // namespace orvane
