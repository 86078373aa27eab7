// The debrief report as a browser draws it: orvane-talk writes the page of a fixture session, a
// headless Chromium takes its screenshot, and the timeline's bars are where the session puts them.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stb_image.h>
#include <unistd.h>

namespace {

std::filesystem::path FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

struct Bars {
    // Leftmost and rightmost column of the colour, and how many pixels have it.
    int left = 1 << 30, right = -1, count = 0;
};

Bars FindColour(const unsigned char* rgb, int width, int height, int r, int g, int b) {
    Bars bars;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = rgb + 3 * (y * width + x);
            if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) <= 6) {
                bars.left = std::min(bars.left, x);
                bars.right = std::max(bars.right, x);
                ++bars.count;
            }
        }
    return bars;
}

TEST(ReportPage, TheBrowserDrawsTheTimelineOfTheSession) {
    const auto chromium = FindOnPath("chromium");
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    const auto folder =
        std::filesystem::temp_directory_path() / ("orvane-report-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto page = folder / "report.html";
    const auto shot = folder / "report.png";
    const std::string report = std::string("'") + ORVANE_TALK + "' --report '" + ORVANE_SESSION_FIXTURES +
                               "/debrief.jsonl' -o '" + page.string() + "' > /dev/null";
    ASSERT_EQ(std::system(report.c_str()), 0);
    // No network, no profile of the user's; Chromium refuses to start as root without --no-sandbox.
    const std::string browser = "'" + chromium.string() +
                                "' --headless --disable-gpu --disable-quic --no-first-run "
                                "--disable-background-networking --disable-component-update --disable-sync "
                                "--hide-scrollbars --user-data-dir='" +
                                (folder / "profile").string() + "' " +
                                (::geteuid() == 0 ? "--no-sandbox " : "") +
                                "--window-size=1100,800 --screenshot='" + shot.string() + "' 'file://" +
                                page.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(browser.c_str()), 0);

    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgb(stbi_load(shot.c_str(), &width, &height, nullptr, 3),
                                                        stbi_image_free);
    ASSERT_TRUE(rgb) << "no screenshot at " << shot;
    const Bars talk = FindColour(rgb.get(), width, height, 0xc0, 0x39, 0x2b);
    const Bars watching = FindColour(rgb.get(), width, height, 0x2e, 0x86, 0xc1);
    const Bars linkDown = FindColour(rgb.get(), width, height, 0xf1, 0x94, 0x8a);
    // Two talks, a watched stretch of 30 s, 12 s of the link down (each also in the legend).
    EXPECT_GT(talk.count, 600);
    EXPECT_GT(watching.count, 2000);
    EXPECT_GT(linkDown.count, 800);
    // The stretch watched (40–70 s of 113 s) lies between the first talk and the link's loss.
    EXPECT_LT(talk.left, watching.left);
    EXPECT_GT(linkDown.right, watching.left);
    std::filesystem::remove_all(folder);
}

} // namespace
