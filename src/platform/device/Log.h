#pragma once

#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's two logs, as plain lines: the debug log (verbose, debug, warning) on standard
// output and the error log on standard error, from the console level up (SetLevel), plus an
// optional file that receives every line from debug up, whatever the console level.
//
// Any thread may write. Registered secrets are replaced by "***" in every line before it reaches a
// sink, so a password that slips into a message (a URL, an error text) is never written.
//
//   log::Debug("Starting Dropdown Value: {}", index);
//   log::Error("{}.{}: {}", component, operation, what);
namespace orvane::log {

enum class Level { Verbose, Debug, Warning, Error };

std::string_view LevelName(Level level);
// The level whose LevelName is `name` ("verbose", "debug", "warning", "error"), if any.
std::optional<Level> ParseLevel(std::string_view name);

// The console's level: lines below it stay off the console. Default: Debug.
void SetLevel(Level minimum);
Level CurrentLevel();
// True when some sink (console, file, capture) takes lines of `level`.
bool Enabled(Level level);

// Writes one line (secrets redacted) to the sinks of its log.
void Write(Level level, std::string_view line);

// The file log: lines from debug up (and verbose ones too while the console level is verbose),
// appended with their time and level. It rotates before a line would take it past `maxBytes`
// (x.log becomes x.1.log, x.1.log becomes x.2.log, ... up to `oldFiles`), so a line is never
// split. Writes are buffered, so a burst of lines does not wait for the disk: the buffer goes out
// at each warning or error, at least once a second and on CloseFile or exit. Missing folders are
// made private (0700), the file too (0600). A write that fails later (a full disk) ends the file
// log with one warning on the console; no writer of a line ever sees the failure.
struct FileLimits {
    std::uintmax_t maxBytes = 2 * 1024 * 1024;
    std::size_t oldFiles = 2;
};

// Starts the file log at `path` (replacing an open one). Returns false with the reason in `error`
// when the folder or the file cannot be made or opened.
bool OpenFile(const std::filesystem::path& path, std::string& error, FileLimits limits = {});
// Writes out what is buffered and ends the file log.
void CloseFile();

// Where the program keeps its file log: `$XDG_STATE_HOME/<program>/<program>.log`, or under
// `$HOME/.local/state` when XDG_STATE_HOME is unset, empty or relative (the XDG rules). Empty
// when there is neither. Null arguments stand for unset variables.
std::filesystem::path StateFilePath(std::string_view program, const char* stateHome, const char* home);

// A line stays one line: control characters other than tabs become escapes ("\n", "\r", "\x1b"),
// UTF-8 passes unchanged. So no outside text (a peer's, a file name, a payload's, FFmpeg's
// messages) can start a forged line or drive the terminal: Write applies it to every line, and
// text printed past the log (start-up errors, the tools' lines) goes through it too.
std::string EscapeControls(std::string text);

// Every later line has each occurrence of `secret` replaced by "***". Empty secrets are ignored.
void AddSecret(std::string secret);
std::string Redact(std::string_view line);

template <typename... Args> void Verbose(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled(Level::Verbose))
        Write(Level::Verbose, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args> void Debug(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled(Level::Debug))
        Write(Level::Debug, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args> void Warning(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled(Level::Warning))
        Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args> void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

struct Entry {
    Level level;
    std::string text;
};

// Collects every line written while it lives, whatever the level setting, and keeps them off the
// console, so a test can assert on expected lines instead of printing them. Captures nest: the
// innermost one receives the lines.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Entry> Entries() const;
    // Lines of one level, in order.
    std::vector<std::string> Lines(Level level) const;
    // True when some line of `level` contains `fragment`.
    bool Contains(Level level, std::string_view fragment) const;
    size_t Count(Level level) const;
    void Clear();

private:
    friend void Write(Level, std::string_view);
    void Add(Level level, std::string text);

    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
    Capture* _outer = nullptr;
};

} // namespace orvane::log
