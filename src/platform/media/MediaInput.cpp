#include "platform/media/MediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>

namespace orvane {
namespace {

constexpr int kPieceBufferBytes = 32768;
// A live stream's header is a few kB; past this the input is no stream of fragments to cut.
constexpr size_t kMaxHeaderBytes = 1 << 20;

std::uint64_t BigEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

bool IsType(const std::uint8_t* box, const char* type) {
    return std::memcmp(box + 4, type, 4) == 0;
}

} // namespace

MediaInput::MediaInput(size_t fragmentsPerPiece) : _fragmentsPerPiece(fragmentsPerPiece) {}

MediaInput::~MediaInput() {
    ClosePiece();
    av_dict_free(&_options);
}

int MediaInput::Open(AVIOContext& connection, const Demuxer& demuxer, InPieces pieces) {
    _connection = &connection;
    _container = &demuxer.container;
    _url = demuxer.url;
    av_dict_copy(&_options, demuxer.options, 0);
    _interrupt = demuxer.interrupt;
    if (pieces == InPieces::No)
        return Checked(OpenDemuxer(connection));
    _cutting = true;
    _header.reserve(4096);
    return OpenPiece();
}

// A demuxer over `input` as every piece's is: the one container, the same options and interrupt.
int MediaInput::OpenDemuxer(AVIOContext& input) {
    _format = avformat_alloc_context();
    if (!_format)
        return AVERROR(ENOMEM);
    _format->pb = &input;
    _format->interrupt_callback = _interrupt;
    AVDictionary* options = nullptr;
    av_dict_copy(&options, _options, 0);
    const int result = avformat_open_input(&_format, _url.c_str(), _container, &options);
    av_dict_free(&options);
    return result;
}

int MediaInput::OpenPiece() {
    std::vector<int> discard;
    if (_format)
        for (unsigned i = 0; i < _format->nb_streams; ++i)
            discard.push_back(_format->streams[i]->discard);
    ClosePiece();

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kPieceBufferBytes));
    _piece = buffer ? avio_alloc_context(buffer, kPieceBufferBytes, 0, this, &MediaInput::ReadPacket, nullptr,
                                         nullptr)
                    : nullptr;
    if (!_piece) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    if (const int result = Checked(OpenDemuxer(*_piece)); result < 0)
        return result;
    for (size_t i = 0; i < discard.size() && i < _format->nb_streams; ++i)
        _format->streams[i]->discard = static_cast<AVDiscard>(discard[i]);
    for (StreamTime& time : _times)
        time.seen = false;
    _times.resize(_format->nb_streams);
    return 0;
}

void MediaInput::ClosePiece() {
    avformat_close_input(&_format); // leaves the piece's reader (custom I/O) to us
    if (_piece) {
        av_freep(&_piece->buffer);
        avio_context_free(&_piece);
    }
}

int MediaInput::ReadFrame(AVPacket& packet) {
    int result = av_read_frame(_format, &packet);
    if (result == AVERROR_EOF && _pieceEnded) {
        _pieceEnded = false;
        _queuedAt = 0;
        if ((result = OpenPiece()) < 0)
            return result;
        result = av_read_frame(_format, &packet);
    }
    if (result >= 0 && _piece)
        KeepTime(packet);
    return result;
}

// FFmpeg's result, or the connection's error when FFmpeg made do with what had come (a header
// that stalls halfway is "opened" with its first half).
int MediaInput::Checked(int result) const {
    return result < 0 ? result : std::min(_connection->error, 0);
}

// A piece whose timestamps start again (fragments without a decode time are counted from the
// piece's start) is moved on to where the piece before ended; with decode times it goes on by
// itself.
void MediaInput::KeepTime(AVPacket& packet) {
    if (packet.stream_index < 0 || static_cast<size_t>(packet.stream_index) >= _times.size() ||
        packet.dts == AV_NOPTS_VALUE)
        return;
    StreamTime& time = _times[static_cast<size_t>(packet.stream_index)];
    if (!time.seen) {
        time.seen = true;
        time.offset = time.last != INT64_MIN && packet.dts <= time.last ? time.end - packet.dts : 0;
    }
    packet.dts += time.offset;
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts += time.offset;
    // A piece's last packet may come without a duration (the demuxer takes it from the next one):
    // the step from the packet before stands in.
    const std::int64_t step = packet.duration > 0      ? packet.duration
                              : time.last != INT64_MIN ? packet.dts - time.last
                                                       : 0;
    time.last = packet.dts;
    time.end = std::max(time.end, packet.dts + step);
}

int MediaInput::ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
    return static_cast<MediaInput*>(opaque)->ReadPiece(buffer, size);
}

int MediaInput::ReadPiece(std::uint8_t* buffer, int size) {
    if (_pieceEnded)
        return AVERROR_EOF;
    if (_queuedAt < _queued.size())
        return Serve(buffer, size);
    if (_cutting && _boxLeft == 0)
        return NextBox(buffer, size);
    const int want =
        _cutting ? static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), _boxLeft))
                 : size;
    const int got = avio_read_partial(_connection, buffer, want);
    if (got > 0 && _cutting) {
        _boxLeft -= static_cast<std::uint64_t>(got);
        KeepHeader(buffer, got);
    }
    return got == 0 ? AVERROR_EOF : got;
}

// At the start of a top-level box: a moof past the piece's count ends the piece; any other box is
// passed on, and until the first moof kept as part of the header.
int MediaInput::NextBox(std::uint8_t* buffer, int size) {
    std::uint8_t box[16];
    int length = avio_read(_connection, box, 8);
    if (length == 8 && BigEndian(box, 4) == 1)
        length += std::max(0, avio_read(_connection, box + 8, 8));
    if (length < 0)
        return length;
    const std::uint64_t boxSize = length == 16 ? BigEndian(box + 8, 8) : BigEndian(box, 4);
    // Not a box (a short end, a box to the end of the input, a size too small) or not an MP4's first
    // box: from here on the bytes go on as they come.
    if (length < 8 || boxSize < static_cast<std::uint64_t>(length) ||
        (_header.empty() && !IsType(box, "ftyp") && !IsType(box, "moov"))) {
        _cutting = false;
    } else if (IsType(box, "moof")) {
        _headerDone = true;
        if (++_fragments > _fragmentsPerPiece) {
            // The piece ends before this moof; the next one starts with the header, then it.
            _fragments = 1;
            _queued = _header;
            _queued.insert(_queued.end(), box, box + length);
            _boxLeft = boxSize - static_cast<std::uint64_t>(length);
            _pieceEnded = true;
            return AVERROR_EOF;
        }
    } else {
        KeepHeader(box, length);
    }
    _boxLeft = _cutting ? boxSize - static_cast<std::uint64_t>(length) : 0;
    _queued.assign(box, box + std::max(0, length));
    _queuedAt = 0;
    return length == 0 ? AVERROR_EOF : Serve(buffer, size);
}

// Until the first moof every byte is the header; a header too long for a live stream's is no
// header of fragments (a whole MP4 file, say): then nothing is cut.
void MediaInput::KeepHeader(const std::uint8_t* bytes, int count) {
    if (_headerDone || !_cutting)
        return;
    if (_header.size() + static_cast<size_t>(count) > kMaxHeaderBytes) {
        _cutting = false;
        std::vector<std::uint8_t>().swap(_header);
        return;
    }
    _header.insert(_header.end(), bytes, bytes + count);
}

int MediaInput::Serve(std::uint8_t* buffer, int size) {
    const size_t count = std::min(_queued.size() - _queuedAt, static_cast<size_t>(size));
    std::copy_n(_queued.begin() + static_cast<std::ptrdiff_t>(_queuedAt), count, buffer);
    _queuedAt += count;
    return static_cast<int>(count);
}

} // namespace orvane
