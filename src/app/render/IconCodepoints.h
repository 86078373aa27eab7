#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace orvane {

// Material icon names to the icon font's code points, for the icons the remote shows (playback,
// volume, full screen, microphone, link states, people, lists, notices). Names are the font's
// own ("play_arrow", "volume_off", "link_off", ...).
//
//   IconCodepoints::Find("mic")  ->  U+E029
class IconCodepoints {
public:
    struct Entry {
        std::string_view name;
        char32_t codePoint;
    };

    static std::optional<char32_t> Find(std::string_view name);
    // Every known icon, sorted by name (the font atlas loads exactly these glyphs).
    static std::span<const Entry> All();
};

} // namespace orvane
