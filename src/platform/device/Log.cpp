/*
 * Takes each log line through redaction and control escaping, then hands it to the innermost
 * capture or, without one, to the console and an optional rotating file. Console and file each
 * have their own least level. The mutex in Sinks guards the secrets, the capture pointer and the
 * file, while the levels are atomics, so Enabled can often answer without locking. A background
 * thread flushes the file, and a file that fails is dropped while the console goes on.
 */
#include "platform/device/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace orvane::log {
namespace {

constexpr auto kFileFlushInterval = std::chrono::seconds(1);

// The console's level, and the least level any sink but a capture writes (Enabled's fast path).
std::atomic<Level> gConsoleMinimum{Level::Debug};
std::atomic<Level> gWrittenMinimum{Level::Debug};
std::atomic<bool> gFileOpen{false};

// The file takes Debug and above even when the console is quieter, and follows the console down to
// Verbose: console at Warning gives Debug, console at Verbose gives Verbose.
Level FileMinimum() {
    return std::min(Level::Debug, gConsoleMinimum.load(std::memory_order_relaxed));
}

// Call after each change to the console level or to gFileOpen, or Enabled answers from a stale
// minimum.
void UpdateWrittenMinimum() {
    gWrittenMinimum = gFileOpen ? FileMinimum() : gConsoleMinimum.load();
}

struct Sinks {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> debugLog;
    std::shared_ptr<spdlog::logger> errorLog;
    std::shared_ptr<spdlog::sinks::sink> file;
    // No empty strings, and longest first: if "pass" were replaced before "password", the line
    // "password" would become "***word".
    std::vector<std::string> secrets;
    // The innermost living Capture, not owned; null when there is none.
    Capture* capture = nullptr;
    // Writes the file's buffer out once a second; started with the first file.
    std::thread flusher;
    std::condition_variable wakeFlusher;
    bool stopping = false;

    Sinks() {
        debugLog =
            std::make_shared<spdlog::logger>("debug", std::make_shared<spdlog::sinks::stdout_sink_mt>());
        errorLog =
            std::make_shared<spdlog::logger>("error", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        for (auto* logger : {debugLog.get(), errorLog.get()}) {
            // The loggers print the bare text and let every level pass, since Write has already
            // chosen by level. Each console line is flushed at once.
            logger->set_pattern("%v");
            logger->set_level(spdlog::level::trace);
            logger->flush_on(spdlog::level::trace);
        }
    }

    // The mutex must be released before the join, since the flusher needs it to see `stopping` and
    // finish. Without the join, destroying a running std::thread would end the process.
    ~Sinks() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            UseFile([](spdlog::sinks::sink& open) { open.flush(); });
        }
        wakeFlusher.notify_one();
        if (flusher.joinable())
            flusher.join();
    }

    void StartFlusher() {
        if (flusher.joinable())
            return;
        flusher = std::thread([this] {
            std::unique_lock lock(mutex);
            while (!stopping) {
                // The wait gives up the mutex, so writers are not held back between flushes. It is
                // held again on return, as UseFile requires; an early wake-up merely flushes
                // sooner.
                wakeFlusher.wait_for(lock, kFileFlushInterval);
                UseFile([](spdlog::sinks::sink& open) { open.flush(); });
            }
        });
    }

    // Runs `use` on the open file, with the mutex held. A write that fails (a full disk, a folder
    // taken away) ends the file log with one warning on the console, and the program goes on.
    template <typename Use> void UseFile(Use use) {
        if (!file)
            return;
        try {
            use(*file);
        } catch (const std::exception& failure) {
            file.reset();
            gFileOpen = false;
            UpdateWrittenMinimum();
            // Goes straight to the console logger: Write would lock the mutex that is already held
            // here.
            if (Level::Warning >= gConsoleMinimum.load())
                debugLog->warn("The log file stopped: {}; the log goes to the console only.",
                               EscapeControls(failure.what()));
        }
    }
};

Sinks& TheSinks() {
    // Built on first use, and destroyed at program exit, which is when the flusher is joined.
    static Sinks sinks;
    return sinks;
}

// Makes each missing folder of `folder`, private to the user.
void MakePrivateFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        // For "/a/b" this tries "/", "/a" and "/a/b" in turn. Folders that already exist answer
        // EEXIST and keep their permissions.
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::filesystem::filesystem_error("cannot make the folder", partial,
                                                    std::error_code(errno, std::generic_category()));
    }
}

// The caller holds the sinks' mutex when passing the shared list.
std::string RedactLocked(const std::vector<std::string>& secrets, std::string_view line) {
    std::string text(line);
    for (const auto& secret : secrets) {
        // The search resumes after the three stars, so a secret of "*" cannot match its own
        // replacement forever. With the secret "abcd", "key=abcd" becomes "key=***" and the search
        // goes on from index 7.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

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

// Keeps one log call on one line: a newline becomes a backslash and "n", and byte 0x1b becomes
// "\x1b". Tabs and bytes from 0x80 up, as in UTF-8 text, pass unchanged.
std::string EscapeControls(std::string text) {
    // The parameter is unsigned because 0xc3 as a signed char is -61, which would count as below
    // 0x20.
    const auto isControl = [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; };
    if (std::none_of(text.begin(), text.end(),
                     [&](char c) { return isControl(static_cast<unsigned char>(c)); }))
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
    // Only the exact lower-case names match: "Error" or "warn" gives nullopt.
    for (Level level : {Level::Verbose, Level::Debug, Level::Warning, Level::Error})
        if (LevelName(level) == name)
            return level;
    return std::nullopt;
}

void SetLevel(Level minimum) {
    gConsoleMinimum = minimum;
    UpdateWrittenMinimum();
}
Level CurrentLevel() {
    return gConsoleMinimum;
}

bool Enabled(Level level) {
    if (level >= gWrittenMinimum.load(std::memory_order_relaxed))
        return true;
    // A capture takes lines of every level, so a line too low for console and file is still wanted
    // while one is active.
    std::lock_guard lock(TheSinks().mutex);
    return TheSinks().capture != nullptr;
}

void Write(Level level, std::string_view line) {
    auto& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    // Redaction comes first: a secret containing a newline would no longer match once escaped.
    std::string text = EscapeControls(RedactLocked(sinks.secrets, line));
    // A capture replaces the console and file rather than adding to them.
    if (sinks.capture) {
        sinks.capture->Add(level, std::move(text));
        return;
    }
    if (level >= gConsoleMinimum.load(std::memory_order_relaxed)) {
        auto& logger = level == Level::Error ? sinks.errorLog : sinks.debugLog;
        logger->log(SpdLevel(level), text);
    }
    // Tested apart from the console: with the console at Warning, a Debug line goes to the file
    // alone.
    if (level >= FileMinimum()) {
        sinks.UseFile([&](spdlog::sinks::sink& file) {
            // Logging to the sink directly lets its exceptions reach UseFile; a spdlog logger
            // would catch them itself.
            file.log(spdlog::details::log_msg("", SpdLevel(level), text));
            // Warnings and errors leave the buffer at once, so a crash right after does not lose
            // them; lower levels wait for the flusher.
            if (level >= Level::Warning)
                file.flush();
        });
    }
}

bool OpenFile(const std::filesystem::path& path, std::string& error, FileLimits limits) {
    try {
        // Folders and sink are made before the lock is taken, so if either fails the earlier file
        // stays in use.
        MakePrivateFolders(path.parent_path());
        spdlog::file_event_handlers private_file;
        // Runs at each open, so the fresh file after a rotation is made private too. The
        // regular-file test leaves a device such as /dev/null alone.
        private_file.after_open = [](const spdlog::filename_t&, std::FILE* file) {
            struct stat status {};
            if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode))
                ::fchmod(::fileno(file), 0600);
        };
        // The sink itself takes no lock: every write holds the sinks' mutex.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_st>(
            path.string(), static_cast<std::size_t>(limits.maxBytes), limits.oldFiles, false, private_file);
        sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
        auto& sinks = TheSinks();
        std::lock_guard lock(sinks.mutex);
        sinks.UseFile([](spdlog::sinks::sink& open) { open.flush(); });
        sinks.file = std::move(sink);
        // Set before UpdateWrittenMinimum, which reads it.
        gFileOpen = true;
        UpdateWrittenMinimum();
        sinks.StartFlusher();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void CloseFile() {
    auto& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.UseFile([](spdlog::sinks::sink& open) { open.flush(); });
    // The flusher keeps running and finds nothing to do until another file is opened.
    sinks.file.reset();
    gFileOpen = false;
    UpdateWrittenMinimum();
}

std::filesystem::path StateFilePath(std::string_view program, const char* stateHome, const char* home) {
    std::filesystem::path folder = stateHome ? stateHome : "";
    // An unset, empty or relative state folder falls back to the home folder: program "talk" with
    // home "/home/u" gives "/home/u/.local/state/talk/talk.log". Without an absolute home the
    // result is an empty path.
    if (!folder.is_absolute()) {
        if (!home || !std::filesystem::path(home).is_absolute())
            return {};
        folder = std::filesystem::path(home) / ".local" / "state";
    }
    return folder / program / (std::string(program) + ".log");
}

// Affects only lines written afterwards. An empty secret is refused because it would match at
// every position and the replacing loop would not end.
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

// Captures nest like a stack: each remembers the one it displaced and puts it back when destroyed,
// so they must be destroyed in reverse order of creation.
Capture::Capture() {
    std::lock_guard lock(TheSinks().mutex);
    _outer = TheSinks().capture;
    TheSinks().capture = this;
}

Capture::~Capture() {
    // Waits for a Write in progress, so no line is added to a capture that is already gone.
    std::lock_guard lock(TheSinks().mutex);
    TheSinks().capture = _outer;
}

// Write calls this with the sinks' mutex held, so the lock order is sinks first, then capture. The
// readers below take the capture's own lock alone.
void Capture::Add(Level level, std::string text) {
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::move(text)});
}

// Returns a copy, which the caller can walk while other threads go on logging.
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

// Searches the text as stored, after redaction and escaping, so a fragment with a raw newline or a
// registered secret finds nothing.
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

// Forgets the entries so far; the capture stays installed and goes on collecting.
void Capture::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

} // namespace orvane::log
