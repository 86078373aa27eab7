#pragma once

#include "platform/runtime/Clock.h"

#include <chrono>

namespace orvane {

// A duration given in float seconds (scene data, widget arguments), rounded to the microsecond:
// 0.8f is 0.800000012 s as a float, and a fade of "0.8 s" must end on the frame at 0.8 s.
inline Duration DurationFromSeconds(float seconds) {
    return std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds));
}

} // namespace orvane
