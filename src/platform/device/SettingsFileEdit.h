#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Sets one string setting in a settings file (TOML) the way a person would edit it: the line that
// gives the key is replaced, or, when there is none, the line goes at the end of the key's table
// (`[controller]` for `controller.address`), which is added at the end of the file when missing.
// Every other line, comments and blank lines included, stays as it was. A missing file is made.
//
// The new text must parse and give the value back before it replaces the file (atomically,
// WriteFileAtomically); a file that does not parse, or whose layout hides the key where this edit
// cannot reach it (a multi-line string, an inline table), is left alone and the reason returned.
// Any thread; one writer at a time.
//
//   if (auto problem = SetSettingInFile(file, "controller.address", "10.0.0.5"))
//       log::Warning("not saved: {}", *problem);
namespace orvane {

std::optional<std::string> SetSettingInFile(const std::filesystem::path& file, std::string_view key,
                                            std::string_view value);

} // namespace orvane
