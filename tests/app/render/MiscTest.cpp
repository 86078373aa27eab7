/*
 * Checks three small parts of the rendering code on their own: how long the frame gate waits
 * before the next frame, which window events force a full redraw, and which code points icon names
 * stand for. The gate test feeds times in by hand, so nothing waits on a real clock. The icon test
 * also compares the whole table with the icon font's own map where that is installed.
 */
#include "app/render/FrameGate.h"
#include "app/render/IconCodepoints.h"
#include "app/render/Window.h"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace orvane {
namespace {

using std::chrono::milliseconds;

// The gate is told of each drawn picture by time and fingerprint, and answers with a wait: zero to
// draw at once, nullopt to sleep until an event. All steps share one gate, so their order matters;
// the picture drawn at 0 ms has settled by 500 ms.
TEST(FrameGate, DrawsWhileBusyOrSettlingAndSleepsOtherwise) {
    constexpr Duration kPaced = FrameGate::kFrameInterval;
    FrameGate gate;
    EXPECT_EQ(gate.NextFrameIn(Duration{0}, std::nullopt, false), Duration{0}); // the first frame
    gate.Drawn(milliseconds(0), 1);

    struct Case {
        const char* what;
        Duration now;
        std::optional<Duration> deadlineIn;
        bool busy;
        std::optional<Duration> expected;
    } cases[] = {
        {"settling after a change: paced", milliseconds(1), std::nullopt, false, kPaced - milliseconds(1)},
        {"settled and nothing due: wait for an event", milliseconds(500), std::nullopt, false, std::nullopt},
        {"settled, a timer in 2 s", milliseconds(500), milliseconds(2000), false, milliseconds(2000)},
        {"a timer due now", milliseconds(500), Duration{0}, false, Duration{0}},
        {"busy", milliseconds(500), std::nullopt, true, Duration{0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gate.NextFrameIn(c.now, c.deadlineIn, c.busy), c.expected) << c.what;

    // The same picture again does not restart the settling time; a new one or an event does.
    gate.Drawn(milliseconds(400), 1);
    EXPECT_EQ(gate.NextFrameIn(milliseconds(500), std::nullopt, false), std::nullopt);
    gate.Drawn(milliseconds(500), 2);
    // Picture 2 was drawn at 500 ms and differs from picture 1, so settling begins again: 10 ms of
    // the frame interval have passed and the rest is left.
    EXPECT_EQ(gate.NextFrameIn(milliseconds(510), std::nullopt, false), kPaced - milliseconds(10));
    gate.Woken(milliseconds(1000));
    EXPECT_EQ(gate.NextFrameIn(milliseconds(1000), std::nullopt, false), Duration{0});
    // The settling time ends exactly at its limit, so the gate already sleeps at this instant.
    EXPECT_EQ(gate.NextFrameIn(milliseconds(1000) + FrameGate::kSettle, std::nullopt, false), std::nullopt);
}

TEST(Window, DrawsInFullOnlyAfterEventsThatMayLoseThePicture) {
    const struct {
        uint8_t event;
        bool redrawn;
    } cases[] = {
        {SDL_WINDOWEVENT_SHOWN, true},           {SDL_WINDOWEVENT_EXPOSED, true},
        {SDL_WINDOWEVENT_RESIZED, true},         {SDL_WINDOWEVENT_SIZE_CHANGED, true},
        {SDL_WINDOWEVENT_RESTORED, true},        {SDL_WINDOWEVENT_MAXIMIZED, true},
        {SDL_WINDOWEVENT_ICCPROF_CHANGED, true}, // and any other: nothing says the picture stays
        {SDL_WINDOWEVENT_ENTER, false},          {SDL_WINDOWEVENT_LEAVE, false},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false},   {SDL_WINDOWEVENT_FOCUS_LOST, false},
        {SDL_WINDOWEVENT_MOVED, false},          {SDL_WINDOWEVENT_HIDDEN, false},
        {SDL_WINDOWEVENT_MINIMIZED, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Window::LosesThePicture(c.event), c.redrawn) << int{c.event};
}

TEST(IconCodepoints, KnowsTheRemotesIconsAsTheFontMapsThem) {
    EXPECT_EQ(IconCodepoints::Find("play_arrow"), U'\ue037');
    EXPECT_EQ(IconCodepoints::Find("mic"), U'\ue029');
    EXPECT_EQ(IconCodepoints::Find("no_such_icon"), std::nullopt);
    EXPECT_EQ(IconCodepoints::Find(""), std::nullopt);

    // Every entry agrees with the codepoint map that ships with the icon font.
    const std::filesystem::path map = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";
    // The skip comes after the fixed lookups above, which therefore run on every machine.
    if (!std::filesystem::exists(map))
        GTEST_SKIP()
            << "the icon font's codepoint map is not installed (fonts-material-design-icons-iconfont)";
    std::ifstream in(map);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& entry : IconCodepoints::All()) {
        // Matches a map line such as "mic": e029, and captures the hexadecimal digits; read in
        // base 16 they give 57385.
        const std::regex line("\"" + std::string(entry.name) + "\": ([0-9a-f]+),");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, line)) << entry.name;
        EXPECT_EQ(std::stoul(match[1].str(), nullptr, 16), entry.codePoint) << entry.name;
    }
}

} // namespace
} // namespace orvane
