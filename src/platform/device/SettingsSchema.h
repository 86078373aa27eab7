#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The table of every setting the program knows: its key, type, allowed values and built-in value.
// Keys are lowerCamelCase; a dot puts a key in a table (`discovery.port` is `port` in the TOML
// file's `[discovery]` table).
//
// Environment form of a key: "ORVANE_" + the key upper-cased, a dot becoming "_" and an "_" put
// between a lower-case letter or digit and the upper-case letter after it:
//   devicePortalUser          -> ORVANE_DEVICE_PORTAL_USER
//   discovery.port            -> ORVANE_DISCOVERY_PORT
//   discovery.interval -> ORVANE_DISCOVERY_INTERVAL
namespace orvane {

enum class SettingType { Bool, Int, Float, String };

using SettingValue = std::variant<bool, std::int64_t, double, std::string>;

struct SettingDefinition {
    std::string_view key;
    SettingType type = SettingType::String;
    // Absent: the key has no built-in value and stays unset until a source gives one.
    std::optional<SettingValue> defaultValue;
    // Int: inclusive bounds.
    std::int64_t intMinimum = INT64_MIN;
    std::int64_t intMaximum = INT64_MAX;
    // Float: inclusive bounds (values are finite).
    double floatMinimum = -std::numeric_limits<double>::max();
    double floatMaximum = std::numeric_limits<double>::max();
    // String: the allowed values; empty allows any text.
    std::vector<std::string_view> choices;
    // String: a dotted-decimal IPv4 address ("192.168.1.255"); names are not resolved.
    bool ipv4Address = false;
    // String: a further check of the text's form; returns why it is refused.
    std::optional<std::string> (*check)(std::string_view text) = nullptr;
    // String: a list, written with commas between the items; the settings file may give a TOML
    // array of strings instead.
    bool list = false;
    // Its value is registered with the log's redaction and never shown in an error.
    bool secret = false;
};

std::span<const SettingDefinition> SettingsSchema();
const SettingDefinition* FindSetting(std::string_view key);

// The environment variable that sets `key` (see the header comment).
std::string SettingEnvironmentName(std::string_view key);

// Variables with the "ORVANE_" prefix that the program reads but that are not settings.
std::span<const std::string_view> NonSettingEnvironmentNames();

std::string_view SettingTypeName(SettingType type);

} // namespace orvane
