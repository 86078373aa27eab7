#pragma once

#include <cstdint>
#include <vector>

namespace orvane {

// One decoded picture as RGBA bytes, rows top to bottom, `stride` bytes apart (width * 4). `rgba`
// holds at least stride * height bytes; anything after them is padding.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    double seconds = 0; // presentation time in the stream
    std::vector<std::uint8_t> rgba;
};

} // namespace orvane
