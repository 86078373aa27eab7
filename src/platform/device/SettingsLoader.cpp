/*
 * Builds the settings by passing one Loading object through the sources, lowest precedence first,
 * so that a later value replaces an earlier one. Values go through Store or StoreText, which offer
 * them to Settings and then note the origin or add an error. A problem does not stop the load; it
 * is collected and reading goes on. The password file and the legacy link are checked after the
 * sources, since any of those may have set their keys. Finish moves the result out, so it must be
 * the last call.
 */
#include "platform/device/SettingsLoader.h"

#include "platform/device/BoundedFile.h"

#include <fmt/format.h>
#include <toml++/toml.h>

namespace orvane {
namespace {

constexpr std::string_view kPasswordKey = "devicePortalPassword";
constexpr std::string_view kPasswordFileKey = "devicePortalPasswordFile";
constexpr std::string_view kLegacyLinkKey = "legacyLink";
constexpr std::string_view kLegacyKeyKey = "legacyDiscovery.key";

// Serves the type error in ReadTable; bool, integer, float and string are worded as in
// SettingTypeName, giving "expected integer, got string".
std::string_view TomlTypeName(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::table:
        return "table";
    case toml::node_type::array:
        return "array";
    case toml::node_type::string:
        return "string";
    case toml::node_type::integer:
        return "integer";
    case toml::node_type::floating_point:
        return "float";
    case toml::node_type::boolean:
        return "bool";
    default:
        return "date or time";
    }
}

// value_exact does not convert between types, so 3 comes back as an integer and 3.0 as a double,
// whichever the setting wants. A table, an array or a date matches none of them and gives nothing,
// which ReadTable reports as a type error.
std::optional<SettingValue> TomlValue(const toml::node& node) {
    if (auto flag = node.value_exact<bool>())
        return *flag;
    if (auto number = node.value_exact<std::int64_t>())
        return *number;
    if (auto real = node.value_exact<double>())
        return *real;
    if (auto text = node.value_exact<std::string>())
        return *text;
    return std::nullopt;
}

// A list setting's TOML array of strings as its text form, the items joined by commas.
std::optional<SettingValue> TomlList(const toml::node& node) {
    const toml::array* array = node.as_array();
    if (array == nullptr)
        return std::nullopt;
    std::string joined;
    for (const toml::node& item : *array) {
        // One item that is not a string refuses the whole array.
        const std::optional<std::string> text = item.value_exact<std::string>();
        if (!text)
            return std::nullopt;
        joined += (joined.empty() ? "" : ",") + *text;
    }
    // An empty array selects nothing.
    return joined.empty() ? std::string("none") : joined;
}

// Tells a table that leads to settings from an unknown one. The dot must follow the path directly:
// "discovery" matches through "discovery.port", while "disc" starts the same key but meets an 'o'
// there. The size test comes first to keep that index inside the key.
bool IsTablePrefix(std::string_view path) {
    for (const auto& setting : SettingsSchema())
        if (setting.key.size() > path.size() && setting.key.starts_with(path) &&
            setting.key[path.size()] == '.')
            return true;
    return false;
}

// One load in progress: the settings so far, the errors so far and where each value came from.
class Loading {
public:
    void ReadFile(const std::filesystem::path& file, bool required) {
        std::error_code error;
        auto status = std::filesystem::status(file, error);
        // The default file may be absent; the empty path DefaultFile can return also ends here,
        // without an error.
        if (!std::filesystem::exists(status)) {
            if (required)
                Fail("", "--config", fmt::format("settings file {} does not exist", file.string()));
            return;
        }
        // toml++ reads a folder as an empty document.
        if (!std::filesystem::is_regular_file(status)) {
            Fail("", file.string(), "not a regular file");
            return;
        }
        try {
            // The whole file is parsed before its first value is stored, so a syntax error adds
            // one error and no settings from that file.
            ReadTable(toml::parse_file(file.string()), "", file.string());
        } catch (const toml::parse_error& failure) {
            // Line 0: the file could not be read at all.
            auto line = failure.source().begin.line;
            Fail("", line > 0 ? fmt::format("{}:{}", file.string(), line) : file.string(),
                 std::string(failure.description()));
        }
    }

    void ReadProgramSettings(const std::vector<ProgramSetting>& values) {
        for (const ProgramSetting& value : values) {
            if (FindSetting(value.key))
                Store(value.key, value.value, value.origin);
            else
                Fail(value.key, value.origin, "unknown setting");
        }
    }

    void ReadEnvironment(const std::map<std::string, std::string>& environment) {
        for (const auto& [name, text] : environment) {
            // HOME and the XDG variables share this map; only names with the prefix can be unknown
            // settings.
            if (!name.starts_with("ORVANE_"))
                continue;
            const SettingDefinition* setting = SettingForVariable(name);
            if (setting)
                StoreText(setting->key, text, name);
            else if (!IsNonSettingVariable(name))
                Fail("", name, "unknown setting");
        }
    }

    void ReadOverrides(const std::vector<std::string>& overrides) {
        for (const auto& text : overrides) {
            auto equals = text.find('=');
            // Without '=' the whole text becomes the error's key. The split is at the first '=',
            // so "deviceId=a=b" sets "a=b".
            if (equals == std::string::npos || equals == 0) {
                Fail(text.substr(0, equals), "--set", "malformed override: expected KEY=VALUE");
                continue;
            }
            StoreText(text.substr(0, equals), std::string_view(text).substr(equals + 1), "--set");
        }
    }

    // Needs the final state of both keys: a password from the environment and a password file
    // named in the settings file are a conflict, not a matter of precedence.
    void ReadPasswordFile() {
        if (!_settings.Has(kPasswordFileKey))
            return;
        // The path has no built-in value, so once Has is true a source has stored it and its
        // origin is known.
        const std::string& origin = _origins[std::string(kPasswordFileKey)];
        if (_settings.Has(kPasswordKey)) {
            Fail(std::string(kPasswordFileKey), origin,
                 fmt::format("give either {} or {}, not both", kPasswordKey, kPasswordFileKey));
            return;
        }
        const std::string& file = _settings.GetString(kPasswordFileKey);
        std::string password;
        std::error_code error;
        const FileRead read = std::filesystem::is_regular_file(file, error)
                                  ? ReadBoundedFile(file, SettingsLoader::kMaxPasswordFileBytes, password)
                                  : FileRead::CannotRead;
        if (read == FileRead::TooLarge) {
            Fail(std::string(kPasswordFileKey), origin,
                 fmt::format("the password file {} is larger than {} KiB", file,
                             SettingsLoader::kMaxPasswordFileBytes / 1024));
            return;
        }
        if (read != FileRead::Done) {
            Fail(std::string(kPasswordFileKey), origin,
                 fmt::format("cannot read the password file {}", file));
            return;
        }
        // The newline goes first because a CRLF ends in it: "pw\r\n" loses '\n', then '\r'. Just
        // one line ending is removed, so "pw\n\n" keeps a newline.
        if (password.ends_with('\n'))
            password.pop_back();
        if (password.ends_with('\r'))
            password.pop_back();
        // The password file's path becomes the origin, so a refused password is reported against
        // that file.
        Store(kPasswordKey, std::move(password), file);
    }

    // The legacy layer finds its server by the key alone: without one it would run and never connect.
    void CheckLegacyLink() {
        // The built-in value is false, so a true one came from a source and has an origin to
        // report.
        if (_settings.GetBool(kLegacyLinkKey) && !_settings.Has(kLegacyKeyKey))
            Fail(std::string(kLegacyLinkKey), _origins[std::string(kLegacyLinkKey)],
                 fmt::format("the legacy link needs {}, which is not set", kLegacyKeyKey));
    }

    SettingsLoadResult Finish() { return {std::move(_settings), std::move(_errors)}; }

private:
    // The prefix carries its dot: inside [discovery] it is "discovery.", and port becomes
    // "discovery.port".
    void ReadTable(const toml::table& table, const std::string& prefix, const std::string& file) {
        for (const auto& [name, node] : table) {
            std::string key = prefix + std::string(name.str());
            std::string origin = fmt::format("{}:{}", file, node.source().begin.line);
            // Settings are tried before tables, so a table given where a setting is expected is a
            // type error. A table that leads to no setting gives one error for itself, and its
            // contents are not visited.
            if (const SettingDefinition* setting = FindSetting(key)) {
                if (auto value = setting->list && node.is_array() ? TomlList(node) : TomlValue(node))
                    Store(key, std::move(*value), origin);
                else
                    Fail(key, origin,
                         fmt::format("expected {}{}, got {}", SettingTypeName(setting->type),
                                     setting->list ? " or array of strings" : "", TomlTypeName(node)));
            } else if (node.is_table() && IsTablePrefix(key)) {
                ReadTable(*node.as_table(), key + ".", file);
            } else {
                Fail(key, origin, "unknown setting");
            }
        }
    }

    // The origin changes only when the value is accepted, so a refused one leaves the earlier
    // source on record.
    void Store(std::string_view key, SettingValue value, const std::string& origin) {
        if (auto refusal = _settings.TrySet(key, std::move(value)))
            Fail(std::string(key), origin, *refusal);
        else
            _origins[std::string(key)] = origin;
    }

    void StoreText(std::string_view key, std::string_view text, const std::string& origin) {
        if (auto refusal = _settings.TrySetText(key, text))
            Fail(std::string(key), origin, *refusal);
        else
            _origins[std::string(key)] = origin;
    }

    void Fail(std::string key, std::string origin, std::string problem) {
        _errors.push_back({std::move(key), std::move(origin), std::move(problem)});
    }

    // Compares environment forms because that form cannot be turned back into a key: an underscore
    // may stand for a dot or come before a capital, so ORVANE_DISCOVERY_PORT fits both
    // discovery.port and discoveryPort. If two keys shared a form, the first in the table would
    // win.
    static const SettingDefinition* SettingForVariable(std::string_view name) {
        for (const auto& setting : SettingsSchema())
            if (SettingEnvironmentName(setting.key) == name)
                return &setting;
        return nullptr;
    }

    static bool IsNonSettingVariable(std::string_view name) {
        auto names = NonSettingEnvironmentNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    Settings _settings;
    std::vector<SettingError> _errors;
    std::map<std::string, std::string> _origins;
};

} // namespace

std::string SettingError::Text() const {
    if (key.empty())
        return fmt::format("{}: {}", origin, problem);
    return fmt::format("{}: {}: {}", origin, key, problem);
}

SettingsLoadResult SettingsLoader::Load(const SettingsSources& sources) {
    Loading loading;
    if (sources.configFile.empty())
        loading.ReadFile(DefaultFile(sources.environment), false);
    else
        loading.ReadFile(sources.configFile, true);
    loading.ReadProgramSettings(sources.programSettings);
    loading.ReadEnvironment(sources.environment);
    loading.ReadOverrides(sources.overrides);
    loading.ReadPasswordFile();
    loading.CheckLegacyLink();
    return loading.Finish();
}

std::filesystem::path SettingsLoader::DefaultFile(const std::map<std::string, std::string>& environment) {
    // An unset variable and an empty one both give an empty path, so they are treated alike below.
    auto variable = [&](const char* name) -> std::filesystem::path {
        auto found = environment.find(name);
        return found == environment.end() ? std::filesystem::path() : std::filesystem::path(found->second);
    };
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    std::filesystem::path config = variable("XDG_CONFIG_HOME");
    if (config.empty() || !config.is_absolute()) {
        // With HOME=/home/user and no usable XDG_CONFIG_HOME the result is
        // /home/user/.config/orvane-talk/settings.toml.
        std::filesystem::path home = variable("HOME");
        if (home.empty())
            return {};
        config = home / ".config";
    }
    return config / "orvane-talk" / "settings.toml";
}

} // namespace orvane
