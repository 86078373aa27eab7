#include "platform/device/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace orvane::log {
namespace {

struct Sinks {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> debugLog;
    std::shared_ptr<spdlog::logger> errorLog;
    std::shared_ptr<spdlog::sinks::sink> file;
    std::vector<std::string> secrets;
    Capture* capture = nullptr;

    Sinks() {
        debugLog = std::make_shared<spdlog::logger>("debug", std::make_shared<spdlog::sinks::stdout_sink_mt>());
        errorLog = std::make_shared<spdlog::logger>("error", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        for (auto* logger : {debugLog.get(), errorLog.get()}) {
            logger->set_pattern("%v");
            logger->set_level(spdlog::level::trace);
            logger->flush_on(spdlog::level::trace);
        }
    }
};

Sinks& TheSinks() {
    static Sinks sinks;
    return sinks;
}

std::atomic<Level> gMinimum{Level::Debug};

std::string RedactLocked(const std::vector<std::string>& secrets, std::string_view line) {
    std::string text(line);
    for (const auto& secret : secrets) {
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

} // namespace

std::string EscapeControls(std::string text) {
    const auto isControl = [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; };
    if (std::none_of(text.begin(), text.end(), [&](char c) { return isControl(static_cast<unsigned char>(c)); }))
        return text;
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!isControl(byte))
            escaped += c;
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += fmt::format("\\x{:02x}", byte);
    }
    return escaped;
}

namespace {

spdlog::level::level_enum SpdLevel(Level level) {
    switch (level) {
    case Level::Verbose:
        return spdlog::level::trace;
    case Level::Debug:
        return spdlog::level::debug;
    case Level::Warning:
        return spdlog::level::warn;
    case Level::Error:
        return spdlog::level::err;
    }
    return spdlog::level::err;
}

} // namespace

std::string_view LevelName(Level level) {
    switch (level) {
    case Level::Verbose:
        return "verbose";
    case Level::Debug:
        return "debug";
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    }
    return "error";
}

std::optional<Level> ParseLevel(std::string_view name) {
    for (Level level : {Level::Verbose, Level::Debug, Level::Warning, Level::Error})
        if (LevelName(level) == name)
            return level;
    return std::nullopt;
}

void SetLevel(Level minimum) { gMinimum = minimum; }
Level CurrentLevel() { return gMinimum; }

bool Enabled(Level level) {
    if (level >= gMinimum.load(std::memory_order_relaxed))
        return true;
    std::lock_guard lock(TheSinks().mutex);
    return TheSinks().capture != nullptr;
}

void Write(Level level, std::string_view line) {
    auto& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    std::string text = EscapeControls(RedactLocked(sinks.secrets, line));
    if (sinks.capture) {
        sinks.capture->Add(level, std::move(text));
        return;
    }
    if (level < gMinimum.load(std::memory_order_relaxed))
        return;
    auto& logger = level == Level::Error ? sinks.errorLog : sinks.debugLog;
    logger->log(SpdLevel(level), text);
    if (sinks.file) {
        spdlog::details::log_msg message("", SpdLevel(level), text);
        sinks.file->log(message);
        sinks.file->flush();
    }
}

bool OpenFile(const std::string& path, std::string& error) {
    try {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
        sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
        std::lock_guard lock(TheSinks().mutex);
        TheSinks().file = std::move(sink);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void AddSecret(std::string secret) {
    if (secret.empty())
        return;
    auto& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    if (std::find(sinks.secrets.begin(), sinks.secrets.end(), secret) == sinks.secrets.end())
        sinks.secrets.push_back(std::move(secret));
    // Longest first, so a secret that contains another is replaced whole.
    std::sort(sinks.secrets.begin(), sinks.secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string Redact(std::string_view line) {
    std::lock_guard lock(TheSinks().mutex);
    return RedactLocked(TheSinks().secrets, line);
}

Capture::Capture() {
    std::lock_guard lock(TheSinks().mutex);
    _outer = TheSinks().capture;
    TheSinks().capture = this;
}

Capture::~Capture() {
    std::lock_guard lock(TheSinks().mutex);
    TheSinks().capture = _outer;
}

void Capture::Add(Level level, std::string text) {
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::move(text)});
}

std::vector<Entry> Capture::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> Capture::Lines(Level level) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> lines;
    for (const auto& entry : _entries)
        if (entry.level == level)
            lines.push_back(entry.text);
    return lines;
}

bool Capture::Contains(Level level, std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& entry) {
        return entry.level == level && entry.text.find(fragment) != std::string::npos;
    });
}

size_t Capture::Count(Level level) const {
    std::lock_guard lock(_mutex);
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(),
                                             [&](const Entry& entry) { return entry.level == level; }));
}

void Capture::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

} // namespace orvane::log
