#pragma once

#include "session/SessionEvent.h"
#include "session/SessionFile.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The record of an operator's session: every event is stamped (seconds since the session began,
// the wall clock), appended to the session's file as one JSON line, and kept among the recent
// events for the screen. A session begins with the record and again with each Begin; its file is
// `<folder>/<start time>.jsonl`.
//
// A process killed in the middle of a write may leave half a line at the end of its file: a new
// record first cuts such a line off the files in its folder, so each is whole JSON lines again.
//
// A file that cannot be written is reported once per session through `onProblem`, called on the
// writer's thread; the events are still kept for the screen. Main thread otherwise.
//
//   SessionRecord record(SessionRecord::DefaultFolder(), queue.BindToMainThread<std::string>(warn));
//   record.Add("responseSent", {{"patient", "Anna"}, {"response", "Help Me"}});
namespace orvane {

// A file name for a recording of `headset` begun at `stamp` (a FileStamp): the name's letters,
// digits, spaces, dots, dashes and underscores (others become '_', at most 60 of them, never a
// leading dot), then the time. A name from the controller cannot reach another folder.
std::string RecordingFileName(const std::string& headset, const std::string& stamp);

class SessionRecord {
public:
    static constexpr size_t kRecentEvents = 20;

    SessionRecord(std::filesystem::path folder, std::function<void(std::string problem)> onProblem);

    // $XDG_DATA_HOME/orvane-talk/sessions, $XDG_DATA_HOME defaulting to ~/.local/share.
    static std::filesystem::path DefaultFolder();

    // Ends the session (its lines written) and begins a new one in a new file.
    void Begin();
    void Add(std::string_view kind, nlohmann::json details = nlohmann::json::object());

    // The last events of this session, newest first.
    const std::deque<SessionEvent>& Recent() const { return _recent; }
    const std::filesystem::path& file() const { return _file->path(); }
    // Waits until the events added so far are written (or dropped). For tests and shutdown.
    void Flush() { _file->Flush(); }

    // Called after each Add and Begin, for a view of the recent events.
    std::function<void()> onChanged;

private:
    void CutUnfinishedLines() const;
    std::filesystem::path NewFilePath(std::chrono::system_clock::time_point start) const;

    const std::filesystem::path _folder;
    const std::function<void(std::string)> _onProblem;
    std::chrono::steady_clock::time_point _began;
    std::unique_ptr<SessionFile> _file;
    std::deque<SessionEvent> _recent;
};

} // namespace orvane
