/*
 * Looks up icon font code points by name in a table built at compile time. Find runs a binary
 * search over the table and All hands out the same table, so both give one set of icons in one
 * order and share no mutable state.
 */
#include "app/render/IconCodepoints.h"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

// Code points of the Material Icons font (the codepoint map shipped with the font); sorted by name.
constexpr std::array kIcons = std::to_array<IconCodepoints::Entry>({
    {"arrow_back", 0xe5c4},
    {"arrow_drop_down", 0xe5c5},
    {"battery_alert", 0xe19c},
    {"battery_charging_full", 0xe1a3},
    {"battery_full", 0xe1a4},
    {"battery_unknown", 0xe1a6},
    {"check", 0xe5ca},
    {"chevron_left", 0xe5cb},
    {"chevron_right", 0xe5cc},
    {"close", 0xe5cd},
    {"cloud_done", 0xe2bf},
    {"cloud_off", 0xe2c1},
    {"error", 0xe000},
    {"expand_more", 0xe5cf},
    {"fiber_manual_record", 0xe061},
    {"fullscreen", 0xe5d0},
    {"fullscreen_exit", 0xe5d1},
    {"headset", 0xe310},
    {"history", 0xe889},
    {"info", 0xe88e},
    {"keyboard_voice", 0xe31d},
    {"link", 0xe157},
    {"link_off", 0xe16f},
    {"menu", 0xe5d2},
    {"mic", 0xe029},
    {"mic_none", 0xe02a},
    {"mic_off", 0xe02b},
    {"pause", 0xe034},
    {"people", 0xe7fb},
    {"person", 0xe7fd},
    {"play_arrow", 0xe037},
    {"record_voice_over", 0xe91f},
    {"refresh", 0xe5d5},
    {"screen_rotation", 0xe1c1},
    {"search", 0xe8b6},
    {"send", 0xe163},
    {"settings", 0xe8b8},
    {"signal_wifi_4_bar", 0xe1d8},
    {"signal_wifi_off", 0xe1da},
    {"skip_next", 0xe044},
    {"skip_previous", 0xe045},
    {"stop", 0xe047},
    {"sync", 0xe627},
    {"sync_problem", 0xe629},
    {"videocam", 0xe04b},
    {"videocam_off", 0xe04c},
    {"view_module", 0xe8f0},
    {"volume_mute", 0xe04e},
    {"volume_off", 0xe04f},
    {"volume_up", 0xe050},
    {"warning", 0xe002},
    {"wifi", 0xe63e},
    {"wifi_off", 0xe648},
});

// The search in Find needs this order, so an entry put in the wrong place stops the build. Names
// compare character by character and a prefix comes first: "mic" before "mic_none", "mic_none"
// before "mic_off".
static_assert(std::ranges::is_sorted(kIcons, {}, &IconCodepoints::Entry::name));

} // namespace

std::optional<char32_t> IconCodepoints::Find(std::string_view name) {
    const auto found = std::ranges::lower_bound(kIcons, name, {}, &Entry::name);
    // lower_bound gives the first name not less than the one asked for, which may be another icon
    // or the end: "mid" lands on "pause". Only an exact match counts.
    if (found == kIcons.end() || found->name != name)
        return std::nullopt;
    return found->codePoint;
}

std::span<const IconCodepoints::Entry> IconCodepoints::All() {
    // The span refers to static storage, so callers may keep it.
    return kIcons;
}

} // namespace orvane
