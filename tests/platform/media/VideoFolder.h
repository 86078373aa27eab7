#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvane::test {

// A folder of the test's own for the videos it makes, removed at its end.
class VideoFolder {
public:
    VideoFolder()
        : _path(std::filesystem::temp_directory_path() /
                ("orvane-media-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::create_directories(_path);
    }
    ~VideoFolder() { std::filesystem::remove_all(_path); }
    VideoFolder(const VideoFolder&) = delete;
    VideoFolder& operator=(const VideoFolder&) = delete;

    std::string operator/(const char* name) const { return (_path / name).string(); }

    // Runs the ffmpeg CLI on `arguments`; true when it made its output.
    static bool Ffmpeg(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {ORVANE_FFMPEG, "-hide_banner", "-loglevel", "error", "-y"});
        ChildProcess ffmpeg(arguments);
        return ffmpeg.Started() && ffmpeg.Wait(std::chrono::seconds(60)) == 0;
    }

private:
    std::filesystem::path _path;
};

} // namespace orvane::test
