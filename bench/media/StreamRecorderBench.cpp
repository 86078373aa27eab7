// What keeping the watched stream costs: the packets of a 3 s test video (H.264 + AAC, 25 fps)
// copied into a fragmented MP4, as the player does while it plays. The time per iteration over the
// video's 3 s is the share of one core that recording takes.
#include "platform/media/StreamRecorder.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

void BM_StreamRecorderCopiesThreeSeconds(benchmark::State& state) {
    const std::filesystem::path video =
        std::filesystem::path(ORVANE_TEST_ASSET_FOLDER) / "TestVideos" / "testvid1.flv";
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, video.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
        state.SkipWithError("cannot open the test video");
        return;
    }
    std::vector<AVPacket*> packets;
    for (AVPacket* packet = av_packet_alloc(); av_read_frame(input, packet) >= 0; packet = av_packet_alloc())
        packets.push_back(packet);
    const auto file = std::filesystem::temp_directory_path() /
                      ("orvane-recorder-bench-" + std::to_string(::getpid()) + ".mp4");
    for (auto _ : state) {
        orvane::StreamRecorder recorder(file, *input);
        for (const AVPacket* packet : packets)
            recorder.Write(*packet, *input->streams[packet->stream_index]);
    }
    for (AVPacket* packet : packets)
        av_packet_free(&packet);
    avformat_close_input(&input);
    std::filesystem::remove(file);
}
BENCHMARK(BM_StreamRecorderCopiesThreeSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
