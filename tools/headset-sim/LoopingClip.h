#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A fragmented MP4 clip (one header, then moof+mdat fragments) that can be sent as an endless
// stream: loop k of fragment i is the fragment with its sequence number and each track's decode
// time moved on by k clip lengths, so a player sees one continuous live stream.
//
// The clip's fragments are short (one frame each); a stream is sent in pieces of several of them
// at once, as a portal sends one fragment per keyframe interval: a piece goes out when its last
// frame would have been captured, i.e. when its last fragment is due.
//
//   auto clip = LoopingClip::Load("live_med.mp4", error);
//   send(clip->Header());
//   for (uint64_t k = 0;; ++k) for (size_t i = 0, end; i < clip->FragmentCount(); i = end) {
//       end = clip->PieceEnd(i, pieceSeconds);
//       wait until start + clip->FragmentStart(k, end - 1);
//       for (size_t j = i; j < end; ++j) { clip->WriteFragment(k, j, buffer); send(buffer); }
//   }
//
// Immutable after loading: any number of threads may write fragments at once.
namespace orvane {

class LoopingClip {
public:
    // Nothing when the file cannot be read or is not a fragmented MP4 (the reason in `error`).
    static std::optional<LoopingClip> Load(const std::filesystem::path& file, std::string& error);
    static std::optional<LoopingClip> Parse(std::vector<std::uint8_t> bytes, std::string& error);

    // ftyp + moov: what a stream starts with.
    const std::vector<std::uint8_t>& Header() const { return _header; }
    size_t FragmentCount() const { return _fragments.size(); }
    // Length of one loop: the longest track's.
    double DurationSeconds() const { return _durationSeconds; }
    // When fragment `index` of loop `loop` is due, in seconds from the start of the stream.
    double FragmentStart(std::uint64_t loop, size_t index) const;
    // Fragment `index` as it is sent in loop `loop` (reuses `out`'s storage).
    void WriteFragment(std::uint64_t loop, size_t index, std::vector<std::uint8_t>& out) const;
    // Whether fragment `index` starts with a video keyframe (without video: every fragment does).
    bool StartsWithKeyframe(size_t index) const { return _fragments.at(index).keyframe; }
    // One past the last fragment of the piece that starts at fragment `first`: up to the next
    // keyframe by default, or `seconds` worth of the evenly spaced fragments (0: every fragment
    // alone). A piece never runs past the end of the clip.
    size_t PieceEnd(size_t first, std::optional<double> seconds) const;

private:
    struct Track {
        std::uint32_t id = 0;
        std::uint32_t timescale = 0;
        std::uint32_t defaultSampleDuration = 0;
        std::uint32_t defaultSampleFlags = 0;
        bool video = false;
        std::uint64_t duration = 0; // sum of the fragments' sample durations
    };
    struct DecodeTime {
        size_t offset = 0; // of the tfdt value inside the fragment
        bool wide = false; // 64-bit value
        size_t track = 0;  // index into _tracks
        std::uint64_t value = 0;
    };
    struct Fragment {
        size_t begin = 0; // moof..end of mdat in _bytes
        size_t end = 0;
        size_t sequenceOffset = 0; // of the mfhd sequence number inside the fragment
        std::vector<DecodeTime> decodeTimes;
        double startSeconds = 0;
        bool keyframe = true; // the video track's first sample is a sync sample
    };
    class Parser;

    std::vector<std::uint8_t> _bytes;
    std::vector<std::uint8_t> _header;
    std::vector<Track> _tracks;
    std::vector<Fragment> _fragments;
    std::vector<std::uint64_t> _loopTicks; // per track: one loop in the track's timescale
    double _durationSeconds = 0;
};

} // namespace orvane
