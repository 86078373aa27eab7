/*
 * Turns a log of JSON lines into one HTML debrief page. ReadSessionLog parses the lines and puts
 * the events in time order; SessionReportHtml then passes them to CountSession for the totals and
 * to TimelineSvg for the drawing, and lists them in a table. Both passes pair start events with
 * later end events and take the last event as the session's end, so they depend on that order.
 * Text from the log stays raw in the helpers and is escaped or percent-encoded where it enters the
 * markup.
 */
#include "session/SessionReport.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace orvane {

SessionLog ReadSessionLog(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    SessionLog log;
    std::string line;
    // Empty lines are skipped without a note but still counted, so the reported number matches the
    // line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty())
            continue;
        std::string error;
        if (auto event = ParseSessionLine(line, error))
            log.events.push_back(std::move(*event));
        else
            log.skippedLines.push_back(fmt::format("line {}: {}", number, error));
    }
    // Later steps use front() and back() as the session's start and end. The stable sort keeps
    // events with equal seconds in file order, so a start and an end logged at the same instant
    // stay paired.
    std::stable_sort(log.events.begin(), log.events.end(),
                     [](const SessionEvent& a, const SessionEvent& b) { return a.seconds < b.seconds; });
    return log;
}

namespace {

// A missing key and a value of another type both give an empty string, which callers treat as "not
// given".
std::string Text(const nlohmann::json& details, const char* key) {
    const auto found = details.find(key);
    return found != details.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Falls back to 0 for a missing or non-numeric value, so a malformed detail does not throw.
double Number(const nlohmann::json& details, const char* key) {
    const auto found = details.find(key);
    return found != details.end() && found->is_number() ? found->get<double>() : 0.0;
}

// One pass over the input, so the ampersands it adds are not escaped again: "<b>" becomes
// "&lt;b&gt;". Both kinds of quote are covered because the result may stand inside an attribute.
// Other bytes pass through, which leaves UTF-8 text intact.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A recording's file name as a relative link: percent-encoded but for the unreserved characters,
// so no name can leave its folder or the attribute.
std::string RecordingLink(std::string_view file) {
    std::string link;
    // Unsigned, so that bytes above 127 format as two hex digits instead of a negative number. "a
    // b/c.mp4" becomes "a%20b%2Fc.mp4".
    for (const unsigned char c : file) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        link += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    }
    return link.starts_with(".") ? "%2E" + link.substr(1) : link;
}

// Drops fractions and shows negative times as zero; hours are not padded. For 3725.9 the whole
// seconds are 3725, giving "1:02:05".
std::string Clock(double seconds) {
    const long whole = static_cast<long>(std::max(0.0, seconds));
    return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

// What an event says beyond its kind, for the table and the timeline's hover text.
std::string Summary(const SessionEvent& event) {
    std::string out;
    // Details of patient "Anna" and response "Help Me" read "patient: Anna, response: Help Me".
    // The result is not escaped; callers do that.
    for (const auto& [key, value] : event.details.items()) {
        if (!out.empty())
            out += ", ";
        out += key + ": ";
        // Strings appear without quotes and lists of strings are joined by commas; an empty list
        // adds nothing after its key. Other values are written as compact JSON, where the replace
        // handler substitutes invalid UTF-8 instead of throwing.
        if (value.is_string())
            out += value.get<std::string>();
        else if (value.is_array() &&
                 std::all_of(value.begin(), value.end(), [](auto& v) { return v.is_string(); })) {
            for (size_t i = 0; i < value.size(); ++i)
                out += (i ? ", " : "") + value[i].get<std::string>();
        } else
            out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return out;
}

// The values serve as row numbers from the top and as indexes into kLaneNames, so both lists must
// keep the same order. Count stays last because it gives the number of rows.
enum class Lane { Patients, Responses, Talk, Video, Link, Count };
constexpr const char* kLaneNames[] = {"Patients", "Responses", "Talk", "Video", "Link"};

// Kinds without a lane, such as "sessionStarted", are left off the timeline but still appear in
// the event table.
std::optional<Lane> LaneOf(const std::string& kind) {
    if (kind == "patientPicked" || kind == "patientListArrived")
        return Lane::Patients;
    if (kind == "responseSent" || kind == "responsesArrived")
        return Lane::Responses;
    if (kind == "talkStarted" || kind == "talkEnded")
        return Lane::Talk;
    if (kind == "headsetWatched" || kind == "streamStopped" || kind == "streamFailed")
        return Lane::Video;
    if (kind == "linkUp" || kind == "linkLost")
        return Lane::Link;
    return std::nullopt;
}

// The timeline: lanes of marks (single events) and bars (talk, a watched stream, the link down).
class Timeline {
public:
    // The minimum of one second keeps X from dividing by zero when the log is empty or all its
    // events are at 0.
    explicit Timeline(double length) : _length(std::max(length, 1.0)) {}

    // Takes a raw title and escapes it here, as Bar does; escaping it in the caller too would show
    // the entities as text.
    void Mark(Lane lane, double at, const std::string& colour, const std::string& title) {
        _body += fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="5" fill="{}"><title>{}</title></circle>)",
                             X(at), LaneMiddle(lane), colour, Escaped(title));
    }
    // A bar with a link opens `link` (a recording beside the report).
    void Bar(Lane lane, double from, double to, const std::string& colour, const std::string& title,
             const std::string& link = {}) {
        const double x = X(from);
        // The bar is 18 high and centred on its lane, hence the 9 subtracted. A width of at least
        // 2 keeps a momentary span visible.
        const std::string bar = fmt::format(
            R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="18" rx="3" fill="{}"><title>{}</title></rect>)",
            x, LaneMiddle(lane) - 9, std::max(X(to) - x, 2.0), colour, Escaped(title));
        // The link goes into the attribute as it is, so the caller must have encoded it already.
        _body += link.empty() ? bar : "<a href=\"" + link + "\">" + bar + "</a>";
    }

    // SVG paints later elements over earlier ones, so the lane backgrounds and ticks come first
    // and the collected marks and bars last.
    std::string Svg() const {
        std::string svg = fmt::format(
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {} {}" role="img" aria-label="Timeline">)",
            kWidth, Height());
        for (int lane = 0; lane < static_cast<int>(Lane::Count); ++lane) {
            const double top = kTop + lane * kLaneHeight;
            svg += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="{}"/>)", kLeft, top,
                               kWidth - kLeft - kRight, kLaneHeight, lane % 2 ? "#f3f5f4" : "#e8ecea");
            svg += fmt::format(R"(<text x="8" y="{:.1f}" class="lane">{}</text>)", top + kLaneHeight / 2 + 5,
                               kLaneNames[lane]);
        }
        const int ticks = 6;
        // Both ends are included, which makes seven ticks. In a 600-second session they are 100
        // seconds apart, and the second is labelled "0:01:40".
        for (int i = 0; i <= ticks; ++i) {
            const double at = _length * i / ticks;
            svg += fmt::format(R"(<line x1="{0:.1f}" x2="{0:.1f}" y1="{1}" y2="{2}" class="tick"/>)", X(at),
                               kTop, kTop + Lanes() * kLaneHeight + 4);
            svg += fmt::format(R"(<text x="{:.1f}" y="{}" class="axis" text-anchor="middle">{}</text>)",
                               X(at), kTop + Lanes() * kLaneHeight + 20, Clock(at));
        }
        return svg + _body + "</svg>";
    }

private:
    static constexpr int kWidth = 1000, kLeft = 100, kRight = 20, kTop = 10, kLaneHeight = 40;
    static int Lanes() { return static_cast<int>(Lane::Count); }
    // The extra 30 below the lanes holds the time labels, whose baseline is 20 below the last
    // lane. Five lanes give 10 + 200 + 30 = 240.
    static int Height() { return kTop + Lanes() * kLaneHeight + 30; }
    // Maps seconds onto the 880 units between the margins, clamping times outside the session to
    // its edges. With a length of 600, second 150 lands at 100 + 0.25 * 880 = 320.
    double X(double at) const {
        return kLeft + std::clamp(at / _length, 0.0, 1.0) * (kWidth - kLeft - kRight);
    }
    // Half a lane is added to reach the centre: Talk, at index 2, gives 10 + 2.5 * 40 = 110.
    static double LaneMiddle(Lane lane) { return kTop + (static_cast<int>(lane) + 0.5) * kLaneHeight; }

    double _length;
    std::string _body;
};

std::string TimelineSvg(const std::vector<SessionEvent>& events) {
    const double end = events.empty() ? 0.0 : events.back().seconds;
    Timeline timeline(end);
    // Each optional holds the start of a span still open. A start event fills it, the matching end
    // event draws the bar and clears it, and whatever is left after the loop is drawn up to the
    // last event.
    std::optional<double> talkFrom, linkDownFrom;
    struct Watching {
        double from;
        std::string headset;
        std::string link;
    };
    std::optional<Watching> watching;
    for (const SessionEvent& event : events) {
        const auto lane = LaneOf(event.kind);
        if (!lane)
            continue;
        const std::string title =
            Clock(event.seconds) + " " + event.kind + (event.details.empty() ? "" : ": ") + Summary(event);
        const std::string& kind = event.kind;
        if (kind == "talkStarted") {
            talkFrom = event.seconds;
        } else if (kind == "talkEnded") {
            // Without a recorded start, the start is worked back from the logged length: an end at
            // 90 with length 12 draws from 78.
            timeline.Bar(Lane::Talk, talkFrom.value_or(event.seconds - Number(event.details, "length")),
                         event.seconds, "#c0392b", title);
            talkFrom.reset();
        } else if (kind == "headsetWatched") {
            const std::string recording = Text(event.details, "recording");
            // The link is encoded once here and kept until the bar is drawn; no recording leaves
            // it empty, and the bar is then not clickable.
            watching = Watching{event.seconds, Text(event.details, "headset"),
                                recording.empty() ? std::string() : RecordingLink(recording)};
        } else if (kind == "streamStopped" || kind == "streamFailed") {
            // An end without a known start has no length, so Bar draws it at its minimum width.
            const double from = watching ? watching->from : event.seconds;
            timeline.Bar(Lane::Video, from, event.seconds, kind == "streamFailed" ? "#c0392b" : "#2e86c1",
                         title, watching ? watching->link : std::string());
            watching.reset();
        } else if (kind == "linkLost") {
            linkDownFrom = event.seconds;
            timeline.Mark(Lane::Link, event.seconds, "#c0392b", title);
        } else if (kind == "linkUp") {
            // A linkUp with no loss before it, such as a first connection, gets only its mark.
            if (linkDownFrom)
                timeline.Bar(Lane::Link, *linkDownFrom, event.seconds, "#f1948a", "link down until " + title);
            linkDownFrom.reset();
            timeline.Mark(Lane::Link, event.seconds, "#27ae60", title);
        } else {
            const bool arrival = kind == "patientListArrived" || kind == "responsesArrived";
            timeline.Mark(*lane, event.seconds, arrival ? "#7f8c8d" : "#117a65", title);
        }
    }
    if (talkFrom)
        timeline.Bar(Lane::Talk, *talkFrom, end, "#c0392b", "talking at the end");
    if (watching)
        timeline.Bar(Lane::Video, watching->from, end, "#2e86c1",
                     "watching " + watching->headset + " at the end", watching->link);
    if (linkDownFrom)
        timeline.Bar(Lane::Link, *linkDownFrom, end, "#f1948a", "link down at the end");
    return timeline.Svg();
}

// Inlined so that the page needs no other file. The class names must match those written by
// Timeline and SessionReportHtml.
constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.1em; margin-top: 1.6em; }
svg { width: 100%; max-width: 1000px; height: auto; }
svg .lane { font-size: 13px; fill: #333; } svg .axis { font-size: 11px; fill: #555; }
svg .tick { stroke: #bbb; stroke-width: 1; }
table { border-collapse: collapse; } td, th { border-bottom: 1px solid #ddd; padding: 4px 10px; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
.note { color: #8a4b00; }
.legend span { display: inline-block; width: 12px; height: 12px; border-radius: 6px; margin: 0 4px 0 14px; vertical-align: -1px; }
)";

// The colours repeat the literals passed to Mark and Bar in TimelineSvg, so a change there must be
// made here too.
constexpr const char* kLegend =
    R"(<p class="legend"><span style="background:#117a65"></span>picked, sent)"
    R"(<span style="background:#7f8c8d"></span>list arrived<span style="background:#c0392b"></span>talking, stream failed)"
    R"(<span style="background:#2e86c1"></span>watching<span style="background:#f1948a"></span>link down)"
    R"(<span style="background:#27ae60"></span>link up</p>)";

} // namespace

SessionCounts CountSession(const std::vector<SessionEvent>& events) {
    SessionCounts counts;
    std::optional<double> downFrom;
    for (const SessionEvent& event : events) {
        // Responses without a patient name are counted together under an empty name.
        if (event.kind == "responseSent")
            ++counts.responsesPerPatient[Text(event.details, "patient")];
        else if (event.kind == "talkEnded")
            counts.talkSeconds += std::max(0.0, Number(event.details, "length"));
        else if (event.kind == "linkLost" && !downFrom) {
            // Only the first loss of an outage gets here. Losses at 10 and 15 followed by a linkUp
            // at 40 count as one loss and 30 seconds down.
            downFrom = event.seconds;
            ++counts.linkLosses;
        } else if (event.kind == "linkUp" && downFrom) {
            counts.linkDownSeconds += event.seconds - *downFrom;
            downFrom.reset();
        }
    }
    // An outage from 50 in a log whose last event is at 80 adds 30 seconds.
    if (downFrom && !events.empty())
        counts.linkDownSeconds += events.back().seconds - *downFrom;
    return counts;
}

std::string SessionReportHtml(const SessionLog& log, const std::string& title) {
    const SessionCounts counts = CountSession(log.events);
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    html += "<title>Session " + Escaped(title) + "</title><style>" + kStyle + "</style></head><body>";
    html += "<h1>Session " + Escaped(title) + "</h1>";
    // The guard is needed because front() and back() are undefined on an empty list; such a log
    // still gets the other sections.
    if (!log.events.empty())
        html += fmt::format("<p>Began {}; {} events over {}.</p>", Escaped(log.events.front().time),
                            log.events.size(), Clock(log.events.back().seconds));
    // Both pieces are finished markup and must not be escaped again.
    html += "<h2>Timeline</h2>" + TimelineSvg(log.events) + kLegend;

    html += "<h2>Counts</h2><table><tr><th>Patient</th><th>Responses sent</th></tr>";
    // The map is ordered by key, so patients are listed in byte order of their names, not in order
    // of appearance.
    for (const auto& [patient, sent] : counts.responsesPerPatient)
        html += fmt::format("<tr><td>{}</td><td class=\"n\">{}</td></tr>", Escaped(patient), sent);
    html += fmt::format("</table><p>Talk time: {:.1f} s. Link losses: {}, down {:.1f} s in all.</p>",
                        counts.talkSeconds, counts.linkLosses, counts.linkDownSeconds);

    html += "<h2>Events</h2><table><tr><th>Time</th><th>Since start</th><th>Event</th><th>Details</th></tr>";
    for (const SessionEvent& event : log.events) {
        const std::string recording = Text(event.details, "recording");
        // Built as markup and placed after the escaped summary, since passing it through Escaped
        // would show the tag as text.
        const std::string link = recording.empty()
                                     ? std::string()
                                     : " <a href=\"" + RecordingLink(recording) + "\">the recording</a>";
        html += fmt::format("<tr><td>{}</td><td class=\"n\">{:.1f} s</td><td>{}</td><td>{}{}</td></tr>",
                            Escaped(event.time), event.seconds, Escaped(event.kind), Escaped(Summary(event)),
                            link);
    }
    html += "</table>";
    if (!log.skippedLines.empty()) {
        html += "<p class=\"note\">Lines that are not events were skipped:</p><ul>";
        for (const std::string& skipped : log.skippedLines)
            html += "<li>" + Escaped(skipped) + "</li>";
        html += "</ul>";
    }
    return html + "</body></html>\n";
}

} // namespace orvane
