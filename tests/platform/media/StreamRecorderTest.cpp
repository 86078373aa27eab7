#include "platform/media/StreamRecorder.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The duration ffprobe reads from `file`; negative when it cannot read it.
double ProbedSeconds(const fs::path& file) {
    const std::string command = std::string(ORVANE_FFPROBE) +
                                " -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char line[64] = {};
    if (!pipe || !std::fgets(line, sizeof line, pipe.get()))
        return -1;
    return std::atof(line);
}

class StreamRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("orvane-recorder-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const fs::path video = fs::path(ORVANE_TEST_ASSET_FOLDER) / "TestVideos" / "testvid1.flv";
        ASSERT_EQ(avformat_open_input(&input, video.c_str(), nullptr, nullptr), 0) << video;
        ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    }
    void TearDown() override {
        avformat_close_input(&input);
        fs::remove_all(folder);
    }

    // Copies the input's packets until `untilSeconds` of it (all of it by default).
    void Copy(StreamRecorder& recorder, double untilSeconds = 1e9) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            const AVStream& stream = *input->streams[packet->stream_index];
            const bool past =
                packet->dts != AV_NOPTS_VALUE && packet->dts * av_q2d(stream.time_base) > untilSeconds;
            if (!past)
                recorder.Write(*packet, stream);
            av_packet_unref(packet);
            if (past)
                break;
        }
        av_packet_free(&packet);
    }

    fs::path folder;
    AVFormatContext* input = nullptr;
};

TEST_F(StreamRecorderTest, TheCopyHasTheStreamsDurationWithinOneFragment) {
    const fs::path file = folder / "Bay 1.mp4";
    {
        StreamRecorder recorder(file, *input);
        Copy(recorder);
        EXPECT_FALSE(recorder.failed());
        EXPECT_NEAR(recorder.Seconds(), 3.0, 0.1);
    }
    // The test video: 3 s, a keyframe (so a fragment) every second.
    EXPECT_NEAR(ProbedSeconds(file), 3.0, 1.0);
}

// What a crash leaves: the file as it stands while the recording goes on, without its end.
TEST_F(StreamRecorderTest, TheFileIsReadableWhileItIsStillBeingWritten) {
    const fs::path file = folder / "Bay 1.mp4";
    StreamRecorder recorder(file, *input);
    Copy(recorder, 2.5);
    const fs::path crashed = folder / "crashed.mp4";
    fs::copy_file(file, crashed);
    const double seconds = ProbedSeconds(crashed);
    EXPECT_GT(seconds, 0.9) << "no whole fragment was readable";
    EXPECT_LT(seconds, 2.6);
}

TEST_F(StreamRecorderTest, AFileThatCannotBeMadeIsAnErrorAtTheStart) {
    EXPECT_THROW(StreamRecorder(folder / "missing" / "Bay 1.mp4", *input), std::runtime_error);
}

} // namespace
} // namespace orvane
