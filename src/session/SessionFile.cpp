/*
 * Moves session events from the calling threads to one writer thread that appends them to a file.
 * Append queues under the mutex, and Run takes one event at a time and formats and writes it
 * unlocked, so callers never wait for the disk. One condition variable serves the writer and
 * Flush, hence notify_all throughout. After the first failure Run keeps emptying the queue without
 * writing, so Flush and the destructor still finish.
 */
#include "session/SessionFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace orvane {

// The thread starts inside the initialiser list, so _thread must stay the last member: Run uses
// all the others.
SessionFile::SessionFile(std::filesystem::path path, std::function<void(std::string)> onProblem)
    : _path(std::move(path)), _onProblem(std::move(onProblem)), _thread([this] { Run(); }) {}

SessionFile::~SessionFile() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
    if (_fd >= 0)
        ::close(_fd);
}

void SessionFile::Append(SessionEvent event) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(event));
    }
    _changed.notify_all();
}

void SessionFile::Flush() {
    std::unique_lock lock(_mutex);
    // An empty queue is not enough, since the event being written has already left it.
    _changed.wait(lock, [this] { return _queue.empty() && !_writing; });
}

void SessionFile::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || !_queue.empty(); });
        // Woken with nothing queued means stopping; while events remain, the loop goes on and
        // drains them.
        if (_queue.empty())
            return;
        SessionEvent event = std::move(_queue.front());
        _queue.pop_front();
        _writing = true;
        lock.unlock();
        std::string problem;
        if (!_failed && !Write(ToJsonLine(event) + '\n', problem))
            Fail(std::move(problem));
        lock.lock();
        _writing = false;
        _changed.notify_all();
    }
}

bool SessionFile::Write(const std::string& line, std::string& problem) {
    if (_fd < 0) {
        std::error_code error;
        std::filesystem::create_directories(_path.parent_path(), error);
        if (error) {
            problem = "cannot make " + _path.parent_path().string() + ": " + error.message();
            return false;
        }
        _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (_fd < 0) {
            problem = "cannot open " + _path.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // A short write (a full disk) is continued; a line that cannot be finished is cut off again,
    // so the file never ends in half a line.
    const off_t end = ::lseek(_fd, 0, SEEK_END);
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(_fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so it is reported as a full disk.
        if (n <= 0) {
            problem = "cannot write " + _path.string() + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            if (end >= 0 && written > 0)
                (void)::ftruncate(_fd, end);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

void SessionFile::Fail(std::string problem) {
    // Runs unlocked but with _writing still true: the callback may call Append, but a Flush from
    // it would never return.
    _failed = true;
    if (_onProblem)
        _onProblem(std::move(problem));
}

} // namespace orvane
