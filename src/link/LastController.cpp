/*
 * Keeps one controller entry in a small text file that Store writes and Load reads back. Load is
 * all or nothing: it collects the three values in optionals and builds an Entry only when each is
 * present, so a damaged file never yields a partial one. An empty path, which DefaultFile can
 * return, turns both directions off without a warning.
 */
#include "link/LastController.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/BoundedFile.h"
#include "platform/device/Log.h"

#include <charconv>
#include <fmt/format.h>
#include <sstream>

namespace orvane {

namespace {

// The whole text must be a decimal number that fits 64 bits: "4411" passes, while "4411x" stops
// short of the end and is refused, as are an empty text, a leading plus sign and a number out of
// range.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos)
        return {};
    // For " uri " start is 1 and the last kept character is at 3, so the length is 3 - 1 + 1 = 3.
    // The check above guarantees that a last character exists.
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

} // namespace

std::filesystem::path LastController::DefaultFile(const std::map<std::string, std::string>& environment) {
    const auto variable = [&](const char* name) -> std::filesystem::path {
        const auto found = environment.find(name);
        return found == environment.end() ? std::filesystem::path() : std::filesystem::path(found->second);
    };
    // A relative XDG_STATE_HOME is invalid by the XDG rules and is ignored.
    std::filesystem::path state = variable("XDG_STATE_HOME");
    if (state.empty() || !state.is_absolute()) {
        const std::filesystem::path home = variable("HOME");
        // An unset HOME and an empty one are treated alike.
        if (home.empty())
            return {};
        state = home / ".local" / "state";
    }
    return state / "orvane-talk" / "last-controller";
}

std::optional<LastController::Entry> LastController::Load() const {
    std::error_code error;
    // The error_code form does not throw; a path whose status cannot be determined counts as
    // absent.
    if (_file.empty() || !std::filesystem::exists(_file, error))
        return std::nullopt;
    const auto ignored = [this](std::string_view why) {
        log::Warning("Ignored the remembered controller in {}: {}.", _file.string(), why);
        return std::nullopt;
    };
    std::string text;
    switch (ReadBoundedFile(_file, kMaxFileBytes, text)) {
    case FileRead::Done:
        break;
    case FileRead::TooLarge:
        return ignored(fmt::format("the file is larger than {} bytes", kMaxFileBytes));
    case FileRead::CannotRead:
        return ignored("the file cannot be read");
    }
    std::optional<NetworkUri> uri;
    std::optional<std::int64_t> serverId;
    std::optional<std::int64_t> handshake;
    std::istringstream lines(text);
    // Lines are split at the newline alone; Trimmed removes a carriage return, so files with CRLF
    // endings are read too.
    for (std::string line; std::getline(lines, line);) {
        const std::string_view content = Trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        // Splits at the first equals sign, so a value may itself contain more of them.
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos)
            return ignored("a line is not 'key = value'");
        const std::string_view key = Trimmed(content.substr(0, equals));
        const std::string_view value = Trimmed(content.substr(equals + 1));
        if (key == "uri") {
            NetResult<NetworkUri> parsed = NetworkUri::Parse(value);
            if (!parsed)
                return ignored(parsed.Error());
            uri = *parsed;
        } else if (key == "serverId" || key == "handshake") {
            const std::optional<std::int64_t> number = ParseInteger(value);
            if (!number)
                return ignored(fmt::format("{} is not a whole number", key));
            (key == "serverId" ? serverId : handshake) = number;
        } else {
            // One unknown key rejects the whole file, so a key added to Store must be added here
            // as well.
            return ignored("it holds an unknown key");
        }
    }
    if (!uri || !serverId || !handshake)
        return ignored("a key is missing");
    return Entry{*uri, *serverId, *handshake};
}

bool LastController::Store(const Entry& entry) const {
    if (_file.empty())
        return false;
    // The names must match the keys Load accepts; the first line starts with '#', which Load
    // skips.
    const std::string text = fmt::format("# The controller Orvane Talk connected to last.\n"
                                         "uri = {}\nserverId = {}\nhandshake = {}\n",
                                         entry.uri.ToString(), entry.serverId, entry.handshake);
    if (std::optional<std::string> problem = WriteFileAtomically(_file, text)) {
        log::Warning("The controller's address is not remembered: {}.", *problem);
        return false;
    }
    return true;
}

} // namespace orvane
