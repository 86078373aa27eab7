#pragma once

// What the window tests share: a private virtual X display (Xvfb) for the program under test,
// screenshots of it, clicks, the pixels of a screenshot, and the controller simulator's event log.
// Pictures are checked by regions and colours, not as a whole, so that font changes do not break
// the tests.
#include "support/ChildProcess.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

bool Have(const char* program);

// A screenshot of the virtual display.
class Picture {
public:
    explicit Picture(const std::filesystem::path& path);
    bool loaded() const { return _pixels != nullptr; }

    // The pixel's red, green and blue.
    std::array<int, 3> At(int x, int y) const;
    // Whether the pixel is the board buttons' accent blue.
    bool Accent(int x, int y) const;
    // The centres of the accent-blue areas of at least `minimumArea` pixels in the box.
    std::vector<std::pair<int, int>> AccentAreas(int left, int top, int right, int bottom,
                                                 int minimumArea) const;

private:
    struct Free {
        void operator()(unsigned char* pixels) const;
    };
    std::unique_ptr<unsigned char, Free> _pixels;
    int _width = 0;
    int _height = 0;
};

// How many pixels of the box are light writing (labels in the text or muted colour) against the
// dark surfaces.
int TextPixels(const Picture& picture, int left, int top, int right, int bottom);

// orvane-talk in its window (kWidth x kHeight), searching the loopback broadcast on `discoveryPort`
// every 0.5 s with `handshake`, logging warnings and errors; `extra` arguments follow.
std::vector<std::string> RemoteInWindow(const std::string& handshake, int discoveryPort,
                                        const std::vector<std::string>& extra = {},
                                        std::pair<int, int> windowSize = {kWidth, kHeight});
// orvane-controller-sim on 127.0.0.1 with `scenario`, answering discovery on `discoveryPort` with
// `handshake`, its link on a free port, its events in `events` (empty: not logged).
std::vector<std::string> ControllerSimulator(const std::filesystem::path& scenario,
                                             const std::string& handshake, int discoveryPort,
                                             const std::filesystem::path& events = {});

// The events of `call` in the controller simulator's event log (JSON lines).
std::vector<nlohmann::json> Commands(const std::filesystem::path& events, const std::string& call);

// A test with its own Xvfb display of kWidth x kHeight, or of the size a derived fixture sets in
// its constructor (DISPLAY set for the programs it starts, SDL's dummy sound driver) and a scratch
// folder; skipped where Xvfb, xdotool or ffmpeg is missing.
class VirtualDisplayTest : public ::testing::Test {
protected:
    int screenWidth = kWidth;
    int screenHeight = kHeight;
    std::filesystem::path folder;
    std::string display;
    std::unique_ptr<ChildProcess> xserver;

    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Screenshot(const std::string& name);
    void Click(int x, int y);
};

} // namespace orvane::test
