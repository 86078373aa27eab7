#pragma once

#include <cstdint>
#include <filesystem>

namespace orvane {

// Saves `width` × `height` RGB pixels (three bytes each, rows `stride` bytes apart; a negative
// stride walks rows upwards from `firstRow`) as a PNG file. Throws std::runtime_error when there
// is nothing to save or the file cannot be written.
void SaveRgbPng(const std::filesystem::path& path, const uint8_t* firstRow, int width, int height,
                int stride);

} // namespace orvane
