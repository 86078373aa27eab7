/*
 * Holds typed values by key and checks each against its schema definition before storing it. Text
 * is first parsed by the key's type and then takes the same path as a typed value, through TrySet
 * and Refusal, so limits are checked in one place. The setters report an unknown key or a bad
 * value as a returned reason, while the getters throw. One shared instance, built on first use,
 * backs Current and Install.
 */
#include "platform/device/Settings.h"

#include "platform/device/Log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <stdexcept>

namespace orvane {
namespace {

// Indexes by the variant's active alternative, so kTypes must list the types in the same order as
// the alternatives of SettingValue. Reordering one without the other would make Refusal compare
// the wrong types.
SettingType TypeOf(const SettingValue& value) {
    static constexpr SettingType kTypes[] = {SettingType::Bool, SettingType::Int, SettingType::Float,
                                             SettingType::String};
    return kTypes[value.index()];
}

std::string Shown(const SettingDefinition& setting, const SettingValue& value) {
    if (setting.secret)
        return "(hidden)";
    return std::visit(
        [](const auto& v) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return fmt::format("\"{}\"", v);
            else
                return fmt::format("{}", v);
        },
        value);
}

std::string ShownText(const SettingDefinition& setting, std::string_view text) {
    return setting.secret ? std::string("(hidden)") : fmt::format("\"{}\"", text);
}

// The reason `value` does not fit `setting`, if any.
std::optional<std::string> Refusal(const SettingDefinition& setting, const SettingValue& value) {
    // Comes first because the branches below pick their limits by the value's own type: an integer
    // held against a float key would otherwise be measured by intMinimum and intMaximum.
    if (TypeOf(value) != setting.type)
        return fmt::format("expected {}, got {}", SettingTypeName(setting.type),
                           SettingTypeName(TypeOf(value)));
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        if (*number < setting.intMinimum || *number > setting.intMaximum)
            return fmt::format("{} is out of range {}..{}", *number, setting.intMinimum, setting.intMaximum);
    } else if (const auto* real = std::get_if<double>(&value)) {
        // NaN compares false with both limits and would pass the range test below, so it has to be
        // caught here. Text such as "inf" or "nan" parses as a double and is also stopped at this
        // point.
        if (!std::isfinite(*real))
            return fmt::format("{} is not a finite number", *real);
        if (*real < setting.floatMinimum || *real > setting.floatMaximum)
            return fmt::format("{} is out of range {}..{}", *real, setting.floatMinimum,
                               setting.floatMaximum);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        // An empty list of choices means the text is not restricted to a list.
        if (!setting.choices.empty() &&
            std::find(setting.choices.begin(), setting.choices.end(), *text) == setting.choices.end())
            return fmt::format("{} is not one of {}", Shown(setting, value),
                               fmt::join(setting.choices, ", "));
        in_addr address{};
        if (setting.ipv4Address && inet_pton(AF_INET, text->c_str(), &address) != 1)
            return fmt::format("{} is not an IPv4 address (dotted decimal, as 192.168.1.255)",
                               Shown(setting, value));
        // The returned reason is appended to the shown value, so a check should word it as the
        // rest of a sentence, for example "is too long".
        if (setting.check)
            if (std::optional<std::string> refusal = setting.check(*text))
                return fmt::format("{} {}", Shown(setting, value), *refusal);
    }
    return std::nullopt;
}

// The number spelled by all of `text`, or why there is none.
template <typename T>
std::variant<T, std::string> ParseNumber(const SettingDefinition& setting, std::string_view text) {
    T number{};
    // from_chars skips no leading spaces and stops at the first character that does not fit.
    // "12ms" gives 12 with `end` at the "m", which the comparison with the end of the text turns
    // into a refusal.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::result_out_of_range)
        return fmt::format("{} is out of range", ShownText(setting, text));
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return fmt::format("{} is not {}", ShownText(setting, text),
                           std::is_integral_v<T> ? "an integer" : "a number");
    return number;
}

std::optional<bool> ParseBool(std::string_view text) {
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

const SettingDefinition& DefinitionOrThrow(std::string_view key) {
    const SettingDefinition* setting = FindSetting(key);
    if (!setting)
        throw std::logic_error(fmt::format("unknown setting {}", key));
    return *setting;
}

} // namespace

Settings::Settings() {
    // A key without a built-in value gets no entry at all, which is what makes Has return false
    // and Get throw until something is stored.
    for (const auto& setting : SettingsSchema())
        if (setting.defaultValue)
            _values.emplace(setting.key, *setting.defaultValue);
}

namespace {
Settings& InstalledSettings() {
    static Settings installed;
    return installed;
}
} // namespace

const Settings& Settings::Current() {
    return InstalledSettings();
}

void Settings::Install(Settings settings) {
    // Assigns into the same object, so a reference from Current stays valid and shows the new
    // values. A string reference obtained earlier from GetString does not survive the replacement.
    InstalledSettings() = std::move(settings);
}

bool Settings::Has(std::string_view key) const {
    DefinitionOrThrow(key);
    return _values.find(key) != _values.end();
}

template <typename T> const T& Settings::Get(std::string_view key) const {
    const SettingDefinition& setting = DefinitionOrThrow(key);
    auto found = _values.find(key);
    if (found == _values.end())
        throw std::logic_error(fmt::format("setting {} has no value", key));
    // Matches the exact stored type with no conversion: GetFloat on an integer key throws, even
    // though TrySet accepts an integer for a float key.
    const T* value = std::get_if<T>(&found->second);
    if (!value)
        throw std::logic_error(fmt::format("setting {} is of type {}", key, SettingTypeName(setting.type)));
    return *value;
}

const std::string& Settings::GetString(std::string_view key) const {
    return Get<std::string>(key);
}
std::int64_t Settings::GetInt(std::string_view key) const {
    return Get<std::int64_t>(key);
}
double Settings::GetFloat(std::string_view key) const {
    return Get<double>(key);
}
bool Settings::GetBool(std::string_view key) const {
    return Get<bool>(key);
}

std::optional<std::string> Settings::TrySet(std::string_view key, SettingValue value) {
    const SettingDefinition* setting = FindSetting(key);
    if (!setting)
        return std::string("unknown setting");
    // Must run before Refusal, whose type check would reject the integer. For a float key, 5
    // becomes 5.0 and is then held to the float limits; a double for an integer key is not
    // converted.
    if (const auto* number = std::get_if<std::int64_t>(&value); number && setting->type == SettingType::Float)
        value = static_cast<double>(*number);
    if (auto refusal = Refusal(*setting, value))
        return refusal;
    // Has to precede the move below, which would leave the text empty. std::get throws for any
    // other type, so a secret key must be a string setting.
    if (setting->secret)
        log::AddSecret(std::get<std::string>(value));
    _values.insert_or_assign(std::string(key), std::move(value));
    return std::nullopt;
}

std::optional<std::string> Settings::TrySetText(std::string_view key, std::string_view text) {
    const SettingDefinition* setting = FindSetting(key);
    if (!setting)
        return std::string("unknown setting");
    switch (setting->type) {
    case SettingType::Bool:
        if (auto flag = ParseBool(text))
            return TrySet(key, *flag);
        return fmt::format("{} is not a bool (true, false, 1 or 0)", ShownText(*setting, text));
    case SettingType::Int:
        return TrySetNumber<std::int64_t>(*setting, text);
    case SettingType::Float:
        return TrySetNumber<double>(*setting, text);
    case SettingType::String:
        return TrySet(key, std::string(text));
    }
    return std::nullopt;
}

template <typename T>
std::optional<std::string> Settings::TrySetNumber(const SettingDefinition& setting, std::string_view text) {
    // Parsing settles only whether the text is a number of type T; the setting's own limits are
    // applied by TrySet. With a maximum of 65535, "70000" parses and is then refused as out of
    // range.
    auto parsed = ParseNumber<T>(setting, text);
    if (auto* problem = std::get_if<std::string>(&parsed))
        return std::move(*problem);
    return TrySet(setting.key, std::get<T>(parsed));
}

void Settings::Set(std::string_view key, SettingValue value) {
    // The refusal text does not name the key, so it is added here. The old value is still in place
    // when this throws.
    if (auto refusal = TrySet(key, std::move(value)))
        throw std::invalid_argument(fmt::format("{}: {}", key, *refusal));
}

} // namespace orvane
