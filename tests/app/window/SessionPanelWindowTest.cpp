// The Session panel as the operator sees it on a virtual X display: opened from the header, the
// newest event on top; "New session" starts again with a file of its own; a tap beside it closes it.
#include "app/window/WindowTestSupport.h"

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

// At 540 x 960: the header's session opener, the panel's rows (27 px each from y 210), its
// "New session" control, and a place beside the panel.
constexpr int kOpenerX = 345, kOpenerY = 45;
constexpr int kRowsLeft = 60, kRowsRight = 480, kFirstRowTop = 210, kRowHeight = 27;
constexpr int kNewSessionX = 170, kNewSessionY = 800;
constexpr int kBesideX = 520, kBesideY = 500;

int RowText(const Picture& picture, int row) {
    return TextPixels(picture, kRowsLeft, kFirstRowTop + row * kRowHeight, kRowsRight,
                      kFirstRowTop + (row + 1) * kRowHeight);
}

class SessionPanelWindowTest : public VirtualDisplayTest {
protected:
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        VirtualDisplayTest::TearDown();
    }
};

TEST_F(SessionPanelWindowTest, ListsTheNewestEventFirstStartsANewSessionAndClosesBesideIt) {
    const fs::path scenario = folder / "scenario.toml";
    std::ofstream(scenario)
        << "responses = [\"ICantBreathe\", \"HelpMe\"]\n"
           "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n";
    const std::string handshake = std::to_string(std::random_device{}() | 1u);
    const int discoveryPort = FreeLoopbackPort(PortKind::Udp);
    ChildProcess simulator(ControllerSimulator(scenario, handshake, discoveryPort, folder / "events.jsonl"));
    ASSERT_GT(ReadListeningPort(simulator, 10s), 0);
    const fs::path data = folder / "data";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ChildProcess remote(RemoteInWindow(handshake, discoveryPort));

    std::vector<std::pair<int, int>> buttons;
    for (int attempt = 0; attempt < 60 && buttons.size() != 2; ++attempt) {
        std::this_thread::sleep_for(250ms);
        Picture board(Screenshot("board"));
        if (board.loaded())
            buttons = board.AccentAreas(0, kHeight / 10, kWidth, kHeight / 2, 5000);
    }
    ASSERT_EQ(buttons.size(), 2u) << "the board did not fill";
    Click(buttons[0].first, buttons[0].second);
    for (int attempt = 0; attempt < 40 && Commands(folder / "events.jsonl", "CmdResponseTrigger").empty();
         ++attempt)
        std::this_thread::sleep_for(100ms);

    Click(kOpenerX, kOpenerY);
    std::this_thread::sleep_for(600ms);
    Picture open(Screenshot("25-session-panel"));
    ASSERT_TRUE(open.loaded());
    // Session started, connected, patients, responses, the pick of the only patient, the press.
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(RowText(open, row), 150) << "row " << row << " is empty";
    EXPECT_EQ(RowText(open, 8), 0) << "more rows than events";

    Click(kNewSessionX, kNewSessionY);
    std::this_thread::sleep_for(600ms);
    Picture renewed(Screenshot("25-session-new"));
    ASSERT_TRUE(renewed.loaded());
    EXPECT_GT(RowText(renewed, 0), 150) << "the new session's start is not listed";
    EXPECT_EQ(RowText(renewed, 1), 0) << "the old session's events are still listed";
    std::vector<fs::path> files(fs::directory_iterator(data / "orvane-talk" / "sessions"), {});
    EXPECT_EQ(files.size(), 2u);

    Click(kBesideX, kBesideY);
    std::this_thread::sleep_for(600ms);
    Picture closed(Screenshot("25-session-closed"));
    ASSERT_TRUE(closed.loaded());
    EXPECT_EQ(closed.AccentAreas(0, kHeight / 10, kWidth, kHeight / 2, 5000).size(), 2u)
        << "the board is not back in sight";
}

} // namespace
} // namespace orvane
