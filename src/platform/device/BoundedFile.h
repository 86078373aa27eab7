#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Reads a whole file that is meant to be small (a password file, an actions script), never more
// than `maxBytes` + 1 of its bytes: a larger file, or one without end (/dev/zero, a pipe that
// keeps writing), is refused without filling memory. A folder cannot be read.
//
//   std::string text;
//   if (ReadBoundedFile(path, 64 * 1024, text) != FileRead::Done)
//       ...
namespace orvane {

enum class FileRead { Done, CannotRead, TooLarge };

// On Done, `text` holds the file; otherwise it is empty.
FileRead ReadBoundedFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text);

} // namespace orvane
