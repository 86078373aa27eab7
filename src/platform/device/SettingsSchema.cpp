/*
 * Keeps the known settings as one table, built on first use and unchanged afterwards, and answers
 * lookups by walking it. The builder functions each fill in one kind of row on top of Definition,
 * so a row states little more than its key, built-in value and limits. The limits are only
 * recorded here, for other code to apply. The views and pointers handed out refer to static data,
 * so callers need not copy them.
 */
#include "platform/device/SettingsSchema.h"

#include "platform/address/InterfaceSelection.h"
#include "platform/address/NetworkUri.h"

#include <algorithm>
#include <cctype>

namespace orvane {
namespace {

// The key is kept as a view, so it must point at text that outlives the table, as the string
// literals there do. Fields that a builder leaves alone keep the defaults of SettingDefinition.
SettingDefinition Definition(std::string_view key, SettingType type) {
    SettingDefinition setting;
    setting.key = key;
    setting.type = type;
    return setting;
}

// Leaving out the value keeps the setting unset until a source gives it, which is not the same as
// an empty string.
SettingDefinition String(std::string_view key, std::optional<std::string> value = std::nullopt) {
    SettingDefinition setting = Definition(key, SettingType::String);
    if (value)
        setting.defaultValue = *value;
    return setting;
}

SettingDefinition Secret(std::string_view key) {
    SettingDefinition setting = String(key);
    setting.secret = true;
    return setting;
}

// The built-in value is not compared with the choices, so a new row must list it among them.
SettingDefinition Choice(std::string_view key, std::string value, std::vector<std::string_view> choices) {
    SettingDefinition setting = String(key, std::move(value));
    setting.choices = std::move(choices);
    return setting;
}

SettingDefinition Bool(std::string_view key, bool value) {
    SettingDefinition setting = Definition(key, SettingType::Bool);
    setting.defaultValue = value;
    return setting;
}

// An absent value leaves the setting unset; legacyDiscovery.key depends on this, since the loader
// tests whether it was given at all.
SettingDefinition Int(std::string_view key, std::optional<std::int64_t> value,
                      std::int64_t minimum = INT64_MIN, std::int64_t maximum = INT64_MAX) {
    SettingDefinition setting = Definition(key, SettingType::Int);
    setting.intMinimum = minimum;
    setting.intMaximum = maximum;
    if (value)
        setting.defaultValue = *value;
    return setting;
}

SettingDefinition Float(std::string_view key, double value, double minimum, double maximum) {
    SettingDefinition setting = Definition(key, SettingType::Float);
    setting.defaultValue = value;
    setting.floatMinimum = minimum;
    setting.floatMaximum = maximum;
    return setting;
}

SettingDefinition Ipv4Address(std::string_view key, std::string value) {
    SettingDefinition setting = String(key, std::move(value));
    setting.ipv4Address = true;
    return setting;
}

// HOST or HOST:PORT that the link can connect to; the port is not needed for the check.
SettingDefinition LinkAddress(std::string_view key) {
    SettingDefinition setting = String(key);
    // The check field is a plain function pointer, so this lambda cannot capture anything.
    setting.check = [](std::string_view text) -> std::optional<std::string> {
        NetResult<NetworkUri> address = NetworkUri::FromHostPort(text, 1);
        if (address)
            return std::nullopt;
        return "is not HOST or HOST:PORT: " + address.Error();
    };
    return setting;
}

SettingDefinition Interfaces(std::string_view key, std::string value) {
    SettingDefinition setting = String(key, std::move(value));
    // Lets the settings file give an array: the loader turns ["eth0", "wlan0"] into "eth0,wlan0",
    // the same text a single string would hold.
    setting.list = true;
    setting.check = [](std::string_view text) -> std::optional<std::string> {
        NetResult<InterfaceSelection> selection = InterfaceSelection::Parse(text);
        if (selection)
            return std::nullopt;
        return "is not \"all\", \"none\" or interface names: " + selection.Error();
    };
    return setting;
}

// Seconds between discovery datagrams, and of silence before a link counts as lost: from ten a
// second (loopback tests) to an hour.
constexpr double kShortestInterval = 0.1;
constexpr double kLongestInterval = 3600;

// A dotted key also makes its table known to the loader. A plain key must not share a table's
// name: a setting "link" beside "link.timeout" would make the loader take the whole [link] table
// as that setting's value and refuse it. Keys must be unique, because FindSetting stops at the
// first match.
const std::vector<SettingDefinition>& Table() {
    static const std::vector<SettingDefinition> table = {
        String("devicePortalUser"),
        Secret("devicePortalPassword"),
        String("devicePortalPasswordFile"),
        String("testHeadsetAddress"),
        String("localAddressProbeHost"),
        String("recordLibraryName", "ScenarioRecords"),
        Float("fixedDeltaTime", 0.02, 0.001, 1),
        Bool("legacyLink", false),
        Choice("logLevel", "warning", {"verbose", "debug", "warning", "error"}),
        String("deviceId"),
        Int("discovery.port", 47777, 1, 65535),
        Float("discovery.interval", 3.0, kShortestInterval, kLongestInterval),
        Int("discovery.handshake", std::nullopt),
        Ipv4Address("discovery.broadcastAddress", "255.255.255.255"),
        Interfaces("discovery.interfaces", "all"),
        LinkAddress("controller.address"),
        Bool("controller.remember", true),
        Int("transport.port", 7777, 1, 65535),
        Float("link.timeout", 3.0, kShortestInterval, kLongestInterval),
        Int("legacyDiscovery.port", 47777, 1, 65535),
        Int("legacyDiscovery.key", std::nullopt, INT32_MIN, INT32_MAX),
        Int("legacyDiscovery.version", 1, INT32_MIN, INT32_MAX),
        Int("legacyDiscovery.subVersion", 1, INT32_MIN, INT32_MAX),
        Ipv4Address("legacyDiscovery.broadcastAddress", "255.255.255.255"),
        Float("legacyDiscovery.interval", 1.0, kShortestInterval, kLongestInterval),
        Int("legacyTransport.port", 7778, 1, 65535),
        Int("legacyFileSync.netId", 1, 1, UINT32_MAX),
        Bool("permissions.refuseRecordAudio", false),
        Int("voice.releaseTail", 200, 0, 1000),
        Bool("session.record", true),
        Bool("session.recordVideo", false),
        Choice("window.renderer", "auto", {"auto", "opengl", "software"}),
        Int("media.maxPictureWidth", 3840, 1, 65535),
        Int("media.maxPictureHeight", 2160, 1, 65535),
    };
    return table;
}

// Full names, prefix included. The loader reports an ORVANE_ variable that is neither a setting
// nor listed here as unknown.
constexpr std::string_view kNonSettingEnvironmentNames[] = {"ORVANE_ASSET_DIR"};

} // namespace

std::span<const SettingDefinition> SettingsSchema() {
    return Table();
}

const SettingDefinition* FindSetting(std::string_view key) {
    const auto& table = Table();
    auto found = std::find_if(table.begin(), table.end(),
                              [&](const SettingDefinition& setting) { return setting.key == key; });
    return found == table.end() ? nullptr : &*found;
}

std::string SettingEnvironmentName(std::string_view key) {
    std::string name = "ORVANE_";
    for (size_t i = 0; i < key.size(); ++i) {
        // The <cctype> functions are undefined for negative char values, hence the unsigned type.
        unsigned char c = static_cast<unsigned char>(key[i]);
        // The 0 before the first character is neither a lower-case letter nor a digit, so a
        // leading capital gets no extra underscore after the prefix.
        unsigned char previous = i > 0 ? static_cast<unsigned char>(key[i - 1]) : 0;
        if (c == '.') {
            name.push_back('_');
            continue;
        }
        // A capital right after a dot adds no second underscore, and a run of capitals stays
        // together: "fooURL" would give ORVANE_FOO_URL.
        if (std::isupper(c) && (std::islower(previous) || std::isdigit(previous)))
            name.push_back('_');
        name.push_back(static_cast<char>(std::toupper(c)));
    }
    return name;
}

std::span<const std::string_view> NonSettingEnvironmentNames() {
    return kNonSettingEnvironmentNames;
}

std::string_view SettingTypeName(SettingType type) {
    switch (type) {
    case SettingType::Bool:
        return "bool";
    case SettingType::Int:
        return "integer";
    case SettingType::Float:
        return "float";
    case SettingType::String:
        return "string";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // can warn about a new type left unhandled.
    return "string";
}

} // namespace orvane
