#pragma once

#include "platform/device/SettingsSchema.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The program's typed settings: every key of SettingsSchema, starting at its built-in value.
// SettingsLoader fills one from the settings file, the environment and the command line.
//
// Values are checked on the way in, so a getter never sees a value of the wrong type or out of
// range. Asking for an unknown key, for the wrong type, or for a key that has no value (check
// `Has` for keys without a built-in value) is a bug in the caller and throws std::logic_error.
// Values of secret keys are registered with the log's redaction as soon as they are stored.
//
//   if (settings.Has("testHeadsetAddress"))
//       address = settings.GetString("testHeadsetAddress");
//   auto port = settings.GetInt("discovery.port");
//
// Not synchronised: fill it before other threads read it.
namespace orvane {

class Settings {
public:
    Settings();

    // The program's settings, installed once at start-up before any other thread runs; the
    // built-in values until then. Components that read a setting at run time use this.
    static const Settings& Current();
    static void Install(Settings settings);

    bool Has(std::string_view key) const;
    const std::string& GetString(std::string_view key) const;
    std::int64_t GetInt(std::string_view key) const;
    double GetFloat(std::string_view key) const;
    bool GetBool(std::string_view key) const;

    // Checks and stores a value; on refusal returns why (the value itself hidden for secrets) and
    // keeps the old one. An integer is accepted for a float key.
    std::optional<std::string> TrySet(std::string_view key, SettingValue value);
    // Parses text by the key's type (bool: true, false, 1, 0), then stores it like TrySet.
    std::optional<std::string> TrySetText(std::string_view key, std::string_view text);
    // For tests: TrySet that throws std::invalid_argument on refusal.
    void Set(std::string_view key, SettingValue value);

private:
    template <typename T> const T& Get(std::string_view key) const;
    template <typename T>
    std::optional<std::string> TrySetNumber(const SettingDefinition& setting, std::string_view text);

    std::map<std::string, SettingValue, std::less<>> _values;
};

} // namespace orvane
