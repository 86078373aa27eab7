#pragma once

#include <chrono>
#include <deque>
#include <optional>

// Decides when each decoded picture (and sound) of one playback is due: the stream's timestamps
// against a steady clock anchored at the first one shown, so a picture stamped t is due at
// anchor + (t - first). A live stream's fragments bring many frames at once; they wait for their
// time rather than being skipped.
//
// The clock moves in four cases only:
// - a picture that comes after its time is shown at once and the clock restarts at it, so the
//   pictures after it keep their pace (a late fragment adds its lateness to the delay, nothing is
//   dropped); so does a file's picture held up for more than kMaxBehind;
// - a timestamp more than kMaxAhead ahead of the clock (a jump in the stream) restarts it there;
// - live: when every picture that arrived over the last kCatchUpWindow could have been shown more
//   than kCatchUpMargin earlier, the clock moves that much earlier at once (the picture fell behind
//   the floor the stream's fragments allow, e.g. after a stall);
// - live: a keyframe that arrives due more than a keyframe interval plus kCatchUpMargin from now
//   (a backlog of whole fragments came at once) becomes due now.
// After either catch-up, the caller drops the pictures that are now overdue but the newest one:
// one jump to the live edge, never a frame-by-frame race.
//
// Worker threads; the caller serialises the calls.
//
//   if (pacer.Arrived(seconds, keyframe, now)) DropOverdueButNewest();   // live, on decoding
//   auto due = pacer.Due(head.seconds, now); if (due <= now) { pacer.Showing(...); Show(head); }
namespace orvane {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    enum class Source { Live, File };

    static constexpr std::chrono::milliseconds kMaxAhead{2000};
    static constexpr std::chrono::milliseconds kMaxBehind{500};
    static constexpr std::chrono::milliseconds kCatchUpWindow{3000};
    static constexpr std::chrono::milliseconds kCatchUpMargin{150};

    explicit FramePacer(Source source) : _source(source) {}

    // Live: a picture stamped `seconds` was decoded at `now`. True when the clock moved earlier to
    // catch up.
    bool Arrived(double seconds, bool keyframe, Clock::time_point now);

    bool Anchored() const { return _anchor.has_value(); }
    // When what is stamped `seconds` is due; the first call anchors the clock at `now`.
    Clock::time_point Due(double seconds, Clock::time_point now);
    // The picture stamped `seconds`, decoded at `arrived`, goes on show at `now`.
    void Showing(double seconds, Clock::time_point arrived, Clock::time_point now);

private:
    struct Anchor {
        double wall = 0;  // steady-clock seconds at which `media` is due
        double media = 0; // stream seconds
    };
    struct Arrival {
        double wall = 0;
        double offset = 0; // stream seconds minus arrival seconds
    };

    static double Seconds(Clock::time_point time);
    double DueSeconds(double seconds) const { return _anchor->wall + seconds - _anchor->media; }
    void Restart(double seconds, double wall) { _anchor = Anchor{wall, seconds}; }
    // The least slack (due minus arrival) over the window's arrivals.
    std::optional<double> LeastSlack(double now);

    const Source _source;
    std::optional<Anchor> _anchor;
    std::deque<Arrival> _arrivals; // the window's arrivals with rising offsets (a sliding minimum)
    std::optional<double> _lastKeyframe;
    std::optional<double> _keyframeInterval;
};

} // namespace orvane
