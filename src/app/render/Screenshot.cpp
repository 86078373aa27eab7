#include "app/render/Screenshot.h"

#include <GL/gl.h>
#include <stb_image_write.h>
#include <stdexcept>
#include <vector>

namespace orvane {

void SaveFramebufferPng(const std::filesystem::path& path, int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::runtime_error("no framebuffer to save");
    const auto rowBytes = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom-up; a PNG's top-down.
    const auto stride = -static_cast<int>(rowBytes);
    const unsigned char* lastRow = pixels.data() + rowBytes * static_cast<size_t>(height - 1);
    if (!stbi_write_png(path.c_str(), width, height, 3, lastRow, stride))
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace orvane
