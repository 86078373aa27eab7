#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// One event of an operator's session, as one JSON line of the session file:
//
//   {"seconds":12.345,"time":"2027-01-02T10:15:30.123+01:00","kind":"responseSent",
//    "patient":"Anna","response":"I Can't Breathe"}
//
// `seconds` is monotonic time since the session began; `time` the wall clock with its offset;
// every other member belongs to the kind (docs/session.md lists them).
namespace orvane {

struct SessionEvent {
    double seconds = 0;
    std::string time;
    std::string kind;
    // The kind's own members; an object.
    nlohmann::json details = nlohmann::json::object();
};

// The line without its newline. Texts from outside (names a controller sent) are escaped by JSON,
// and bytes that are not UTF-8 are replaced, so a line always parses back.
std::string ToJsonLine(const SessionEvent& event);

// A line back to its event; nullopt with the reason in `error` for a line that is not one.
std::optional<SessionEvent> ParseSessionLine(std::string_view line, std::string& error);

// "2027-01-02T10:15:30.123+01:00": local time, milliseconds, the offset from UTC.
std::string IsoWallClock(std::chrono::system_clock::time_point when);

// "2027-01-02T10-15-30": a local time for a file name (no colons, sorts by time).
std::string FileStamp(std::chrono::system_clock::time_point when);

} // namespace orvane
