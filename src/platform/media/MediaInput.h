#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

struct AVDictionary;
struct AVFormatContext;
struct AVInputFormat;
struct AVPacket;

// The demuxer over a session's connection. With InPieces::Yes (a live stream) a fragmented MP4 is
// read in pieces: FFmpeg's MP4 demuxer keeps an index entry for every sample and every fragment it
// has read, for as long as it is open, so an endless stream would grow it without end (about
// 25 MB an hour for 30 fps video with sound). Each piece is the stream's header (the boxes before
// the first moof: ftyp, moov) followed by the next `fragmentsPerPiece` fragments (moof, mdat),
// read by a demuxer of its own over the same connection: when one piece is read, ReadFrame opens
// the next and goes on, so the decoders and the pacing never see the seam. Every piece's demuxer
// is the one container given to Open, with the same options and interrupt callback, and sees the
// same header, so the same streams; timestamps that would start again at a piece (fragments
// without a decode time) are moved on to run on from the piece before. Anything that is not a
// fragmented MP4 is read whole, as with InPieces::No.
//
// The connection is the caller's: opened before Open, closed after this input is gone. Worker
// thread only.
//
//   MediaInput input;
//   if (int error = input.Open(*connection, {*container, url, options, interrupt}, InPieces::Yes); error < 0)
//   ... while (input.ReadFrame(*packet) >= 0) Use(input.Format().streams[packet->stream_index], *packet);
namespace orvane {

class MediaInput {
public:
    enum class InPieces { No, Yes };
    // Of a headset's stream: 8.5 s of one-frame fragments, 4 min of one-second ones (1 MB of index).
    static constexpr size_t kFragmentsPerPiece = 256;

    // How every piece's demuxer is opened.
    struct Demuxer {
        const AVInputFormat& container; // found once, from the source's first bytes
        std::string url;                // the source, as the demuxer knows it
        const AVDictionary* options;    // the demuxer's; each piece gets a copy
        AVIOInterruptCB interrupt;
    };

    explicit MediaInput(size_t fragmentsPerPiece = kFragmentsPerPiece);
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    // Reads the source's header from `connection`. Returns 0 or FFmpeg's error code; a header cut
    // short by an error of the connection (FFmpeg may make do with half of it) returns that error.
    int Open(AVIOContext& connection, const Demuxer& demuxer, InPieces pieces);
    // The demuxer of the piece being read (only valid after a successful Open; replaced by ReadFrame
    // at the end of a piece, so hold no pointer into it across ReadFrame).
    AVFormatContext& Format() { return *_format; }
    const AVFormatContext& Format() const { return *_format; }
    // The next packet (av_read_frame), from the next piece at the end of one. Returns 0 or FFmpeg's
    // error code (AVERROR_EOF at the end of the source), as one demuxer of the whole would.
    int ReadFrame(AVPacket& packet);

private:
    struct StreamTime {
        std::int64_t last = INT64_MIN; // the last packet's decode time; INT64_MIN: none yet
        std::int64_t end = INT64_MIN;  // where the packets' times ran to
        std::int64_t offset = 0;       // added to this piece's timestamps
        bool seen = false;             // a packet of this piece was read
    };

    static int ReadPacket(void* opaque, std::uint8_t* buffer, int size);
    int ReadPiece(std::uint8_t* buffer, int size);
    int NextBox(std::uint8_t* buffer, int size);
    void KeepHeader(const std::uint8_t* bytes, int count);
    int Serve(std::uint8_t* buffer, int size);
    int OpenDemuxer(AVIOContext& input);
    int OpenPiece();
    void ClosePiece();
    int Checked(int result) const;
    void KeepTime(AVPacket& packet);

    const size_t _fragmentsPerPiece;
    AVIOContext* _connection = nullptr; // the caller's, under every piece
    const AVInputFormat* _container = nullptr;
    std::string _url;
    AVDictionary* _options = nullptr;
    AVIOInterruptCB _interrupt{nullptr, nullptr};
    AVFormatContext* _format = nullptr;
    AVIOContext* _piece = nullptr; // what the current piece's demuxer reads

    bool _cutting = false;    // still looking for fragments to cut at
    bool _headerDone = false; // the first moof came: _header is complete
    std::vector<std::uint8_t> _header;
    std::vector<std::uint8_t> _queued; // served before the connection: a piece's header, a box's start
    size_t _queuedAt = 0;
    std::uint64_t _boxLeft = 0; // bytes of the current top-level box still to pass on
    size_t _fragments = 0;      // moofs of the current piece
    bool _pieceEnded = false;   // the current piece is read; the next moof waits in _queued
    std::vector<StreamTime> _times;
};

} // namespace orvane
