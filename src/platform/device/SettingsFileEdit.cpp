#include "platform/device/SettingsFileEdit.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/BoundedFile.h"

#include <fmt/format.h>
#include <sstream>
#include <toml++/toml.h>
#include <vector>

namespace orvane {

namespace {

// Larger than any settings file a person writes; the loader reads it as a stream all the same.
constexpr std::size_t kMaxEditedFileBytes = 1 << 20;

std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// "a . b" and "a.b" alike: the dotted key with the spaces around its dots removed.
std::string Compact(std::string_view key) {
    std::string compact;
    for (char c : key)
        if (c != ' ' && c != '\t')
            compact += c;
    return compact;
}

// The table a `[name]` header line opens ("" for none, "[[...]]" arrays of tables count as other
// tables), or nothing when the line is not a header.
std::optional<std::string> HeaderOf(std::string_view line) {
    const std::string_view content = Trimmed(line);
    if (!content.starts_with('['))
        return std::nullopt;
    const std::size_t close = content.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    if (content.starts_with("[["))
        return std::string("[[") + Compact(content.substr(2, close - 2));
    return Compact(content.substr(1, close - 1));
}

// The key a `key = value` line gives, compacted; nothing for other lines.
std::optional<std::string> KeyOf(std::string_view line) {
    const std::string_view content = Trimmed(line);
    if (content.empty() || content.front() == '#' || content.front() == '[')
        return std::nullopt;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Compact(content.substr(0, equals));
}

std::string Quoted(std::string_view value) {
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

std::optional<std::string> SetSettingInFile(const std::filesystem::path& file, std::string_view key,
                                            std::string_view value) {
    std::string text;
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        const FileRead read = ReadBoundedFile(file, kMaxEditedFileBytes, text);
        if (read != FileRead::Done)
            return fmt::format("cannot read the settings file {}", file.string());
        try {
            (void)toml::parse(text, file.string());
        } catch (const toml::parse_error& failure) {
            return fmt::format("the settings file {} does not parse ({}); it is left as it is", file.string(),
                               failure.description());
        }
    }
    const std::size_t dot = key.rfind('.');
    const std::string table = dot == std::string_view::npos ? "" : std::string(key.substr(0, dot));
    const std::string name(dot == std::string_view::npos ? key : key.substr(dot + 1));

    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);)
        lines.push_back(line);
    std::string current;
    std::optional<std::size_t> replaced;
    std::optional<std::size_t> tableEnd; // after the header or the last key of the key's table
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto header = HeaderOf(lines[i])) {
            current = *header;
            if (current == table)
                tableEnd = i + 1;
            continue;
        }
        const auto lineKey = KeyOf(lines[i]);
        if (lineKey && ((current == table && *lineKey == name) || (current.empty() && *lineKey == key))) {
            const std::string_view indent(lines[i].data(), lines[i].find_first_not_of(" \t"));
            lines[i] =
                fmt::format("{}{} = {}", indent, current.empty() ? std::string(key) : name, Quoted(value));
            replaced = i;
            break;
        }
        // After the table's last key: comments before the next table belong to that one.
        if (current == table && !table.empty() && lineKey)
            tableEnd = i + 1;
    }
    if (!replaced) {
        const std::string line =
            fmt::format("{} = {}", table.empty() ? std::string(key) : name, Quoted(value));
        if (table.empty() || tableEnd) {
            // Top-level keys go before the first table; a table's keys after its last line.
            std::size_t at = tableEnd.value_or(lines.size());
            if (table.empty())
                for (at = 0; at < lines.size() && !HeaderOf(lines[at]); ++at) {
                }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        } else {
            if (!lines.empty() && !Trimmed(lines.back()).empty())
                lines.emplace_back();
            lines.push_back("[" + table + "]");
            lines.push_back(line);
        }
    }
    std::string edited;
    for (const std::string& line : lines)
        edited += line + '\n';
    // The edit must read back as intended: the key holds the value.
    try {
        const toml::table parsed = toml::parse(edited, file.string());
        const std::optional<std::string> readBack = parsed.at_path(key).value<std::string>();
        if (readBack != value)
            return fmt::format(
                "the settings file {} is laid out in a way this edit cannot follow; set {} in it "
                "by hand",
                file.string(), key);
    } catch (const toml::parse_error&) {
        return fmt::format(
            "the settings file {} is laid out in a way this edit cannot follow; set {} in it by hand",
            file.string(), key);
    }
    return WriteFileAtomically(file, edited);
}

} // namespace orvane
