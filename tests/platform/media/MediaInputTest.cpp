#include "platform/media/MediaInput.h"

#include "platform/media/VideoFolder.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// A stream's bytes as a connection serves them: front to back, no seeking; optionally broken off
// with `error` once `breakAt` bytes are served.
class Connection {
public:
    explicit Connection(const Bytes& bytes, size_t breakAt = SIZE_MAX, int error = AVERROR_EOF)
        : _bytes(bytes), _breakAt(std::min(breakAt, bytes.size())), _error(error) {
        constexpr int kBufferBytes = 4096;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
        _io = avio_alloc_context(buffer, kBufferBytes, 0, this, &Connection::Read, nullptr, nullptr);
    }
    ~Connection() {
        av_freep(&_io->buffer);
        avio_context_free(&_io);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    AVIOContext& Io() { return *_io; }

private:
    static int Read(void* opaque, std::uint8_t* buffer, int size) {
        auto& self = *static_cast<Connection*>(opaque);
        if (self._served == self._breakAt)
            return self._breakAt == self._bytes.size() ? AVERROR_EOF : self._error;
        const size_t count = std::min(self._breakAt - self._served, static_cast<size_t>(size));
        std::copy_n(self._bytes.begin() + static_cast<std::ptrdiff_t>(self._served), count, buffer);
        self._served += count;
        return static_cast<int>(count);
    }

    const Bytes& _bytes;
    const size_t _breakAt;
    const int _error;
    size_t _served = 0;
    AVIOContext* _io = nullptr;
};

struct Read {
    int stream;
    std::int64_t dts;
    std::int64_t pts;
    int size;
    bool key;
    bool operator==(const Read&) const = default;
};

struct Demuxed {
    int opened = 0; // Open's result
    std::vector<Read> packets;
    int end = 0;             // ReadFrame's last result
    size_t longestIndex = 0; // the most index entries a stream's demuxer held at once
};

void Note(AVFormatContext& format, const AVPacket& packet, Demuxed& out) {
    out.packets.push_back(
        {packet.stream_index, packet.dts, packet.pts, packet.size, (packet.flags & AV_PKT_FLAG_KEY) != 0});
    for (unsigned i = 0; i < format.nb_streams; ++i)
        out.longestIndex = std::max(out.longestIndex,
                                    static_cast<size_t>(avformat_index_get_entries_count(format.streams[i])));
}

const AVInputFormat& Container(const char* name) {
    const AVInputFormat* container = av_find_input_format(name);
    if (!container)
        throw std::runtime_error(std::string("no demuxer ") + name);
    return *container;
}

struct Break {
    size_t at = SIZE_MAX; // bytes served before the connection breaks off
    int error = AVERROR_EOF;
};

// One demuxer over the whole stream: what the pieces must add up to.
Demuxed Whole(const Bytes& bytes, const char* container = "mov", Break cut = {}) {
    Demuxed out;
    Connection connection(bytes, cut.at, cut.error);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = &connection.Io();
    if ((out.opened = avformat_open_input(&format, "", &Container(container), nullptr)) < 0)
        return out;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    while ((out.end = av_read_frame(format, packet.get())) >= 0) {
        Note(*format, *packet, out);
        av_packet_unref(packet.get());
    }
    avformat_close_input(&format);
    return out;
}

Demuxed InPieces(const Bytes& bytes, size_t fragmentsPerPiece, const char* container = "mov",
                 Break cut = {}) {
    Demuxed out;
    Connection connection(bytes, cut.at, cut.error);
    MediaInput input(fragmentsPerPiece);
    if ((out.opened = input.Open(connection.Io(), {Container(container), "", nullptr, {nullptr, nullptr}},
                                 MediaInput::InPieces::Yes)) < 0)
        return out;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    while ((out.end = input.ReadFrame(*packet)) >= 0) {
        Note(input.Format(), *packet, out);
        av_packet_unref(packet.get());
    }
    return out;
}

Bytes Load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream with each fragment's decode time (tfdt) turned into a free box of the same size: a
// muxer that writes none, whose timestamps a demuxer counts on from the fragments before.
Bytes WithoutDecodeTimes(Bytes bytes) {
    const std::string tfdt = "tfdt";
    for (auto at = std::search(bytes.begin(), bytes.end(), tfdt.begin(), tfdt.end()); at != bytes.end();
         at = std::search(at + 4, bytes.end(), tfdt.begin(), tfdt.end()))
        std::copy_n("free", 4, at);
    return bytes;
}

// Where each top-level box of type `type` starts.
std::vector<size_t> BoxStarts(const Bytes& bytes, const char* type) {
    std::vector<size_t> starts;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const std::uint32_t size = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                                   std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (std::equal(type, type + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)))
            starts.push_back(at);
        if (size < 8)
            break;
        at += size;
    }
    return starts;
}

const fs::path kClip = fs::path(ORVANE_HEADSET_CLIP_FOLDER) / "live_med.mp4"; // 10 s, 300 one-frame fragments

// The headset clip remuxed by the ffmpeg CLI with `options` (e.g. into other fragments).
Bytes Remuxed(const test::VideoFolder& folder, std::vector<std::string> options) {
    options.insert(options.begin(), {"-i", kClip.string(), "-c", "copy"});
    options.insert(options.end(), {"-f", "mp4", folder / "remuxed.mp4"});
    EXPECT_TRUE(test::VideoFolder::Ffmpeg(options));
    return Load(folder / "remuxed.mp4");
}

TEST(MediaInputTest, AFragmentedStreamIsReadInPiecesThatAddUpToTheWhole) {
    test::VideoFolder folder;
    const Bytes oneFrame = Load(kClip);
    // A portal's shape: a keyframe interval's 30 pictures and 47 sounds in one fragment.
    const Bytes oneSecond =
        Remuxed(folder, {"-movflags", "+empty_moov+default_base_moof", "-frag_duration", "1000000"});
    ASSERT_GE(BoxStarts(oneSecond, "moof").size(), 9u);
    struct Case {
        const char* shape;
        Bytes bytes;
        size_t fragmentsPerPiece;
        size_t longestIndex; // the most a piece's demuxer may hold
    };
    for (const Case& shape :
         {Case{"one-frame fragments", oneFrame, 16, 2 * 16 + 2},
          Case{"one-frame fragments without decode times", WithoutDecodeTimes(oneFrame), 16, 2 * 16 + 2},
          Case{"one-second fragments", oneSecond, 2, 2 * 48},
          Case{"one-second fragments without decode times", WithoutDecodeTimes(oneSecond), 2, 2 * 48},
          Case{"a piece of each one-second fragment", oneSecond, 1, 48}}) {
        SCOPED_TRACE(shape.shape);
        const Demuxed whole = Whole(shape.bytes);
        const Demuxed pieces = InPieces(shape.bytes, shape.fragmentsPerPiece);
        ASSERT_GT(whole.packets.size(), 700u);
        EXPECT_EQ(pieces.opened, 0);
        EXPECT_EQ(pieces.end, AVERROR_EOF);
        EXPECT_TRUE(pieces.packets == whole.packets)
            << pieces.packets.size() << " packets against " << whole.packets.size();
        EXPECT_GE(whole.longestIndex, 300u);
        EXPECT_LE(pieces.longestIndex, shape.longestIndex);
    }
}

TEST(MediaInputTest, AnythingButAFragmentedMp4IsReadWhole) {
    test::VideoFolder folder;
    struct Case {
        const char* shape;
        Bytes bytes;
        const char* container;
    };
    for (const Case& shape :
         {Case{"FLV", Load(fs::path(ORVANE_TEST_ASSET_FOLDER) / "TestVideos" / "testvid1.flv"), "flv"},
          Case{"an MP4 of one moov, before its media", Remuxed(folder, {"-movflags", "+faststart"}),
               "mov"}}) {
        SCOPED_TRACE(shape.shape);
        const Demuxed whole = Whole(shape.bytes, shape.container);
        ASSERT_GT(whole.packets.size(), 50u);
        const Demuxed pieces = InPieces(shape.bytes, 16, shape.container);
        EXPECT_EQ(pieces.end, AVERROR_EOF);
        EXPECT_TRUE(pieces.packets == whole.packets);
    }
}

// A connection that breaks off at a piece's seam, or inside the fragment that a new piece's demuxer
// reads while it opens, ends the read as it would end one demuxer's; in the header, where FFmpeg
// makes do with half a header, Open says the error.
TEST(MediaInputTest, AConnectionThatBreaksOffEndsTheReadAsOneDemuxersWouldEnd) {
    const Bytes clip = Load(kClip);
    const std::vector<size_t> fragments = BoxStarts(clip, "moof");
    const std::vector<size_t> media = BoxStarts(clip, "mdat");
    ASSERT_GT(fragments.size(), 32u);
    ASSERT_EQ(media.size(), fragments.size());
    const int error = AVERROR(ETIMEDOUT);
    const Demuxed header = InPieces(clip, 16, "mov", {fragments[0] / 2, error});
    EXPECT_EQ(header.opened, error);

    struct Case {
        const char* where;
        size_t at;
    };
    for (const Case& place : {Case{"at the seam", fragments[16]}, Case{"in the moof", fragments[16] + 40},
                              Case{"in the mdat", media[16] + 100}}) {
        for (const int end : {error, AVERROR_EOF}) {
            SCOPED_TRACE(std::string(place.where) + (end == AVERROR_EOF ? ", the end" : ", an error"));
            const Demuxed whole = Whole(clip, "mov", {place.at, end});
            const Demuxed pieces = InPieces(clip, 16, "mov", {place.at, end});
            EXPECT_GE(whole.packets.size(), 30u);
            EXPECT_EQ(pieces.opened, 0);
            EXPECT_EQ(pieces.end, whole.end);
            EXPECT_TRUE(pieces.packets == whole.packets);
        }
    }
}

} // namespace
} // namespace orvane
