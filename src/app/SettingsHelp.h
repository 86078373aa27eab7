#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// The settings part of `orvane-talk --help`: every key of the settings table (SettingsSchema)
// with its type, built-in value, environment variable and meaning, laid out for `width` columns
// (HelpWrap breaks the lines that are still longer).
class SettingsHelp {
public:
    static std::string Text(std::size_t width);
    // What the setting is for; empty for a key this table does not describe yet.
    static std::string_view Meaning(std::string_view key);
};

} // namespace orvane
