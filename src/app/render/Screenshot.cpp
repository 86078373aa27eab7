/*
 * Writes RGB rows from memory to a PNG through stb_image_write, turning unusable input or a failed
 * write into an exception.
 */
#include "app/render/Screenshot.h"

#include <stb_image_write.h>
#include <stdexcept>

namespace orvane {

void SaveRgbPng(const std::filesystem::path& path, const uint8_t* firstRow, int width, int height,
                int stride) {
    if (width <= 0 || height <= 0 || !firstRow)
        throw std::runtime_error("no picture to save");
    if (!stbi_write_png(path.c_str(), width, height, 3, firstRow, stride))
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace orvane
