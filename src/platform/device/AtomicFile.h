#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Replaces a file's content all at once: a reader, or a crash at any moment, sees the old content
// or the new, never a part. The text goes to a temporary file beside the target, which is flushed
// to the disk (fsync) and then renamed over it; the folder is flushed too, so the rename itself
// survives a power cut. Missing folders are made. A file that existed keeps its permissions; a new
// one is readable by its owner only. Returns why it failed, with the target left as it was. Any
// thread; two writers of one file at once each write whole content, the last rename wins.
//
//   if (auto problem = WriteFileAtomically(path, text))
//       log::Warning("not saved: {}", *problem);
namespace orvane {

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& file, std::string_view text);

} // namespace orvane
