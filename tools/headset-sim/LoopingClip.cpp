/*
 * Turns the bytes of a fragmented MP4 into an index of its fragments, then hands those fragments
 * out loop after loop with numbers and times that keep rising. Load reads a file and passes the
 * bytes to Parse, which lets Parser walk the boxes: the movie header first for the tracks, then
 * each moof with the mdat behind it, and last the clip's length. Parser reports bad input by
 * throwing, and Parse turns that into the error text. Afterwards WriteFragment copies a fragment
 * out of the stored bytes and patches only the copy, at offsets the parser noted.
 */
#include "LoopingClip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvane {
namespace {

// Big-endian, as MP4 stores its numbers. The bound checked is the whole buffer's end, not that of
// the box the field belongs to.
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, size_t at) {
    if (at + 4 > bytes.size())
        throw std::runtime_error("truncated box");
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
}

std::uint64_t Read64(const std::vector<std::uint8_t>& bytes, size_t at) {
    return std::uint64_t(Read32(bytes, at)) << 32 | Read32(bytes, at + 4);
}

// Overwrites bytes that are already there, so the box sizes around them stay true. The shift runs
// 24, 16, 8, 0 to put the high byte first.
void Write32(std::vector<std::uint8_t>& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void Write64(std::vector<std::uint8_t>& bytes, size_t at, std::uint64_t value) {
    Write32(bytes, at, static_cast<std::uint32_t>(value >> 32));
    Write32(bytes, at + 4, static_cast<std::uint32_t>(value));
}

struct Box {
    std::string type;
    size_t begin = 0;   // of the box header
    size_t payload = 0; // of the contents
    size_t end = 0;
};

// The boxes in [begin, end), each checked to lie inside the range.
std::vector<Box> Children(const std::vector<std::uint8_t>& bytes, size_t begin, size_t end) {
    std::vector<Box> boxes;
    size_t at = begin;
    while (at < end) {
        if (end - at < 8)
            throw std::runtime_error("truncated box header");
        std::uint64_t size = Read32(bytes, at);
        Box box;
        box.type.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        box.begin = at;
        box.payload = at + 8;
        // Size 1 means that the real size follows the type as 64 bits, which makes the header 16
        // bytes long; size 0 means that the box runs to the end of its container.
        if (size == 1) {
            size = Read64(bytes, at + 8);
            box.payload = at + 16;
        } else if (size == 0) {
            size = end - at;
        }
        // The lower bound keeps the loop moving, since each box then advances `at` by 8 bytes or
        // more; the upper one keeps `end - at` from wrapping below zero.
        if (size < box.payload - at || size > end - at)
            throw std::runtime_error("box " + box.type + " overruns its container");
        box.end = at + size;
        boxes.push_back(box);
        at = box.end;
    }
    return boxes;
}

// The first box of that type, or nullptr. The pointer goes into `boxes`, so that vector must
// outlive it and stay unchanged.
const Box* Find(const std::vector<Box>& boxes, std::string_view type) {
    auto found = std::find_if(boxes.begin(), boxes.end(), [&](const Box& box) { return box.type == type; });
    return found == boxes.end() ? nullptr : &*found;
}

constexpr std::uint32_t kVideoHandler = 0x76696465; // "vide"
constexpr std::uint32_t kNonSyncSample = 0x10000;   // sample_is_non_sync_sample

} // namespace

// Fills one LoopingClip in a single Run. It reads the bytes the clip already owns through a
// reference, so they have to be in place before Run is called.
class LoopingClip::Parser {
public:
    explicit Parser(LoopingClip& clip) : _clip(clip), _bytes(clip._bytes) {}

    void Run() {
        std::vector<Box> top = Children(_bytes, 0, _bytes.size());
        const Box* moov = Find(top, "moov");
        if (!moov)
            throw std::runtime_error("no moov box");
        // The tracks must be known before a fragment is read, wherever moov lies in the file:
        // ReadTrackFragment takes its defaults from them and rejects an unknown track.
        ReadMovie(*moov);
        size_t headerEnd = 0;
        for (size_t i = 0; i < top.size(); ++i) {
            // The header is everything from the start of the file to the end of the later of ftyp
            // and moov, including what lies between them.
            if (top[i].type == "ftyp" || top[i].type == "moov")
                headerEnd = std::max(headerEnd, top[i].end);
            if (top[i].type == "moof") {
                if (i + 1 == top.size() || top[i + 1].type != "mdat")
                    throw std::runtime_error("moof without mdat");
                ReadFragment(top[i], top[i + 1].end);
            }
        }
        if (_clip._fragments.empty())
            throw std::runtime_error("no fragments (not a fragmented MP4)");
        _clip._header.assign(_bytes.begin(), _bytes.begin() + static_cast<std::ptrdiff_t>(headerEnd));
        Finish();
    }

private:
    void ReadMovie(const Box& moov) {
        std::vector<Box> boxes = Children(_bytes, moov.payload, moov.end);
        for (const Box& trak : boxes) {
            if (trak.type != "trak")
                continue;
            std::vector<Box> parts = Children(_bytes, trak.payload, trak.end);
            const Box* tkhd = Find(parts, "tkhd");
            const Box* mdia = Find(parts, "mdia");
            std::vector<Box> media = mdia ? Children(_bytes, mdia->payload, mdia->end) : std::vector<Box>();
            const Box* mdhd = Find(media, "mdhd");
            const Box* hdlr = Find(media, "hdlr");
            if (!tkhd || !mdhd)
                throw std::runtime_error("track without tkhd or mdhd");
            // Version 1 of these boxes has 64-bit creation and modification times, which pushes
            // the next field from byte 12 to byte 20.
            bool tkhdWide = _bytes.at(tkhd->payload) == 1;
            bool mdhdWide = _bytes.at(mdhd->payload) == 1;
            Track track;
            track.id = Read32(_bytes, tkhd->payload + (tkhdWide ? 20 : 12));
            track.timescale = Read32(_bytes, mdhd->payload + (mdhdWide ? 20 : 12));
            if (track.timescale == 0)
                throw std::runtime_error("track with time scale 0");
            track.video = hdlr && Read32(_bytes, hdlr->payload + 8) == kVideoHandler;
            _clip._tracks.push_back(track);
        }
        // Done after the trak loop because a trex names its track by id, and a pointer from
        // TrackById might not survive another push_back. A trex for an unknown track is ignored.
        if (const Box* mvex = Find(boxes, "mvex")) {
            for (const Box& trex : Children(_bytes, mvex->payload, mvex->end)) {
                if (trex.type != "trex")
                    continue;
                if (Track* track = TrackById(Read32(_bytes, trex.payload + 4))) {
                    track->defaultSampleDuration = Read32(_bytes, trex.payload + 12);
                    track->defaultSampleFlags = Read32(_bytes, trex.payload + 20);
                }
            }
        }
    }

    void ReadFragment(const Box& moof, size_t end) {
        Fragment fragment;
        fragment.begin = moof.begin;
        fragment.end = end;
        std::vector<Box> boxes = Children(_bytes, moof.payload, moof.end);
        const Box* mfhd = Find(boxes, "mfhd");
        if (!mfhd)
            throw std::runtime_error("moof without mfhd");
        // Relative to the moof, because WriteFragment patches a copy that begins there; the 4
        // skips the version and flags.
        fragment.sequenceOffset = mfhd->payload + 4 - moof.begin;
        for (const Box& traf : boxes)
            if (traf.type == "traf")
                ReadTrackFragment(traf, fragment);
        _clip._fragments.push_back(std::move(fragment));
    }

    void ReadTrackFragment(const Box& traf, Fragment& fragment) {
        std::vector<Box> boxes = Children(_bytes, traf.payload, traf.end);
        const Box* tfhd = Find(boxes, "tfhd");
        const Box* tfdt = Find(boxes, "tfdt");
        if (!tfhd || !tfdt)
            throw std::runtime_error("traf without tfhd or tfdt");
        std::uint32_t flags = Read32(_bytes, tfhd->payload) & 0xffffff;
        std::uint32_t trackId = Read32(_bytes, tfhd->payload + 4);
        Track* track = TrackById(trackId);
        if (!track)
            throw std::runtime_error("traf of an unknown track");
        // Values in the tfhd replace the trex defaults for this fragment only, hence local copies
        // instead of changes to the track.
        std::uint32_t defaultDuration = track->defaultSampleDuration;
        std::uint32_t defaultFlags = track->defaultSampleFlags;
        size_t at = tfhd->payload + 8;
        // The optional fields come in this fixed order and take up room only when their flag is
        // set. With flags 0x2A the duration is at payload + 12 and the sample flags are at payload
        // + 16.
        if (flags & 0x01)
            at += 8;
        if (flags & 0x02)
            at += 4;
        if (flags & 0x08) {
            defaultDuration = Read32(_bytes, at);
            at += 4;
        }
        if (flags & 0x10)
            at += 4;
        if (flags & 0x20)
            defaultFlags = Read32(_bytes, at);

        DecodeTime time;
        time.wide = _bytes.at(tfdt->payload) == 1;
        time.offset = tfdt->payload + 4 - fragment.begin;
        // An index stays right when the clip is copied, where a pointer would still lead into the
        // old one.
        time.track = static_cast<size_t>(track - _clip._tracks.data());
        time.value = time.wide ? Read64(_bytes, tfdt->payload + 4) : Read32(_bytes, tfdt->payload + 4);
        fragment.decodeTimes.push_back(time);

        bool first = true;
        for (const Box& trun : boxes) {
            if (trun.type != "trun")
                continue;
            // Only the first run of a video track decides. Other tracks leave the flag alone, so a
            // clip without video keeps the default, true.
            if (first && track->video)
                fragment.keyframe = !(FirstSampleFlags(trun, defaultFlags) & kNonSyncSample);
            first = false;
            track->duration += RunDuration(trun, defaultDuration);
        }
    }

    // Takes the flags from the run's own first-sample field, else from the first sample's record,
    // else from the defaults passed in.
    std::uint32_t FirstSampleFlags(const Box& trun, std::uint32_t defaultFlags) {
        std::uint32_t flags = Read32(_bytes, trun.payload) & 0xffffff;
        size_t at = trun.payload + 8 + (flags & 0x01 ? 4 : 0);
        if (flags & 0x04)
            return Read32(_bytes, at);
        if (!(flags & 0x400))
            return defaultFlags;
        // The first sample's record: duration and size come before its flags when present.
        return Read32(_bytes, at + (flags & 0x100 ? 4 : 0) + (flags & 0x200 ? 4 : 0));
    }

    std::uint64_t RunDuration(const Box& trun, std::uint32_t defaultDuration) {
        std::uint32_t flags = Read32(_bytes, trun.payload) & 0xffffff;
        std::uint32_t count = Read32(_bytes, trun.payload + 4);
        size_t at = trun.payload + 8 + (flags & 0x01 ? 4 : 0) + (flags & 0x04 ? 4 : 0);
        if (!(flags & 0x100))
            return std::uint64_t(count) * defaultDuration;
        // Each of the four flag bits in 0xf00 adds a 4-byte field to every sample's record. The
        // duration bit is known to be set here, so the size is at least 4 and the division below
        // is never by zero.
        size_t sampleSize = 4 * static_cast<size_t>(std::popcount(flags & 0xf00));
        // With flags 0x301 a record has 8 bytes, so 100 bytes left hold 12 records and a count of
        // 13 throws. The min keeps the subtraction from wrapping when the optional fields already
        // pass the box's end.
        if (count > (trun.end - std::min(at, trun.end)) / sampleSize)
            throw std::runtime_error("trun overruns its box");
        std::uint64_t total = 0;
        for (std::uint32_t i = 0; i < count; ++i, at += sampleSize)
            total += Read32(_bytes, at);
        return total;
    }

    void Finish() {
        for (const Track& track : _clip._tracks)
            _clip._durationSeconds =
                std::max(_clip._durationSeconds, double(track.duration) / double(track.timescale));
        if (_clip._durationSeconds <= 0)
            throw std::runtime_error("clip without duration");
        // All tracks move on by the same time, the longest track's, so they stay in step over many
        // loops: 10 s is 900000 ticks at a time scale of 90000 and 480000 at 48000.
        for (const Track& track : _clip._tracks)
            _clip._loopTicks.push_back(
                static_cast<std::uint64_t>(std::llround(_clip._durationSeconds * track.timescale)));
        // Due times count from the first fragment, so a clip cut from the middle of a recording
        // still starts at 0. A fragment that decodes earlier than the first is due at 0 too.
        double first = Seconds(_clip._fragments.front());
        for (Fragment& fragment : _clip._fragments)
            fragment.startSeconds = std::max(0.0, Seconds(fragment) - first);
    }

    // A fragment's earliest decode time.
    double Seconds(const Fragment& fragment) const {
        double earliest = INFINITY;
        for (const DecodeTime& time : fragment.decodeTimes)
            earliest = std::min(earliest, double(time.value) / _clip._tracks[time.track].timescale);
        // A fragment without any track data has no decode time and counts as 0.
        return std::isfinite(earliest) ? earliest : 0.0;
    }

    Track* TrackById(std::uint32_t id) {
        auto found = std::find_if(_clip._tracks.begin(), _clip._tracks.end(),
                                  [&](const Track& track) { return track.id == id; });
        return found == _clip._tracks.end() ? nullptr : &*found;
    }

    LoopingClip& _clip;
    const std::vector<std::uint8_t>& _bytes;
};

std::optional<LoopingClip> LoopingClip::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<LoopingClip> clip = Parse(std::move(bytes), error);
    if (!clip)
        error = file.string() + ": " + error;
    return clip;
}

std::optional<LoopingClip> LoopingClip::Parse(std::vector<std::uint8_t> bytes, std::string& error) {
    LoopingClip clip;
    clip._bytes = std::move(bytes);
    try {
        Parser(clip).Run();
    } catch (const std::exception& failure) {
        error = failure.what();
        return std::nullopt;
    }
    return clip;
}

// Loop 2 of a 10 s clip puts a fragment that starts at 0.5 s at 20.5 s.
double LoopingClip::FragmentStart(std::uint64_t loop, size_t index) const {
    return double(loop) * _durationSeconds + _fragments.at(index).startSeconds;
}

size_t LoopingClip::PieceEnd(size_t first, std::optional<double> seconds) const {
    if (seconds) {
        // The fragments are evenly spaced (one frame each): a piece is that many seconds' worth.
        const double perSecond = double(_fragments.size()) / _durationSeconds;
        // 300 fragments in 10 s are 30 per second, so 0.5 s makes pieces of 15. A length of 0
        // rounds to no fragments, and the max turns that into one, so a sender always moves
        // forward.
        const auto count = std::max<size_t>(1, static_cast<size_t>(std::llround(*seconds * perSecond)));
        return std::min(_fragments.size(), first + count);
    }
    // Starts behind `first` without looking at its own flag, so a piece is never empty, even when
    // it begins on a keyframe.
    size_t end = first + 1;
    while (end < _fragments.size() && !_fragments[end].keyframe)
        ++end;
    return end;
}

void LoopingClip::WriteFragment(std::uint64_t loop, size_t index, std::vector<std::uint8_t>& out) const {
    const Fragment& fragment = _fragments.at(index);
    out.assign(_bytes.begin() + static_cast<std::ptrdiff_t>(fragment.begin),
               _bytes.begin() + static_cast<std::ptrdiff_t>(fragment.end));
    // Numbers start at 1 and run on across loops: with 300 fragments, index 4 of loop 2 gets 605.
    Write32(out, fragment.sequenceOffset, static_cast<std::uint32_t>(loop * _fragments.size() + index + 1));
    for (const DecodeTime& time : fragment.decodeTimes) {
        // The stored time is the one from loop 0, so nothing builds up between calls: 3000 in a
        // track with 900000 ticks per loop becomes 1803000 in loop 2.
        std::uint64_t value = time.value + loop * _loopTicks[time.track];
        if (time.wide)
            Write64(out, time.offset, value);
        else
            Write32(out, time.offset, static_cast<std::uint32_t>(value));
    }
}

} // namespace orvane
