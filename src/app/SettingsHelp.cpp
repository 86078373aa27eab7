/*
 * Joins two sources by key: the settings schema gives the order, types, ranges and defaults, and
 * the constant table here gives the wording. Text walks the schema and sets out each entry from
 * its key, what Shown makes of its definition, and its environment variable with Meaning's words.
 * The text is built anew on each call and depends only on the schema, the table and the width.
 */
#include "app/SettingsHelp.h"

#include "platform/device/SettingsSchema.h"

#include <fmt/format.h>
#include <utility>

namespace orvane {
namespace {

// Keys must match the schema's spelling exactly. A schema key without an entry here is still
// listed, with just its environment variable; an entry whose key is not in the schema never
// appears in the help text.
constexpr std::pair<std::string_view, std::string_view> kMeanings[] = {
    {"devicePortalUser", "user name of the headsets' device portal (live video)"},
    {"devicePortalPassword", "password of the headsets' device portal; prefer devicePortalPasswordFile"},
    {"devicePortalPasswordFile", "file holding the device portal's password (one trailing newline dropped)"},
    {"testHeadsetAddress", "address of a test headset's stream for the test panel"},
    {"localAddressProbeHost", "public internet address used to learn this device's local address"},
    {"recordLibraryName", "library name the scenario records carry in their binary payloads"},
    {"fixedDeltaTime", "seconds between fixed steps of the frame loop"},
    {"legacyLink", "also run the legacy networking layer (file sync)"},
    {"logLevel", "least severe log lines shown on the console; the log file takes debug and up"},
    {"deviceId", "this device's unique identifier (default: derived from the machine and user)"},
    {"discovery.port", "UDP port the controller answers LAN discovery on"},
    {"discovery.interval", "seconds between discovery requests while searching"},
    {"discovery.handshake", "the installation's discovery handshake number (required; --demo sets it)"},
    {"discovery.broadcastAddress", "address discovery requests are broadcast to"},
    {"discovery.interfaces",
     "interfaces whose subnets also get directed discovery broadcasts: all, none, or names (eth0,wlan0)"},
    {"controller.address", "connect to this controller, HOST or HOST:PORT, instead of searching for one"},
    {"controller.remember", "remember the last controller found and try it first at the next start"},
    {"transport.port", "port of the link's transport (the controller's side)"},
    {"link.timeout", "seconds of silence after which the link counts as lost"},
    {"legacyDiscovery.port", "UDP port of the legacy layer's discovery broadcasts"},
    {"legacyDiscovery.key", "the legacy layer's discovery key"},
    {"legacyDiscovery.version", "the legacy layer's discovery version"},
    {"legacyDiscovery.subVersion", "the legacy layer's discovery sub-version"},
    {"legacyDiscovery.broadcastAddress", "address of the legacy layer's discovery broadcasts"},
    {"legacyDiscovery.interval", "seconds between a legacy server's discovery broadcasts"},
    {"legacyTransport.port", "port of the legacy layer's transport"},
    {"legacyFileSync.netId",
     "network instance id of the file-sync object (the controller's scene uses the same)"},
    {"permissions.refuseRecordAudio", "refuse the microphone permission (for tests)"},
    {"voice.releaseTail",
     "milliseconds push-to-talk keeps sending after the release, so the last word is not clipped"},
    {"session.record", "keep the session record (each action and link event) for the debrief; see --report"},
    {"session.recordVideo",
     "also keep the stream watched in the main player, as MP4 beside the session record"},
    {"window.renderer", "what draws the window: OpenGL, the CPU, or auto (the CPU where GL has no GPU)"},
    {"media.maxPictureWidth", "widest video picture played; a stream of wider ones is refused"},
    {"media.maxPictureHeight", "tallest video picture played; a stream of taller ones is refused"},
};

// Describes the accepted values, then the default if there is one. The first case that fits wins:
// choices, integer range, float range, address. An integer setting bounded by 1 and 10 with
// default 5 gives its type name followed by " 1..10, default 5".
std::string Shown(const SettingDefinition& setting) {
    std::string type(SettingTypeName(setting.type));
    if (!setting.choices.empty()) {
        // Choices replace the type name instead of following it: "a" and "b" give "a|b". The
        // cleared string also tells the loop when to leave out the separator, before the first
        // choice.
        type.clear();
        for (std::string_view choice : setting.choices) {
            if (!type.empty())
                type += '|';
            type += choice;
        }
    } else if (setting.type == SettingType::Int && setting.intMinimum != INT64_MIN) {
        // An integer whose minimum is INT64_MIN counts as having no range and does not come here,
        // even if its maximum is set; it goes on to the address check.
        type += fmt::format(" {}..{}", setting.intMinimum, setting.intMaximum);
    } else if (setting.type == SettingType::Float) {
        // Floats have no such test for a missing range: their bounds are printed whatever they
        // are.
        type += fmt::format(" {}..{}", setting.floatMinimum, setting.floatMaximum);
    } else if (setting.ipv4Address) {
        type += " (IPv4 address)";
    }
    // Without a default the text ends after the type, so a reader can tell an unset value from an
    // empty one, which is shown as a pair of quotes.
    if (!setting.defaultValue)
        return type;
    const std::string value = std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The type is chosen at compile time, so only the branch that fits the held type is
            // instantiated; the quoting would not compile for a number.
            if constexpr (std::is_same_v<V, std::string>)
                return "\"" + v + "\"";
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else
                return fmt::format("{}", v);
        },
        *setting.defaultValue);
    return type + ", default " + value;
}

} // namespace

// A linear search that returns the first match. The view points at a string literal, so it stays
// valid for the whole run.
std::string_view SettingsHelp::Meaning(std::string_view key) {
    for (const auto& [known, meaning] : kMeanings)
        if (known == key)
            return meaning;
    return {};
}

std::string SettingsHelp::Text(std::size_t width) {
    std::string text = "Settings (--set KEY=VALUE, the environment variable, or the settings file\n"
                       "$XDG_CONFIG_HOME/orvane-talk/settings.toml; see docs/settings.md):\n";
    // A column of keys where it leaves half of the width to the rest, else each key on a line of its own.
    constexpr std::size_t kKeyColumn = 34;
    // Indent, key column and one space take 37 columns, so the table needs a width of at least 74:
    // 80 / 2 = 40 is enough, 73 / 2 = 36 is not.
    const bool table = 2 + kKeyColumn + 1 <= width / 2;
    for (const SettingDefinition& setting : SettingsSchema()) {
        // The colon is added only when there is a meaning to follow it, so an undescribed key does
        // not end in a stray one.
        const std::string meaning = SettingEnvironmentName(setting.key) +
                                    (Meaning(setting.key).empty() ? "" : ": ") +
                                    std::string(Meaning(setting.key));
        // In the table, the second line pads an empty string to the key column, which puts the
        // meaning right under the type. The width comes from the argument after each padded value,
        // so the two must stay paired. A key longer than the column is not cut; it pushes its type
        // to the right.
        if (table)
            text += fmt::format("  {:<{}} {}\n  {:<{}} {}\n", setting.key, kKeyColumn, Shown(setting), "",
                                kKeyColumn, meaning);
        else
            text += fmt::format("  {}\n      {}\n      {}\n", setting.key, Shown(setting), meaning);
    }
    return text;
}

} // namespace orvane
