#include "platform/media/RgbaConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace orvane {
namespace {

constexpr size_t kPadding = 256;

} // namespace

RgbaConverter::~RgbaConverter() {
    sws_freeContext(_context);
}

bool RgbaConverter::Convert(const AVFrame& picture, VideoFrame& out) {
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    _context = sws_getCachedContext(_context, picture.width, picture.height,
                                    static_cast<AVPixelFormat>(picture.format), picture.width, picture.height,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!_context)
        return false;
    out.width = picture.width;
    out.height = picture.height;
    out.stride = picture.width * 4;
    // swscale's SIMD paths write whole blocks of pixels, past the end of a row whose width is not
    // a multiple of the block: the padding keeps the last row's overshoot inside the buffer.
    out.rgba.resize(static_cast<size_t>(out.stride) * static_cast<size_t>(out.height) + kPadding);
    uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {out.stride, 0, 0, 0};
    return sws_scale(_context, picture.data, picture.linesize, 0, picture.height, planes, strides) ==
           picture.height;
}

} // namespace orvane
