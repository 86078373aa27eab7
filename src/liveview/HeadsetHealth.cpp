/*
 * Turns a portal's HTTP answer into a health value. FromAnswer sorts by status and passes the body
 * of an error-free 200 to ParseHeadsetBattery, which needs all four fields to pass Number or Flag.
 * Malformed input ends as an empty optional, not as an exception.
 */
#include "liveview/HeadsetHealth.h"

#include "platform/net/HttpFetcher.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace orvane {

namespace {

std::optional<double> Number(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<bool> Flag(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end())
        return std::nullopt;
    if (found->is_boolean())
        return found->get<bool>();
    // Only the integers 0 and 1 stand in for a boolean; 2 or 1.0 gives none.
    if (found->is_number_integer() && (*found == 0 || *found == 1))
        return *found == 1;
    return std::nullopt;
}

} // namespace

HeadsetHealth HeadsetHealth::FromAnswer(const HttpGetResult& answer) {
    if (answer.status == 401 || answer.status == 403)
        return {HeadsetReach::LoginRefused, std::nullopt};
    if (answer.status == 0)
        return {HeadsetReach::NoAnswer, std::nullopt};
    // Other statuses, such as 500, still prove that the portal answers, so only the battery stays
    // unknown.
    HeadsetHealth health{HeadsetReach::Reachable, std::nullopt};
    if (answer.status == 200 && answer.error == HttpGetError::None)
        health.battery = ParseHeadsetBattery(answer.body);
    return health;
}

std::optional<HeadsetBattery> ParseHeadsetBattery(std::string_view json) {
    // With exceptions switched off, a parse error yields a discarded value, which is_object
    // rejects.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    const std::optional<double> remaining = Number(parsed, "RemainingCapacity");
    const std::optional<double> maximum = Number(parsed, "MaximumCapacity");
    const std::optional<bool> charging = Flag(parsed, "Charging");
    const std::optional<bool> onPower = Flag(parsed, "AcOnline");
    if (!remaining || !maximum || !charging || !onPower || *remaining < 0 || *maximum <= 0)
        return std::nullopt;
    // 43500 of 50000 gives 87; 51000 of 50000 is capped at 1 and gives 100.
    const double percent = std::round(std::min(*remaining / *maximum, 1.0) * 100);
    return HeadsetBattery{static_cast<int>(percent), *charging, *onPower};
}

} // namespace orvane
