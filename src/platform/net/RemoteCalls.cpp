/*
 * Turns class and call names into numeric ids and keeps the table that maps each id to its call.
 * Register derives the id through CallId, which combines two StableHash values, and refuses one
 * that Find already knows. StableHash walks UTF-8 text through NextCodePoint but mixes in UTF-16
 * units, so an id depends on the characters of the names and not on their byte encoding.
 */
#include "platform/net/RemoteCalls.h"

#include <fmt/format.h>
#include <stdexcept>

namespace orvane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` and advances past it; a malformed sequence yields U+FFFD for its
// first byte, as UTF-16 converters do.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    // Zero marks a byte that cannot start a sequence: a continuation byte, 0xC0, 0xC1, or 0xF5 and
    // up.
    const int length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length - 1 > text.size())
        return kReplacement;
    // The mask keeps the lead's payload bits, 0x0F for length 3. E2 82 AC gives 2, then 0x82, then
    // 0x20AC.
    char32_t point = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k - 1]);
        // Returning before `i` moves again means the bytes after the lead are decoded afresh by
        // the next call.
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        point = point << 6 | (next & 0x3F);
    }
    // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 that
    // three bytes must reach.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return kReplacement;
    i += length - 1;
    return point;
}

} // namespace

RemoteCalls& RemoteCalls::Shared() {
    static RemoteCalls calls;
    return calls;
}

std::int32_t RemoteCalls::StableHash(std::string_view utf8) {
    std::uint32_t hash = 23; // unsigned arithmetic wraps exactly as the signed rule asks
    const auto mix = [&hash](std::uint32_t unit) { hash = hash * 31u + unit; };
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t point = NextCodePoint(utf8, i);
        if (point < 0x10000) {
            mix(point);
        } else {
            // Code points past 0xFFFF count as two units, high surrogate first: 0x1F600 mixes
            // 0xD83D, then 0xDE00.
            mix(0xD800 + ((point - 0x10000) >> 10));
            mix(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return static_cast<std::int32_t>(hash);
}

std::int32_t RemoteCalls::CallId(std::string_view className, std::string_view callName) {
    const auto classHash = static_cast<std::uint32_t>(StableHash(className));
    const auto callHash = static_cast<std::uint32_t>(StableHash(callName));
    // Unsigned arithmetic keeps the wrap defined. Class "A" (778) and call "B" (779) give 778 *
    // 503 + 779 = 392113.
    return static_cast<std::int32_t>(classHash * 503u + callHash);
}

std::string RemoteCalls::WrongSideLine(RemoteCallKind kind, std::string_view callName) {
    return kind == RemoteCallKind::Command ? fmt::format("Command {} called on client.", callName)
                                           : fmt::format("RPC {} called on server.", callName);
}

std::int32_t RemoteCalls::Register(std::string_view className, std::string_view callName, RemoteCallKind kind,
                                   RequiresAuthority authority, RemoteCallReceiver receiver) {
    const std::int32_t id = CallId(className, callName);
    // Checked before the insert, so a clash throws with the table unchanged; registering the same
    // call twice counts as a clash.
    if (const RemoteCall* taken = Find(id))
        throw std::logic_error(fmt::format("remote call {}.{} has id {}, already taken by {}.{}", className,
                                           callName, id, taken->className, taken->callName));
    _calls.emplace(id, RemoteCall{id, std::string(className), std::string(callName), kind, authority,
                                  std::move(receiver)});
    return id;
}

const RemoteCall* RemoteCalls::Find(std::int32_t id) const {
    const auto found = _calls.find(id);
    return found == _calls.end() ? nullptr : &found->second;
}

} // namespace orvane
