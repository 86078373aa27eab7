// The headset grid as orvane-talk draws it on a virtual X display, against orvane-controller-sim
// and four simulated headsets on loopback plus one address where nothing answers: the grid opens
// from the video with a picture in each live tile and why in the silent one, closing it ends
// every stream it started (the remote's threads and sockets back to their count before), and a
// tap on a tile plays that headset in the main player, switching from the one that played there.
// GRID_SCREENSHOT=FILE keeps the grid's screenshot there.
#include "app/window/WindowTestSupport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <thread>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace test;
using namespace std::chrono_literals;

// The 540 x 960 window (canvas units halved): the grid control at the video's top right; the grid
// over the band of the list and the video, its close control in the title, tiles of 165 x 120 px
// three to a row from (16, 595), 171 px and 126 px apart, the picture over the health row's 26 px.
constexpr int kGridControlX = 488, kGridControlY = 580;
constexpr int kCloseX = 491, kCloseY = 568;
struct Box {
    int left, top, right, bottom;
};
Box Tile(int index) {
    const int left = 16 + (index % 3) * 171;
    const int top = 595 + (index / 3) * 126;
    return {left, top, left + 165, top + 120};
}
Box PictureOf(int index) {
    const Box tile = Tile(index);
    return {tile.left + 4, tile.top + 26, tile.right - 4, tile.bottom - 28};
}
// The main player's picture, under the name and above the control bar.
constexpr Box kMainPicture{170, 600, 520, 760};
// The headset list's first and third rows: Bay 1's and Bay 3's buttons.
constexpr Box kFirstButton{20, 550, 140, 575};
constexpr Box kThirdButton{20, 775, 140, 800};

bool Vivid(const std::array<int, 3>& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 120;
}
bool Light(const std::array<int, 3>& c) {
    return (c[0] + c[1] + c[2]) / 3 > 170;
}
bool Black(const std::array<int, 3>& c) {
    return c[0] + c[1] + c[2] < 20;
}

template <typename Predicate> int Count(const Picture& picture, const Box& box, Predicate is) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            count += is(picture.At(x, y)) ? 1 : 0;
    return count;
}
int Area(const Box& box) {
    return (box.right - box.left) * (box.bottom - box.top);
}

// The threads and sockets of a process.
struct Resources {
    int threads = 0;
    int sockets = 0;
    bool operator<=(const Resources& other) const {
        return threads <= other.threads && sockets <= other.sockets;
    }
};
Resources ResourcesOf(int pid) {
    Resources counted;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
        (void)task;
        ++counted.threads;
    }
    for (const auto& fd : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", error))
        counted.sockets += fs::read_symlink(fd.path(), error).string().starts_with("socket:") ? 1 : 0;
    return counted;
}

class HeadsetGridWindowTest : public VirtualDisplayTest {
protected:
    // Four headsets that stream, a fifth that does not answer; the remote connected, its headset
    // list filled.
    void StartRoom() {
        headsets = std::make_unique<ChildProcess>(
            std::vector<std::string>{ORVANE_HEADSET_SIM, "--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0",
                                     "--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0", "--no-login"});
        std::ostringstream list;
        for (int bay = 1; bay <= 5; ++bay) {
            const int port = bay <= 4 ? ReadListeningPort(*headsets, 30s) : FreeLoopbackPort();
            ASSERT_GT(port, 0);
            list << "[[headsets]]\nname = \"Bay " << bay << "\"\naddress = \"127.0.0.1:" << port << "\"\n";
        }
        const fs::path scenario = folder / "scenario.toml";
        std::ofstream(scenario) << "responses = [\"HelpMe\"]\n[[patients]]\nname = \"John Carter\"\n"
                                   "model = \"Adult_Male\"\nclothing = \"2\"\n"
                                << list.str();
        const std::string handshake = std::to_string(std::random_device{}() | 1u);
        const int discoveryPort = FreeLoopbackPort(PortKind::Udp);
        simulator = std::make_unique<ChildProcess>(ControllerSimulator(scenario, handshake, discoveryPort));
        ASSERT_GT(ReadListeningPort(*simulator, 10s), 0);
        remote = std::make_unique<ChildProcess>(RemoteInWindow(handshake, discoveryPort, {}));
    }

    // Screenshots until `shows` holds (about 30 s at most); the last one.
    template <typename Predicate> std::unique_ptr<Picture> WaitFor(const std::string& name, Predicate shows) {
        std::unique_ptr<Picture> shot;
        for (int attempt = 0; attempt < 150; ++attempt) {
            shot = std::make_unique<Picture>(Screenshot(name));
            if (shot->loaded() && shows(*shot))
                return shot;
            std::this_thread::sleep_for(200ms);
        }
        return nullptr;
    }

    static bool TilesLive(const Picture& p) {
        for (int tile = 0; tile < 4; ++tile)
            if (Count(p, PictureOf(tile), Vivid) < Area(PictureOf(tile)) / 3)
                return false;
        return true;
    }

    std::unique_ptr<ChildProcess> headsets;
    std::unique_ptr<ChildProcess> simulator;
    std::unique_ptr<ChildProcess> remote;
};

TEST_F(HeadsetGridWindowTest, ShowsEveryHeadsetLiveAndWhyNotAndEndsItsStreamsOnClose) {
    StartRoom();
    // Headsets listed and the health of all five known: the list's buttons are light.
    ASSERT_TRUE(WaitFor("list", [](const Picture& p) { return Count(p, kThirdButton, Light) > 1000; }));
    std::this_thread::sleep_for(1s);
    Resources before = ResourcesOf(remote->pid());
    // Settled: the same count twice in a row (a health poll may hold a socket for a moment).
    for (Resources again = before; true; before = again) {
        std::this_thread::sleep_for(500ms);
        again = ResourcesOf(remote->pid());
        if (again.threads == before.threads && again.sockets == before.sockets)
            break;
    }

    Click(kGridControlX, kGridControlY);
    const std::unique_ptr<Picture> grid =
        WaitFor("grid", [](const Picture& p) { return TilesLive(p) && Count(p, PictureOf(4), Light) > 150; });
    if (const char* keep = std::getenv("GRID_SCREENSHOT"))
        fs::copy_file(folder / "grid.png", keep, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(grid) << "the grid does not show four live tiles and the silent one's words";
    // The silent headset's tile: why, in light writing on the tile, not a black picture; nothing
    // shows in the sixth place.
    const Box silent = PictureOf(4);
    EXPECT_EQ(Count(*grid, silent, Black), 0) << "the silent headset's tile is black";
    EXPECT_EQ(Count(*grid, silent, Vivid), 0);
    EXPECT_EQ(Count(*grid, PictureOf(5), Light), 0);
    const Resources open = ResourcesOf(remote->pid());
    EXPECT_GE(open.threads, before.threads + 4) << "the tiles' streams run on no threads of their own";

    Click(kCloseX, kCloseY);
    Resources after;
    for (int attempt = 0; attempt < 100; ++attempt) {
        after = ResourcesOf(remote->pid());
        if (after <= before)
            break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_LE(after.threads, before.threads) << "a stream's thread outlives the grid";
    EXPECT_LE(after.sockets, before.sockets) << "a stream's connection outlives the grid";
    const std::unique_ptr<Picture> closed =
        WaitFor("closed", [](const Picture& p) { return Count(p, kThirdButton, Light) > 1000; });
    EXPECT_TRUE(closed) << "the headset list does not come back";
}

// The headsets fall silent while the grid shows them (the simulator's SIGUSR1: their streams
// stall, their portals take requests and never answer) and come back.
TEST_F(HeadsetGridWindowTest, ATileWhoseHeadsetFallsSilentSaysWhyAndPlaysAgainWhenItAnswers) {
    StartRoom();
    ASSERT_TRUE(WaitFor("list", [](const Picture& p) { return Count(p, kThirdButton, Light) > 1000; }));
    Click(kGridControlX, kGridControlY);
    ASSERT_TRUE(WaitFor("grid", TilesLive));

    headsets->Signal(SIGUSR1);
    const auto silent = [](const Picture& p) {
        return Count(p, PictureOf(0), Vivid) < Area(PictureOf(0)) / 20 && Count(p, PictureOf(0), Light) > 150;
    };
    const std::unique_ptr<Picture> broken = WaitFor("silent", silent);
    ASSERT_TRUE(broken) << "a stalled tile keeps its picture or says nothing";
    EXPECT_EQ(Count(*broken, PictureOf(0), Black), 0);

    headsets->Signal(SIGUSR1);
    EXPECT_TRUE(WaitFor("back", TilesLive)) << "the tiles do not play again once their headsets answer";
}

TEST_F(HeadsetGridWindowTest, ATapOnATilePlaysItsHeadsetInTheMainPlayer) {
    StartRoom();
    ASSERT_TRUE(WaitFor("list", [](const Picture& p) { return Count(p, kThirdButton, Light) > 1000; }));
    Click(kGridControlX, kGridControlY);
    ASSERT_TRUE(WaitFor("grid", TilesLive));

    const Box third = Tile(2);
    Click((third.left + third.right) / 2, (third.top + third.bottom) / 2);
    // The grid gone, Bay 3's button picked (dark), its stream large in the main player.
    const std::unique_ptr<Picture> watched = WaitFor("watched", [](const Picture& p) {
        return Count(p, kThirdButton, Light) < 200 && Count(p, kMainPicture, Vivid) > Area(kMainPicture) / 3;
    });
    ASSERT_TRUE(watched) << "the tapped headset does not play large";

    // Again, with Bay 3 playing: a tap on Bay 1 switches the main player over to it.
    Click(kGridControlX, kGridControlY);
    ASSERT_TRUE(WaitFor("grid-again", TilesLive));
    const Box first = Tile(0);
    Click((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    const std::unique_ptr<Picture> switched = WaitFor("switched", [](const Picture& p) {
        return Count(p, kFirstButton, Light) < 200 && Count(p, kThirdButton, Light) > 1000 &&
               Count(p, kMainPicture, Vivid) > Area(kMainPicture) / 3;
    });
    ASSERT_TRUE(switched) << "the main player does not switch to the headset tapped";
}

} // namespace
} // namespace orvane
