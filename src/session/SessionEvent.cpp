/*
 * Converts session events to JSON lines and back, and formats the time texts that go with them.
 * Writing puts the three fixed members first and the kind's own members after them; parsing checks
 * the fixed three and gathers the rest into details. Both time formats break the clock down
 * through LocalTime, so they follow the process's time zone.
 */
#include "session/SessionEvent.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>

namespace orvane {

std::string ToJsonLine(const SessionEvent& event) {
    nlohmann::ordered_json line;
    // Rounded to milliseconds: 12.34567 becomes 12346 / 1000 = 12.346.
    line["seconds"] = std::round(event.seconds * 1000.0) / 1000.0;
    line["time"] = event.time;
    line["kind"] = event.kind;
    // A detail named like a fixed member is dropped, so it cannot overwrite that member.
    for (const auto& [key, value] : event.details.items())
        if (!line.contains(key))
            line[key] = value;
    // Indent -1 keeps the object on one line; the replace handler substitutes U+FFFD where the
    // default one would throw on invalid UTF-8.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<SessionEvent> ParseSessionLine(std::string_view line, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value.
    const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    const auto seconds = parsed.find("seconds");
    const auto time = parsed.find("time");
    const auto kind = parsed.find("kind");
    if (seconds == parsed.end() || !seconds->is_number() || time == parsed.end() || !time->is_string() ||
        kind == parsed.end() || !kind->is_string()) {
        error = "no \"seconds\", \"time\" and \"kind\"";
        return std::nullopt;
    }
    SessionEvent event;
    event.seconds = seconds->get<double>();
    event.time = time->get<std::string>();
    event.kind = kind->get<std::string>();
    for (const auto& [key, value] : parsed.items())
        if (key != "seconds" && key != "time" && key != "kind")
            event.details[key] = value;
    return event;
}

namespace {

std::tm LocalTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

} // namespace

std::string IsoWallClock(std::chrono::system_clock::time_point when) {
    const std::tm local = LocalTime(when);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    // tm_gmtoff counts seconds east of UTC. The sign is split off so both parts print unsigned:
    // -12600 gives -210 minutes, then 210 / 60 = 3 and 210 % 60 = 30, printed as -03:30.
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}{}{:02}:{:02}", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                       millis < 0 ? millis + 1000 : millis, offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                       magnitude % 60);
}

std::string FileStamp(std::chrono::system_clock::time_point when) {
    const std::tm local = LocalTime(when);
    return fmt::format("{:04}-{:02}-{:02}T{:02}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace orvane
