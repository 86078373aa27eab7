/*
 * The tests drive real programs from outside: SetUp starts an X server and puts its number in
 * DISPLAY, so programs started afterwards open their windows there, and Click and Screenshot reach
 * the same display through shell commands. A screenshot travels as a PNG in the scratch folder,
 * which Picture decodes to RGB bytes for the text and colour checks. RemoteInWindow and
 * ControllerSimulator only build argument lists; the caller starts the processes and must give
 * both the same handshake and discovery port.
 */
#include "app/window/WindowTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <stb_image.h>
#include <unistd.h>

namespace orvane::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The right and bottom edges are excluded, so stacked rows share no pixel. The box must lie inside
// a loaded picture, as At checks neither.
int TextPixels(const Picture& picture, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const auto [r, g, b] = picture.At(x, y);
            // 330 is an average of 110 per channel. The accent blue (41 + 140 + 245 = 426) also
            // counts, so the box must not take in a button.
            count += r + g + b > 330 ? 1 : 0;
        }
    return count;
}

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

Picture::Picture(const fs::path& path) {
    // Asking for 3 channels makes every pixel three bytes whatever the PNG holds, which At relies
    // on. A failed load leaves a null pointer, and loaded() reports it.
    _pixels.reset(stbi_load(path.c_str(), &_width, &_height, nullptr, 3));
}

void Picture::Free::operator()(unsigned char* pixels) const {
    stbi_image_free(pixels);
}

std::array<int, 3> Picture::At(int x, int y) const {
    // Rows follow each other without padding: in a 540-wide picture, (2, 1) starts at byte (540 +
    // 2) * 3 = 1626.
    const unsigned char* p = _pixels.get() + (static_cast<size_t>(y) * static_cast<size_t>(_width) + x) * 3;
    return {p[0], p[1], p[2]};
}

bool Picture::Accent(int x, int y) const {
    const auto [r, g, b] = At(x, y);
    // The limits are strict: red 22 to 60, green 121 to 159, blue 226 and up.
    return std::abs(r - 41) < 20 && std::abs(g - 140) < 20 && std::abs(b - 245) < 20;
}

// A flood fill over 4-connected accent pixels. Areas come in the order the scan meets their first
// pixel, by rows and then from the left, so buttons with level tops are listed left to right.
std::vector<std::pair<int, int>> Picture::AccentAreas(int left, int top, int right, int bottom,
                                                      int minimumArea) const {
    std::vector<char> seen(static_cast<size_t>(_width * _height), 0);
    std::vector<std::pair<int, int>> centres;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (seen[y * _width + x] || !Accent(x, y))
                continue;
            long sumX = 0, sumY = 0, area = 0;
            std::vector<std::pair<int, int>> stack{{x, y}};
            // Marked when pushed, not when popped, so a pixel with several accent neighbours
            // enters the stack and the sums once.
            seen[y * _width + x] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                sumX += px;
                sumY += py;
                ++area;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx, ny = py + dy;
                    // The box test comes first because it keeps the index into `seen` valid; it
                    // also cuts an area off at the box's edge.
                    if (nx < left || nx >= right || ny < top || ny >= bottom || seen[ny * _width + nx] ||
                        !Accent(nx, ny))
                        continue;
                    seen[ny * _width + nx] = 1;
                    stack.emplace_back(nx, ny);
                }
            }
            // The centre is the mean of the accent pixels, rounded down; label pixels of another
            // colour add nothing to the area.
            if (area >= minimumArea)
                centres.emplace_back(static_cast<int>(sumX / area), static_cast<int>(sumY / area));
        }
    }
    return centres;
}

std::vector<std::string> RemoteInWindow(const std::string& handshake, int discoveryPort,
                                        const std::vector<std::string>& extra,
                                        std::pair<int, int> windowSize) {
    std::vector<std::string> arguments = {ORVANE_TALK,
                                          "--window-size",
                                          std::to_string(windowSize.first) + "x" +
                                              std::to_string(windowSize.second),
                                          "--set",
                                          "discovery.handshake=" + handshake,
                                          "--set",
                                          "discovery.port=" + std::to_string(discoveryPort),
                                          "--set",
                                          "discovery.broadcastAddress=127.255.255.255",
                                          "--set",
                                          "discovery.interfaces=none",
                                          "--set",
                                          "controller.remember=false",
                                          "--set",
                                          "discovery.interval=0.5",
                                          "--set",
                                          "logLevel=warning"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

std::vector<std::string> ControllerSimulator(const fs::path& scenario, const std::string& handshake,
                                             int discoveryPort, const fs::path& events) {
    std::vector<std::string> arguments = {ORVANE_CONTROLLER_SIM,
                                          scenario.string(),
                                          "--listen",
                                          "127.0.0.1",
                                          "--set",
                                          "discovery.handshake=" + handshake,
                                          "--set",
                                          "discovery.port=" + std::to_string(discoveryPort),
                                          "--set",
                                          "transport.port=" +
                                              std::to_string(FreeLoopbackPort(PortKind::Udp))};
    // Without a path the option is left out altogether.
    if (!events.empty())
        arguments.insert(arguments.end(), {"--events", events.string()});
    return arguments;
}

// Reads the whole log again on each call, so a test can poll it while the simulator runs; a file
// not there yet gives an empty list.
std::vector<nlohmann::json> Commands(const fs::path& events, const std::string& call) {
    std::vector<nlohmann::json> found;
    std::ifstream file(events);
    for (std::string line; std::getline(file, line);) {
        // Parsing without exceptions lets a last line that is still being written be passed over
        // until a later call.
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_discarded() && event.value("call", "") == call)
            found.push_back(event);
    }
    return found;
}

void VirtualDisplayTest::SetUp() {
    if (!Have("xvfb-run") || !Have("Xvfb"))
        GTEST_SKIP()
            << "xvfb-run is not installed (Debian package xvfb): no virtual display for the window test";
    if (!Have("xdotool") || !Have("ffmpeg"))
        GTEST_SKIP() << "xdotool or ffmpeg is not installed: cannot click or take screenshots";
    // The process id keeps test processes running at the same time apart. The skips above come
    // first, so a skipped test leaves `folder` empty and TearDown removes nothing.
    folder = fs::temp_directory_path() / ("orvane-window-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The server picks a free display number and writes it to its standard output.
    xserver = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                 std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24"});
    // Waiting for this line also waits for the server to be ready for clients.
    const auto number = xserver->ReadLine(20s);
    ASSERT_TRUE(number && !number->empty()) << "Xvfb did not start";
    display = ":" + *number;
    ::setenv("DISPLAY", display.c_str(), 1);
    // SDL's dummy sound driver: the remote finds a microphone, so no permission rationale covers
    // the board.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void VirtualDisplayTest::TearDown() {
    if (!folder.empty())
        fs::remove_all(folder);
}

// Captures the whole screen; -y overwrites, so a polling loop can reuse one name.
fs::path VirtualDisplayTest::Screenshot(const std::string& name) {
    const fs::path file = folder / (name + ".png");
    const std::string command = "ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size " +
                                std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + " -i " +
                                display + " -frames:v 1 '" + file.string() + "'";
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The path is
    // returned even after a failure, so callers check loaded().
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
}

// Takes screen coordinates, the same as a screenshot's pixels, so a centre from AccentAreas can be
// clicked as it is.
void VirtualDisplayTest::Click(int x, int y) {
    const std::string command =
        "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace orvane::test
