// Capture and playback through SDL's device-free drivers: "dummy" (silence, no files) and "disk"
// (capture reads SDL_DISKAUDIOFILEIN, output writes SDL_DISKAUDIOFILE, both raw, in real time).
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/CaptureDevice.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/PcmStreamSource.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Polls `done` every 5 ms; false once `seconds` pass, so a stuck device fails the test quickly.
template <typename F> bool WaitFor(F done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void WriteRaw(const fs::path& path, const std::vector<float>& samples) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

std::vector<float> ReadRaw(const fs::path& path) {
    std::vector<float> samples(fs::file_size(path) / sizeof(float));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
}

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("orvane-audio-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
    }
    void TearDown() override {
        Microphone::End("");
        AudioOutput::SetShared(nullptr);
        fs::remove_all(_dir);
    }
    void UseDriver(const char* driver) { ::setenv("SDL_AUDIODRIVER", driver, 1); }
    // The disk driver's capture input and output files.
    fs::path UseDisk(const std::vector<float>& input) {
        UseDriver("disk");
        WriteRaw(_dir / "in.raw", input);
        ::setenv("SDL_DISKAUDIOFILEIN", (_dir / "in.raw").c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILE", (_dir / "out.raw").c_str(), 1);
        return _dir / "out.raw";
    }

    fs::path _dir;
};

// Distinct, exactly representable values: sample i of the capture input.
float Marker(size_t i) {
    return static_cast<float>(i + 1) / 65536.0f;
}

std::vector<float> Markers(size_t count) {
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = Marker(i);
    return samples;
}

TEST_F(SdlAudio, DummyDriverOffersACaptureDeviceAndRefusesBadRecordings) {
    UseDriver("dummy");
    EXPECT_FALSE(CaptureDevice::DeviceNames().empty());
    EXPECT_TRUE(CaptureDevice::CanOpen());

    log::Capture logs;
    EXPECT_FALSE(Microphone::Start("", Looping::Yes, 0, 44100));
    EXPECT_FALSE(Microphone::Start("", Looping::Yes, 100, 1000));
    EXPECT_FALSE(Microphone::Start("no such microphone", Looping::Yes, 1, 44100));
    EXPECT_EQ(logs.Count(log::Level::Error), 3u);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no such microphone"));
    EXPECT_FALSE(Microphone::IsRecording("no such microphone"));
    EXPECT_EQ(Microphone::GetPosition("no such microphone"), 0);
}

TEST_F(SdlAudio, DiskDriverWithoutAnInputFileCannotCapture) {
    UseDriver("disk");
    ::setenv("SDL_DISKAUDIOFILEIN", (_dir / "missing.raw").c_str(), 1);
    EXPECT_FALSE(CaptureDevice::CanOpen());
}

TEST_F(SdlAudio, LoopingRecordingWrapsAndKeepsTheNewestSamples) {
    constexpr int kRate = 8000;
    constexpr size_t kInput = kRate * 5 / 4; // 1.25 s, then the driver gives silence
    UseDisk(Markers(kInput));

    auto clip = Microphone::Start("", Looping::Yes, 1, kRate);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), kRate);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), kRate);
    EXPECT_TRUE(Microphone::IsRecording(""));

    int highest = 0;
    bool wrapped = false;
    ASSERT_TRUE(WaitFor([&] {
        const int position = Microphone::GetPosition("");
        EXPECT_GE(position, 0);
        EXPECT_LT(position, kRate);
        wrapped = wrapped || position < highest;
        highest = std::max(highest, position);
        return wrapped && position > 0;
    })) << "the capture position never wrapped";
    Microphone::End("");
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_GT(highest, kRate / 2);

    // Every frame holds either its first-pass sample or, up to where the second pass had come,
    // the sample one clip length later (silence once the input ran out).
    std::vector<float> data(kRate);
    ASSERT_TRUE(clip->GetData(data, 0));
    const auto later = [&](size_t j) { return j + kRate < kInput ? Marker(j + kRate) : 0.0f; };
    size_t secondPass = 0;
    while (secondPass < data.size() && data[secondPass] == later(secondPass))
        ++secondPass;
    EXPECT_GT(secondPass, 0u);
    for (size_t j = secondPass; j < data.size(); ++j)
        ASSERT_EQ(data[j], Marker(j)) << "frame " << j;
}

TEST_F(SdlAudio, OneShotRecordingStopsWhenTheClipIsFull) {
    constexpr int kRate = 8000;
    UseDisk(Markers(kRate * 2));
    auto clip = Microphone::Start("", Looping::No, 1, kRate);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(WaitFor([] { return !Microphone::IsRecording(""); }));
    EXPECT_EQ(Microphone::GetPosition(""), 0);
    std::vector<float> data(kRate);
    ASSERT_TRUE(clip->GetData(data, 0));
    EXPECT_EQ(data, Markers(kRate));
}

TEST_F(SdlAudio, AudioSourcePlaysItsClipIntoTheOutput) {
    const fs::path outputFile = UseDisk({});
    AudioOutput::SetShared(std::make_shared<AudioOutput>());
    ASSERT_TRUE(AudioOutput::Shared()->IsOpen());

    constexpr size_t kFrames = kOutputFrequency / 5; // 0.2 s of a tone below the limiter's knee
    std::vector<float> tone(kFrames);
    for (size_t i = 0; i < kFrames; ++i)
        tone[i] = static_cast<float>(
            0.6 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / kOutputFrequency + 0.3));
    auto clip = AudioClip::Create("tone", kFrames, 1, kOutputFrequency);
    clip->SetData(tone, 0);

    testing::ManualWorld world;
    auto& source = world.scene.CreateGameObject("Speaker").AddComponent<AudioSource>();
    source.clip = clip;
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    ASSERT_TRUE(WaitFor([&] { return !source.isPlaying(); })) << "the clip never finished";
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the block holding the end reaches the file
    AudioOutput::SetShared(nullptr);
    world.scene.Destroy(source.gameObject()); // releases its hold on the output, which closes the file

    const std::vector<float> written = ReadRaw(outputFile);
    const auto first = std::find_if(written.begin(), written.end(), [](float s) { return s != 0.0f; });
    ASSERT_NE(first, written.end()) << "nothing was played";
    const auto start = static_cast<size_t>(first - written.begin());
    ASSERT_EQ(start % kOutputChannels, 0u);
    ASSERT_GE(written.size(), start + kFrames * kOutputChannels);
    for (size_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(written[start + 2 * i], tone[i]) << "frame " << i;
        ASSERT_EQ(written[start + 2 * i + 1], tone[i]) << "frame " << i;
    }
    for (size_t i = start + kFrames * kOutputChannels; i < written.size(); ++i)
        ASSERT_EQ(written[i], 0.0f) << "sample " << i << " after the clip";
}

TEST_F(SdlAudio, SourcesComeAndGoWhileTheOutputPlays) {
    UseDriver("dummy");
    auto output = std::make_shared<AudioOutput>();
    ASSERT_TRUE(output->IsOpen());
    auto media = std::make_shared<PcmStreamSource>(2, 0.05);
    output->mixer().Add(media);
    std::atomic<bool> done{false};
    std::thread decoder([&] {
        const std::vector<float> block(960, 0.1f);
        while (!done.load())
            media->Push(block);
    });
    for (int i = 0; i < 200; ++i) {
        auto voice = std::make_shared<PcmStreamSource>(1, 0.02);
        output->mixer().Add(voice);
        voice->Push(std::vector<float>(480, 0.2f));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        output->mixer().Remove(voice.get());
    }
    done = true;
    decoder.join();
    EXPECT_EQ(output->mixer().SourceCount(), 1u);
    EXPECT_LE(media->QueuedFrames(), static_cast<size_t>(0.05 * kOutputFrequency));
    EXPECT_GT(media->DroppedFrames(), 0u); // the decoder outran the output and its oldest audio went
}

} // namespace
} // namespace orvane
