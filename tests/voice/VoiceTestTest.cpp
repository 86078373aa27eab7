/*
 * Checks the microphone loop-back component in its two outcomes: samples come and the source plays
 * them in a loop, or none come within five seconds of scene time and it gives up with one error.
 * The first test waits in real time because the audio driver delivers in real time. The second
 * runs through five seconds of scene time almost at once, against a disk driver slowed down so far
 * that its first block cannot arrive.
 */
#include "voice/VoiceTest.h"

#include "VoiceTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class VoiceTestTest : public testing::VoiceFixture {
protected:
    void TearDown() override {
        // Recording is ended before the directory is removed, since the disk driver reads and
        // writes files there.
        Microphone::End("");
        ::unsetenv("SDL_DISKAUDIODELAY");
        testing::VoiceFixture::TearDown();
        // Empty unless a test made a directory, so the other test removes nothing.
        if (!_dir.empty())
            fs::remove_all(_dir);
    }
    // The source is added before VoiceTest, on the same object, and handed back so that a test can
    // watch it play.
    AudioSource& Build() {
        GameObject& object = world.scene.CreateGameObject("VoiceTest");
        auto& source = object.AddComponent<AudioSource>();
        object.AddComponent<VoiceTest>();
        return source;
    }

    testing::ManualWorld world;
    fs::path _dir;
};

TEST_F(VoiceTestTest, LogsTheCapturePositionThenPlaysTheMicrophone) {
    AudioSource& source = Build();
    log::Capture logs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    world.Frame();
    // Sleep and scene step are both 5 ms, keeping scene time close to real time; the deadline
    // keeps a silent microphone from hanging the test.
    while (!source.isPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.Frame(0.005);
    }
    ASSERT_TRUE(source.isPlaying());
    EXPECT_TRUE(source.loop);
    const std::string prefix = "start playing... position is ";
    std::vector<std::string> said;
    for (const std::string& line : logs.Lines(log::Level::Debug))
        if (line.starts_with(prefix))
            said.push_back(line);
    // Exactly one line, though many frames may pass: the position is logged when playback starts,
    // not while waiting.
    ASSERT_EQ(said.size(), 1u);
    // Playback waits for the first samples, so the logged position is past zero.
    EXPECT_GT(std::stoi(said[0].substr(prefix.size())), 0);
}

TEST_F(VoiceTestTest, GivesUpWithAnErrorWhenNoSamplesComeWithinFiveSeconds) {
    // A microphone that opens but whose first block takes longer than the test: the disk driver
    // waits SDL_DISKAUDIODELAY ms before each block.
    _dir = fs::temp_directory_path() / ("orvane-voicetest-" + std::to_string(::getpid()));
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    fs::create_directories(_dir);
    // The length is given because the data is zero bytes; streamed as a C string it would end at
    // the first one and leave the file empty.
    std::ofstream(_dir / "in.raw", std::ios::binary).write("\0\0\0\0", 4);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", (_dir / "in.raw").c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", (_dir / "out.raw").c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "1500", 1);

    AudioSource& source = Build();
    log::Capture logs;
    world.Frame();
    // The first frame is at time 0, so 249 steps of 0.02 s reach 4.98 s, one frame short of the
    // limit.
    world.Frames(249); // 4.98 s of scene time, in no time at all
    EXPECT_EQ(logs.Count(log::Level::Error), 0u);
    world.Frame(); // 5.0 s
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no samples from the microphone after 5 s"));
    EXPECT_FALSE(source.isPlaying());
    world.Frames(10);
    EXPECT_EQ(logs.Count(log::Level::Error), 1u) << "it gave up once and for all";
}

} // namespace
} // namespace orvane
