#pragma once

#include <chrono>
#include <optional>

// Decides, for a live stream, whether a decoded picture is still worth showing. The smallest delay
// seen between a picture's arrival and its timestamp is the stream's normal delay; a picture more
// than kLateness behind that came in a burst (after a network hiccup) and is dropped unconverted,
// so the player catches up with the live edge instead of replaying the backlog. Two guards keep
// the picture moving: one picture in every kMaxGap is shown however late, and a delay that stays
// high for kSettle becomes the new normal (the sender's pace changed for good).
//
// Worker thread only.
//
//   if (filter.Show(frameSeconds, std::chrono::steady_clock::now())) Convert(frame);
namespace orvane {

class LateFrameFilter {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kLateness{100};
    static constexpr std::chrono::milliseconds kMaxGap{250};
    static constexpr std::chrono::milliseconds kSettle{1000};

    bool Show(double pictureSeconds, Clock::time_point now);

private:
    std::optional<double> _normalDelay; // seconds: arrival minus timestamp
    std::optional<Clock::time_point> _lateSince;
    std::optional<Clock::time_point> _lastShown;
};

} // namespace orvane
