#pragma once

#include <filesystem>

namespace orvane {

// Saves what the current GL framebuffer shows (its lower-left `width` × `height` pixels) as an
// RGB PNG file. Call after drawing a frame and before swapping. Throws std::runtime_error when
// the file cannot be written.
void SaveFramebufferPng(const std::filesystem::path& path, int width, int height);

} // namespace orvane
