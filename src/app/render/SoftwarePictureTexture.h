#pragma once

#include "app/render/RenderBackend.h"
#include "app/render/SoftwareRasterizer.h"

#include <vector>

namespace orvane {

// A picture for the CPU renderer, held in memory of its own with rows packed tight (the decoder
// recycles its frames, so the renderer must not point into them). Its id() is the
// SoftwareTexture the rasteriser samples. Main thread.
class SoftwarePictureTexture final : public PictureTexture {
public:
    void Upload(const uint8_t* rgba, int width, int height, int stride) override;
    void* id() const override { return const_cast<SoftwareTexture*>(&_texture); }

private:
    std::vector<uint8_t> _pixels;
    SoftwareTexture _texture;
};

} // namespace orvane
