#pragma once

#include "session/SessionEvent.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Appends events to one file as JSON lines, on a thread of its own, so neither their formatting
// nor a full or slow disk holds up the frame. Each line goes to the kernel in one piece as soon as
// it is made (no buffer of ours), so a process killed at any moment leaves whole lines, less at
// most the events still queued.
//
// The first failure (the folder cannot be made, the file cannot be opened, a write fails: a full
// disk) is reported once through `onProblem`, on the writer's thread; later lines are dropped.
//
//   SessionFile file(folder / "2027-01-02T10-15-30.jsonl", [](std::string why) { ... });
//   file.Append(event);
namespace orvane {

class SessionFile {
public:
    SessionFile(std::filesystem::path path, std::function<void(std::string problem)> onProblem);
    // Writes what is queued, then stops the thread.
    ~SessionFile();
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;

    const std::filesystem::path& path() const { return _path; }

    // Queues one event. Any thread.
    void Append(SessionEvent event);
    // Waits until every event queued before the call was written or dropped. For tests and shutdown.
    void Flush();

private:
    void Run();
    // Writes one line; false (with the reason) when it cannot.
    bool Write(const std::string& line, std::string& problem);
    void Fail(std::string problem);

    const std::filesystem::path _path;
    const std::function<void(std::string)> _onProblem;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<SessionEvent> _queue;
    bool _stopping = false;
    bool _writing = false;
    // Writer thread only.
    int _fd = -1;
    bool _failed = false;
    std::thread _thread;
};

} // namespace orvane
