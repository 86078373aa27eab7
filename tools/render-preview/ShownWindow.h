#pragma once

#include <filesystem>
#include <string_view>

namespace orvane::preview {

// Saves as a PNG file what the X display shows of the top-level window named `title`: the
// pixels the display server holds, as sent to it, not the renderer's own copy; channels of fewer
// bits (a 16-bit display) are scaled to 8. Throws
// std::runtime_error when there is no X display, no such window, or the file cannot be written.
void SaveShownWindow(std::string_view title, const std::filesystem::path& path);

} // namespace orvane::preview
