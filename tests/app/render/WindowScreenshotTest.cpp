// Draws the preview scene in a real window under a virtual X display and checks regions of the
// picture: the background, the header, a board button with its label, the talk control and the
// toast. Regions, not the whole picture, so that small font changes do not break it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stb_image.h>
#include <string>
#include <unistd.h>

namespace orvane {
namespace {

struct Rgb {
    int r, g, b;
};

class Picture {
public:
    explicit Picture(const std::filesystem::path& path) {
        _pixels.reset(stbi_load(path.c_str(), &_width, &_height, nullptr, 3));
    }
    bool loaded() const { return _pixels != nullptr; }
    int width() const { return _width; }
    int height() const { return _height; }
    Rgb At(int x, int y) const {
        const unsigned char* p =
            _pixels.get() +
            (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    // Pixels in the box whose every channel is above `level`: text and icons drawn light.
    int BrightPixels(int left, int top, int right, int bottom, int level = 180) const {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (const Rgb c = At(x, y); c.r > level && c.g > level && c.b > level)
                    ++count;
        return count;
    }

private:
    struct Free {
        void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
    };
    std::unique_ptr<unsigned char, Free> _pixels;
    int _width = 0;
    int _height = 0;
};

void ExpectColour(const Picture& picture, int x, int y, Rgb expected, const char* what) {
    const Rgb c = picture.At(x, y);
    constexpr int kTolerance = 12;
    EXPECT_NEAR(c.r, expected.r, kTolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.g, expected.g, kTolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.b, expected.b, kTolerance) << what << " at " << x << "," << y;
}

bool HaveVirtualDisplay() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}
constexpr const char* kNoDisplay =
    "xvfb-run is not installed (Debian package xvfb): no virtual display for the window test";

// Runs the preview under a virtual display of `depth` bits a pixel with `arguments`. Returns
// whether it succeeded, and its standard output.
bool RunPreview(const std::string& arguments, std::string& output, int depth = 24) {
    // Leak checks stay off in the child under sanitizers: the display and GL driver libraries
    // (D-Bus, the dlopen'ed Mesa driver) leak a little on their own at exit.
    // Each test process starts its search for a free display number elsewhere, so that tests
    // running side by side do not race for the same one.
    const std::string display = std::to_string(100 + getpid() % 800);
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout 60 xvfb-run -a -n " + display +
                                " -s '-screen 0 1080x1920x" + std::to_string(depth) + "' '" +
                                ORVANE_RENDER_PREVIEW + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    return pclose(pipe) == 0;
}

struct RendererCase {
    const char* name;
    const char* choice;
    // What draws: the CPU wherever GL would be a software rasteriser, as on a virtual display.
    const char* drawnWith;
};

void PrintTo(const RendererCase& rendererCase, std::ostream* out) {
    *out << rendererCase.choice;
}

class WindowScreenshot : public ::testing::TestWithParam<RendererCase> {};

TEST_P(WindowScreenshot, PreviewSceneShowsItsParts) {
    if (!HaveVirtualDisplay())
        GTEST_SKIP() << kNoDisplay;
    const std::filesystem::path shot =
        std::filesystem::temp_directory_path() /
        ("orvane-render-preview-" + std::to_string(getpid()) + "-" + GetParam().name + ".png");
    std::string output;
    ASSERT_TRUE(RunPreview(std::string("--renderer ") + GetParam().choice +
                               " --width 540 --height 960 --frames 8 --measure --screenshot '" +
                               shot.string() + "'",
                           output));
    EXPECT_NE(output.find(GetParam().drawnWith), std::string::npos) << output;
    const Picture picture(shot);
    std::filesystem::remove(shot);
    ASSERT_TRUE(picture.loaded());
    ASSERT_EQ(picture.width(), 540);
    ASSERT_EQ(picture.height(), 960);

    // Half a pixel per canvas unit: see PreviewScene.h for where things are.
    ExpectColour(picture, 270, 680, {18, 18, 18}, "background");
    ExpectColour(picture, 400, 90, {33, 36, 41}, "header");
    EXPECT_GT(picture.BrightPixels(10, 30, 300, 75), 200) << "the header's title";
    ExpectColour(picture, 30, 130, {41, 92, 107}, "first button");
    EXPECT_GT(picture.BrightPixels(40, 140, 240, 175), 150) << "the first button's label";
    ExpectColour(picture, 225, 835, {79, 181, 171}, "talk control");
    EXPECT_EQ(picture.BrightPixels(255, 860, 285, 890, 120), 0)
        << "the dark microphone glyph on the talk control";
    EXPECT_GT(picture.BrightPixels(130, 765, 410, 805), 150) << "the toast's text";
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowScreenshot,
                         ::testing::Values(RendererCase{"Software", "software", "CPU,"},
                                           RendererCase{"OpenGl", "opengl", "OpenGL,"},
                                           RendererCase{"Auto", "auto", "CPU,"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct DisplayCase {
    const char* name;
    int depth;
    // How far a channel shown may be from the one drawn: nothing on a 24-bit display; on a 16-bit
    // one the CPU renderer draws into a canvas of its own and copies the rows drawn into the
    // window's 5-6-5 pixels.
    int tolerance;
};

void PrintTo(const DisplayCase& displayCase, std::ostream* out) {
    *out << displayCase.depth << "-bit display";
}

class WindowShown : public ::testing::TestWithParam<DisplayCase> {};

// The CPU renderer sends the display only the rows it drew again: after frames in which a button
// is pressed and released, what the X server shows must be the picture drawn.
TEST_P(WindowShown, TheDisplayShowsWhatTheCpuRendererDrewAfterFramesThatChangedLittle) {
    if (!HaveVirtualDisplay())
        GTEST_SKIP() << kNoDisplay;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = "orvane-render-preview-" + std::to_string(getpid()) + "-" + GetParam().name;
    const std::filesystem::path drawn = folder / (stem + "-drawn.png"),
                                shown = folder / (stem + "-shown.png");
    std::string output;
    const bool ran =
        RunPreview("--renderer software --width 540 --height 960 --tap --frames 12 --screenshot '" +
                       drawn.string() + "' --shown-screenshot '" + shown.string() + "'",
                   output, GetParam().depth);
    const Picture drawnPicture(drawn), shownPicture(shown);
    std::filesystem::remove(drawn);
    std::filesystem::remove(shown);
    ASSERT_TRUE(ran) << output;
    ASSERT_TRUE(drawnPicture.loaded() && shownPicture.loaded());
    ASSERT_EQ(shownPicture.width(), drawnPicture.width());
    ASSERT_EQ(shownPicture.height(), drawnPicture.height());
    const int most = GetParam().tolerance;
    int differing = 0;
    for (int y = 0; y < drawnPicture.height(); ++y)
        for (int x = 0; x < drawnPicture.width(); ++x) {
            const Rgb a = drawnPicture.At(x, y), b = shownPicture.At(x, y);
            differing +=
                std::abs(a.r - b.r) > most || std::abs(a.g - b.g) > most || std::abs(a.b - b.b) > most;
        }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowShown,
                         ::testing::Values(DisplayCase{"Depth24", 24, 0}, DisplayCase{"Depth16", 16, 8}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Without the posts' wake-ups the idle loop would sleep on: the timeout ends it and the test fails.
TEST(WindowIdle, PostsWakeAnIdleWindowThatOtherwiseDrawsNothing) {
    if (!HaveVirtualDisplay())
        GTEST_SKIP() << kNoDisplay;
    std::string output;
    ASSERT_TRUE(RunPreview("--idle-check", output)) << output;
    const std::string marker = "frames drawn between the posts: ";
    const size_t at = output.find(marker);
    ASSERT_NE(at, std::string::npos) << output;
    // The first post's own frame and its short settling time; nothing for the second of idling.
    EXPECT_LE(std::stoi(output.substr(at + marker.size())), 8);
}

} // namespace
} // namespace orvane
