/*
 * Words a session event for display, choosing the sentence by its kind and filling it from the
 * details. Details can come from a parsed file, so Member and Count check presence and type first
 * and fall back to an empty text or 0 instead of throwing.
 */
#include "session/SessionEventText.h"

#include <fmt/format.h>

namespace orvane {
namespace {

std::string Member(const SessionEvent& event, const char* key) {
    const auto found = event.details.find(key);
    return found != event.details.end() && found->is_string() ? found->get<std::string>() : std::string();
}

size_t Count(const SessionEvent& event, const char* key) {
    const auto found = event.details.find(key);
    return found != event.details.end() && found->is_array() ? found->size() : 0;
}

} // namespace

std::string EventText(const SessionEvent& event) {
    const std::string& kind = event.kind;
    if (kind == "sessionStarted")
        return "Session started";
    if (kind == "patientPicked")
        return "Patient: " + Member(event, "patient");
    if (kind == "responseSent")
        return fmt::format("Sent \"{}\" for {}", Member(event, "response"), Member(event, "patient"));
    if (kind == "talkStarted")
        return "Talking";
    if (kind == "talkEnded") {
        // Without a numeric length the text is just "Talked"; a length of 3.14159 gives "Talked
        // 3.1 s".
        const auto length = event.details.find("length");
        return length != event.details.end() && length->is_number()
                   ? fmt::format("Talked {:.1f} s", length->get<double>())
                   : "Talked";
    }
    if (kind == "headsetWatched")
        return "Watching " + Member(event, "headset");
    if (kind == "streamStopped")
        return "Stopped watching " + Member(event, "headset");
    if (kind == "streamFailed") {
        // A recorded reason replaces the whole sentence; the headset is named only when the reason
        // is absent, empty or not a string.
        const std::string reason = Member(event, "reason");
        return reason.empty() ? Member(event, "headset") + "'s stream failed" : reason;
    }
    if (kind == "linkUp")
        return "Connected to " + Member(event, "address");
    if (kind == "linkLost")
        return "Link lost";
    if (kind == "patientListArrived") {
        // Only exactly 1 is singular, so a missing list reads "0 patients arrived".
        const size_t patients = Count(event, "names");
        return fmt::format("{} patient{} arrived", patients, patients == 1 ? "" : "s");
    }
    if (kind == "responsesArrived") {
        const size_t responses = Count(event, "responses");
        return fmt::format("{} response{} arrived", responses, responses == 1 ? "" : "s");
    }
    // A kind without wording here shows under its raw name.
    return kind;
}

std::string TimeOfDay(const SessionEvent& event) {
    // "2027-01-02T10:15:30.123+01:00"
    const std::string& time = event.time;
    // Nineteen characters reach the end of the seconds. The separators at 10, 13 and 16 fix the
    // layout, so eight characters from 11 give "10:15:30"; the digits themselves are not checked.
    if (time.size() < 19 || time[10] != 'T' || time[13] != ':' || time[16] != ':')
        return {};
    return time.substr(11, 8);
}

} // namespace orvane
