/*
 * Repacks each uploaded picture without row padding for the rasteriser.
 */
#include "app/render/SoftwarePictureTexture.h"

#include <algorithm>

namespace orvane {

void SoftwarePictureTexture::Upload(const uint8_t* rgba, int width, int height, int stride) {
    const auto rowBytes = static_cast<size_t>(width) * 4;
    _pixels.resize(rowBytes * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        std::copy_n(rgba + static_cast<ptrdiff_t>(row) * stride, rowBytes, _pixels.data() + rowBytes * row);
    // The raised revision changes the rasteriser's band signatures, so new pixels at the same
    // address and size still get drawn.
    _texture = {SoftwareTexture::Format::Rgba8, width,          height,
                static_cast<int>(rowBytes),     _pixels.data(), _texture.revision + 1};
}

} // namespace orvane
