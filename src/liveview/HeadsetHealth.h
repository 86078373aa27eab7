#pragma once

#include <optional>
#include <string_view>

namespace orvane {

struct HttpGetResult;

// Whether a headset's device portal answers, and if not, why.
enum class HeadsetReach {
    Unchecked,    // not asked yet
    Reachable,    // the portal answered (any HTTP answer but a refused login)
    LoginRefused, // HTTP 401 or 403: the portal wants another login
    NoAnswer,     // no connection, no answer within the timeout, or no HTTP
    BadAddress,   // the address is not a host with an optional port: never asked
};

struct HeadsetBattery {
    int percent = 0; // 0..100
    bool charging = false;
    bool onPower = false; // AcOnline: a full battery on the charger is not charging

    friend bool operator==(const HeadsetBattery&, const HeadsetBattery&) = default;
};

// What the last poll of a headset's portal found.
struct HeadsetHealth {
    HeadsetReach reach = HeadsetReach::Unchecked;
    std::optional<HeadsetBattery> battery; // none: unknown

    friend bool operator==(const HeadsetHealth&, const HeadsetHealth&) = default;

    // The health a battery request's answer tells: the battery from a 200 answer's JSON only.
    static HeadsetHealth FromAnswer(const HttpGetResult& answer);
};

// The battery from the portal's /api/power/battery JSON: RemainingCapacity and MaximumCapacity
// (numbers, 0 <= remaining, 0 < maximum; a remaining above the maximum reads as full), Charging
// and AcOnline (0 or 1, or true or false). None when the text is no JSON object or any of the four
// is missing or of another kind: the battery is then unknown. Other fields are ignored.
std::optional<HeadsetBattery> ParseHeadsetBattery(std::string_view json);

} // namespace orvane
