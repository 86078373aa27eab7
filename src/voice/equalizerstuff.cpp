/*
 * Turns the output mix's spectrum into the height of one bar, frame by frame, and passes the same
 * heights to LogHeights when verbose logging is on. LogHeights gathers the range and the frame
 * count across calls and writes them out at intervals, then starts a new span.
 */
#include "voice/equalizerstuff.h"

#include "platform/audio/AudioOutput.h"
#include "platform/device/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/ranges.h>
#include <limits>

namespace orvane {

// The last two spectrum values are not drawn.
constexpr size_t kValuesDrawn = 254;

void equalizerstuff::Update() {
    std::array<float, kSpectrumSize> spectrum{};
    AudioOutput::Shared()->GetSpectrumData(spectrum);
    if (bars.empty())
        throw NullReferenceError("equalizerstuff has no bars");
    RectTransform* rect = bars.front()->GetComponent<RectTransform>();
    if (rect == nullptr)
        throw NullReferenceError("the first bar '" + bars.front()->name() + "' has no RectTransform");
    std::array<float, kValuesDrawn> heights{};
    for (size_t k = 0; k < kValuesDrawn; ++k) {
        // Adding 10 keeps the logarithm's argument away from 0: a value of 0 gives about 2.303 and
        // a value of 1 about 2.398.
        heights[k] = std::abs(std::log(spectrum[k] + 10.0f));
        // Height is the anchors' span plus sizeDelta.y: change only the latter.
        rect->sizeDelta.y += heights[k] - rect->rect().height;
    }
    if (log::Enabled(log::Level::Verbose))
        LogHeights(heights);
}

void equalizerstuff::LogHeights(std::span<const float> heights) {
    // Both iterators are dereferenced below, so heights must not be empty.
    const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
    _lowest = std::min(_lowest, *lowest);
    _highest = std::max(_highest, *highest);
    ++_framesUnlogged;
    const Duration now = scene().now();
    // The first call has no _lastLogged and writes at once; later calls inside the second only
    // widen the range and raise the count.
    if (_lastLogged && now - *_lastLogged < std::chrono::seconds(1))
        return;
    log::Verbose("Spectrum: {} frame{}, heights {:.4f}..{:.4f}; the last frame's: {:.4f}", _framesUnlogged,
                 _framesUnlogged == 1 ? "" : "s", _lowest, _highest, fmt::join(heights, " "));
    _lastLogged = now;
    _framesUnlogged = 0;
    _lowest = std::numeric_limits<float>::max();
    // Heights are absolute values, so 0 can serve as the starting maximum.
    _highest = 0;
}

} // namespace orvane
