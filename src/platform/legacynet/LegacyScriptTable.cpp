/*
 * Keeps one flat list of names and channels and compares it with a peer's. Registration, lookup
 * and comparison all go through the same linear search by name, which stops at the first match.
 * Register refuses a second entry for a known name, so names in this table stay unique.
 */
#include "platform/legacynet/LegacyScriptTable.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

namespace orvane {

namespace {

// The result points into the searched span and is null when the name is absent. Appending to the
// table's vector may move its entries, so Register is done with the pointer before push_back.
const LegacyScript* FindIn(std::span<const LegacyScript> scripts, std::string_view name) {
    const auto found = std::find_if(scripts.begin(), scripts.end(),
                                    [&](const LegacyScript& script) { return script.name == name; });
    return found == scripts.end() ? nullptr : &*found;
}

} // namespace

LegacyScriptTable& LegacyScriptTable::Shared() {
    static LegacyScriptTable table;
    return table;
}

void LegacyScriptTable::Register(std::string_view name, std::uint8_t channel) {
    if (const LegacyScript* known = FindIn(_scripts, name)) {
        if (known->channel != channel)
            throw std::logic_error(fmt::format("legacy script {} registered with channels {} and {}", name,
                                               known->channel, channel));
        return;
    }
    _scripts.push_back(LegacyScript{std::string(name), channel});
}

std::optional<std::uint8_t> LegacyScriptTable::ChannelOf(std::string_view name) const {
    const LegacyScript* script = FindIn(_scripts, name);
    return script ? std::optional(script->channel) : std::nullopt;
}

std::vector<std::string> LegacyScriptTable::Differences(std::span<const LegacyScript> other) const {
    std::vector<std::string> differences;
    for (const LegacyScript& mine : _scripts) {
        const LegacyScript* theirs = FindIn(other, mine.name);
        if (!theirs)
            differences.push_back(
                fmt::format("{} (channel {}) is missing on the peer", mine.name, mine.channel));
        else if (theirs->channel != mine.channel)
            differences.push_back(fmt::format("{} uses channel {} here and {} on the peer", mine.name,
                                              mine.channel, theirs->channel));
    }
    // Channels were compared above, so this pass looks only for names absent here. With A on 0
    // here, and A on 1 and B on 0 there, the first pass reports A and this one B.
    for (const LegacyScript& theirs : other) {
        if (!FindIn(_scripts, theirs.name))
            differences.push_back(
                fmt::format("{} (channel {}) is unknown here", theirs.name, theirs.channel));
    }
    return differences;
}

} // namespace orvane
