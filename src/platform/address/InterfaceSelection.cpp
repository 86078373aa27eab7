/*
 * Turns a text choice of interfaces into a flag for all plus a list of names, and answers from
 * those two whether a name is included. "all" and "none" count as keywords only when they are the
 * whole text. Otherwise every piece between commas must be a valid name, and the first bad one
 * fails the whole parse. Order and duplicates are kept, so they matter to comparison and show in
 * the text form.
 */
#include "platform/address/InterfaceSelection.h"

#include <algorithm>
#include <fmt/format.h>

namespace orvane {

namespace {

constexpr std::size_t kLongestName = 15; // IFNAMSIZ less the terminating NUL

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._-:@").find(c) != std::string_view::npos;
}

// Strips plain spaces only; a tab stays and is refused by the character check.
std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

} // namespace

NetResult<InterfaceSelection> InterfaceSelection::Parse(std::string_view text) {
    const std::string_view whole = Trimmed(text);
    if (whole == "all")
        return All();
    if (whole == "none")
        return None();
    std::vector<std::string> names;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // For the last piece the count is clamped to the end of the text. "eth0," leaves an empty
        // piece after its comma, and is refused like an empty text.
        const std::string_view name = Trimmed(text.substr(start, comma - start));
        if (name.empty())
            return NetFailure<std::string>{
                std::string("an empty interface name; give \"all\", \"none\" or names separated by commas")};
        if (name.size() > kLongestName || !std::all_of(name.begin(), name.end(), IsNameCharacter))
            return NetFailure<std::string>{
                fmt::format("'{}' is not an interface name (up to {} letters, digits and . _ - : @)", name,
                            kLongestName)};
        names.emplace_back(name);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return InterfaceSelection(false, std::move(names));
}

bool InterfaceSelection::Includes(std::string_view name) const {
    return _all || std::find(_names.begin(), _names.end(), name) != _names.end();
}

std::string InterfaceSelection::ToString() const {
    if (_all)
        return "all";
    if (_names.empty())
        return "none";
    return fmt::format("{}", fmt::join(_names, ","));
}

} // namespace orvane
