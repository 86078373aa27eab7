#pragma once

#include "platform/media/VideoFrame.h"

struct AVFrame;
struct SwsContext;

// Converts decoded pictures of any pixel format to tightly packed RGBA at their own size.
// Worker thread only; keeps one conversion context and rebuilds it when the input changes.
namespace orvane {

class RgbaConverter {
public:
    RgbaConverter() = default;
    ~RgbaConverter();
    RgbaConverter(const RgbaConverter&) = delete;
    RgbaConverter& operator=(const RgbaConverter&) = delete;

    // Fills `out` (reusing its buffer); false when the picture cannot be converted.
    bool Convert(const AVFrame& picture, VideoFrame& out);

private:
    SwsContext* _context = nullptr;
};

} // namespace orvane
