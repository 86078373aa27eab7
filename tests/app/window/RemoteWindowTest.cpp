// orvane-talk in its window on a virtual X display (Xvfb), against orvane-controller-sim on
// loopback: after the connection the board's buttons are on screen, a click sent with xdotool on
// one reaches the simulator as CmdResponseTrigger, and a tap on the header opens the patient
// panel. Pictures are checked by regions and colours, not as a whole, so that font changes do not
// break the test.
#include "tools/headset-sim/ChildProcess.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <stb_image.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using namespace std::chrono_literals;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A screenshot of the virtual display.
class Picture {
public:
    explicit Picture(const fs::path& path) {
        _pixels.reset(stbi_load(path.c_str(), &_width, &_height, nullptr, 3));
    }
    bool loaded() const { return _pixels != nullptr; }

    // Whether the pixel is the board buttons' accent blue.
    bool Accent(int x, int y) const {
        const unsigned char* p =
            _pixels.get() + (static_cast<size_t>(y) * static_cast<size_t>(_width) + x) * 3;
        return std::abs(p[0] - 41) < 20 && std::abs(p[1] - 140) < 20 && std::abs(p[2] - 245) < 20;
    }
    // The centres of the accent-blue areas of at least `minimumArea` pixels in the box.
    std::vector<std::pair<int, int>> AccentAreas(int left, int top, int right, int bottom,
                                                 int minimumArea) const {
        std::vector<char> seen(static_cast<size_t>(_width * _height), 0);
        std::vector<std::pair<int, int>> centres;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (seen[y * _width + x] || !Accent(x, y))
                    continue;
                long sumX = 0, sumY = 0, area = 0;
                std::vector<std::pair<int, int>> stack{{x, y}};
                seen[y * _width + x] = 1;
                while (!stack.empty()) {
                    auto [px, py] = stack.back();
                    stack.pop_back();
                    sumX += px;
                    sumY += py;
                    ++area;
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < left || nx >= right || ny < top || ny >= bottom || seen[ny * _width + nx] ||
                            !Accent(nx, ny))
                            continue;
                        seen[ny * _width + nx] = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
                if (area >= minimumArea)
                    centres.emplace_back(static_cast<int>(sumX / area), static_cast<int>(sumY / area));
            }
        }
        return centres;
    }

private:
    struct Free {
        void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
    };
    std::unique_ptr<unsigned char, Free> _pixels;
    int _width = 0;
    int _height = 0;
};

std::vector<nlohmann::json> Commands(const fs::path& events, const std::string& call) {
    std::vector<nlohmann::json> found;
    std::ifstream file(events);
    for (std::string line; std::getline(file, line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_discarded() && event.value("call", "") == call)
            found.push_back(event);
    }
    return found;
}

class RemoteWindowTest : public ::testing::Test {
protected:
    fs::path folder;
    std::string display;
    std::unique_ptr<ChildProcess> xserver;

    void SetUp() override {
        if (!Have("xvfb-run") || !Have("Xvfb"))
            GTEST_SKIP()
                << "xvfb-run is not installed (Debian package xvfb): no virtual display for the window test";
        if (!Have("xdotool") || !Have("ffmpeg"))
            GTEST_SKIP() << "xdotool or ffmpeg is not installed: cannot click or take screenshots";
        folder = fs::temp_directory_path() / ("orvane-window-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The server picks a free display number and writes it to its standard output.
        xserver = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"});
        const auto number = xserver->ReadLine(20s);
        ASSERT_TRUE(number && !number->empty()) << "Xvfb did not start";
        display = ":" + *number;
        ::setenv("DISPLAY", display.c_str(), 1);
        // SDL's dummy sound driver: the remote finds a microphone, so no permission rationale
        // covers the board.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (!folder.empty())
            fs::remove_all(folder);
    }

    fs::path Screenshot(const std::string& name) {
        const fs::path file = folder / (name + ".png");
        const std::string command = "ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size " +
                                    std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -i " +
                                    display + " -frames:v 1 '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }
    void Click(int x, int y) {
        const std::string command =
            "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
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
    ChildProcess simulator({ORVANE_CONTROLLER_SIM, scenario.string(), "--events", events.string(), "--listen",
                            "127.0.0.1", "--set", "discovery.handshake=" + handshake, "--set",
                            "discovery.port=" + std::to_string(discoveryPort), "--set",
                            "transport.port=" + std::to_string(test::FreeLoopbackPort(test::PortKind::Udp))});
    ASSERT_GT(test::ReadListeningPort(simulator, 10s), 0);
    ChildProcess remote({ORVANE_TALK, "--window-size", "540x960", "--set", "discovery.handshake=" + handshake,
                         "--set", "discovery.port=" + std::to_string(discoveryPort), "--set",
                         "discovery.broadcastAddress=127.255.255.255", "--set", "discovery.interval=0.5",
                         "--set", "logLevel=warning"});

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
TEST_F(RemoteWindowTest, UntouchedBeforeAnyControllerItKeepsSearchingFindsTheLaterControllerAndRunsItsActions) {
    const int64_t handshake = std::random_device{}() | 1u;
    const int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    const fs::path dump = folder / "scene.json";
    const fs::path actions = folder / "actions.txt";
    std::ofstream(actions) << "3 dump " << dump.string() << "\n20 quit\n";
    auto counter = std::make_unique<RequestCounter>(discoveryPort, handshake);
    ASSERT_TRUE(counter->bound());
    ChildProcess remote({ORVANE_TALK, "--window-size", "540x960", "--set",
                         "discovery.handshake=" + std::to_string(handshake), "--set",
                         "discovery.port=" + std::to_string(discoveryPort), "--set",
                         "discovery.broadcastAddress=127.255.255.255", "--set", "discovery.interval=0.5",
                         "--set", "logLevel=warning", "--actions", actions.string()});

    // About twelve requests in 6 s; one request and then silence is the fault.
    EXPECT_GE(counter->CountAfterFirst(15s, 6s), 9) << "the untouched window stopped searching";
    EXPECT_TRUE(fs::exists(dump)) << "the dump due at 3 s did not run in the untouched window";

    const fs::path scenario = folder / "scenario.toml";
    std::ofstream(scenario) << "responses = [\"HelpMe\"]\n"
                               "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n";
    const fs::path events = folder / "events.jsonl";
    counter.reset(); // the controller takes the port
    ChildProcess simulator({ORVANE_CONTROLLER_SIM, scenario.string(), "--events", events.string(), "--listen",
                            "127.0.0.1", "--set", "discovery.handshake=" + std::to_string(handshake), "--set",
                            "discovery.port=" + std::to_string(discoveryPort), "--set",
                            "transport.port=" + std::to_string(test::FreeLoopbackPort(test::PortKind::Udp))});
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
