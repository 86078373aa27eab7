/*
 * Repairs the log folder, then keeps a running session's events both on disk and in a short list.
 * The constructor cuts unfinished tails before Begin opens a new file, so the scan meets only
 * files that were already there. Begin swaps the writer, restarts the clock and empties the list
 * before Add records the first event. Later Add calls share that state and stamp each event
 * against the same start.
 */
#include "session/SessionRecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvane {

SessionRecord::SessionRecord(std::filesystem::path folder, std::function<void(std::string)> onProblem)
    : _folder(std::move(folder)), _onProblem(std::move(onProblem)) {
    CutUnfinishedLines();
    Begin();
}

void SessionRecord::CutUnfinishedLines() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(_folder, error)) {
        if (entry.path().extension() != ".jsonl" || !entry.is_regular_file(error))
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Reads back from the end in blocks until the last newline.
        off_t end = ::lseek(fd, 0, SEEK_END);
        // The length to retain. In a 10,000-byte file whose last newline is at offset 9,989, the
        // first block starts at 5,904, the newline is at 4,085 within it, and keep becomes 9,990.
        // A file without a newline ends at 0 and is emptied.
        off_t keep = end;
        char block[4096];
        while (keep > 0) {
            const off_t from = std::max<off_t>(0, keep - static_cast<off_t>(sizeof block));
            const ssize_t n = ::pread(fd, block, static_cast<size_t>(keep - from), from);
            if (n <= 0)
                break;
            const char* newline = static_cast<const char*>(::memrchr(block, '\n', static_cast<size_t>(n)));
            if (newline) {
                keep = from + (newline - block) + 1;
                break;
            }
            keep = from;
        }
        if (keep != end)
            (void)::ftruncate(fd, keep);
        ::close(fd);
    }
}

std::filesystem::path SessionRecord::DefaultFolder() {
    std::filesystem::path data;
    // A relative XDG_DATA_HOME is ignored and HOME is tried instead.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::filesystem::path(home) / ".local" / "share";
    else
        data = ".";
    return data / "orvane-talk" / "sessions";
}

std::filesystem::path SessionRecord::NewFilePath(std::chrono::system_clock::time_point start) const {
    const std::string stamp = FileStamp(start);
    std::filesystem::path path = _folder / (stamp + ".jsonl");
    // Two sessions begun within one second get files of their own.
    for (int n = 2; std::filesystem::exists(path) || (_file && path == _file->path()); ++n)
        path = _folder / (stamp + "-" + std::to_string(n) + ".jsonl");
    return path;
}

void SessionRecord::Begin() {
    const auto now = std::chrono::system_clock::now();
    // Chosen while _file still holds the old session, because NewFilePath also refuses that
    // session's path.
    const std::filesystem::path path = NewFilePath(now);
    _file.reset(); // the last session's lines are written before the new file starts
    _file = std::make_unique<SessionFile>(path, _onProblem);
    _began = std::chrono::steady_clock::now();
    _recent.clear();
    Add("sessionStarted");
}

void SessionRecord::Add(std::string_view kind, nlohmann::json details) {
    SessionEvent event;
    // The steady clock keeps this offset from jumping when the system time is changed.
    event.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _began).count();
    event.time = IsoWallClock(std::chrono::system_clock::now());
    event.kind = kind;
    event.details = details.is_object() ? std::move(details) : nlohmann::json::object();
    // The list takes its copy first, because the next line moves the event away.
    _recent.push_front(event);
    _file->Append(std::move(event));
    if (_recent.size() > kRecentEvents)
        _recent.pop_back();
    if (onChanged)
        onChanged();
}

std::string RecordingFileName(const std::string& headset, const std::string& stamp) {
    std::string name;
    for (const char c : headset) {
        if (name.size() == 60)
            break;
        // Works byte by byte: "../a" becomes "_._a", and a two-byte UTF-8 letter becomes two
        // underscores.
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == ' ' || c == '-' || c == '_' || (c == '.' && !name.empty());
        name += kept ? c : '_';
    }
    if (name.empty())
        name = "headset";
    return name + " " + stamp + ".mp4";
}

} // namespace orvane
