/*
 * Appends chunks of at most 64 KiB until the file ends or one byte too many arrives. The limit is
 * checked against bytes actually read, not a reported size.
 */
#include "platform/device/BoundedFile.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace orvane {

FileRead ReadBoundedFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text) {
    text.clear();
    std::error_code error;
    // Opening a folder succeeds, and reading it gives nothing, as if it were an empty file.
    if (std::filesystem::is_directory(file, error))
        return FileRead::CannotRead;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return FileRead::CannotRead;
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        // With a limit of 100, the first pass asks for 101 bytes: 100 fit, 101 are refused.
        const std::size_t wanted = std::min(chunk.size(), maxBytes + 1 - text.size());
        stream.read(chunk.data(), static_cast<std::streamsize>(wanted));
        // The last short read sets the fail state yet delivers bytes, so append before testing the
        // stream.
        text.append(chunk.data(), static_cast<std::size_t>(stream.gcount()));
        if (text.size() > maxBytes) {
            text.clear();
            return FileRead::TooLarge;
        }
        if (!stream)
            break;
    }
    if (stream.bad()) {
        text.clear();
        return FileRead::CannotRead;
    }
    return FileRead::Done;
}

} // namespace orvane
