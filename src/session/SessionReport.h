#pragma once

#include "session/SessionEvent.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The debrief report of one session file: one self-contained HTML page (no scripts, no network,
// no other files) with a timeline drawn as SVG, one lane per kind of event, the counts, and the
// table of every event.
//
//   SessionLog log = ReadSessionLog(path);
//   std::string html = SessionReportHtml(log, path.filename().string());
namespace orvane {

struct SessionLog {
    std::vector<SessionEvent> events;
    // "line N: reason" for each line that is not an event (the half line a crash may leave).
    std::vector<std::string> skippedLines;
};

// Reads every event of the file; lines that are not events are skipped and listed. Throws
// std::runtime_error when the file cannot be read at all.
SessionLog ReadSessionLog(const std::filesystem::path& path);

struct SessionCounts {
    // Responses sent, by patient.
    std::map<std::string, int> responsesPerPatient;
    double talkSeconds = 0;
    double linkDownSeconds = 0;
    int linkLosses = 0;
};

// A link lost and not regained counts as down until the last event.
SessionCounts CountSession(const std::vector<SessionEvent>& events);

std::string SessionReportHtml(const SessionLog& log, const std::string& title);

} // namespace orvane
