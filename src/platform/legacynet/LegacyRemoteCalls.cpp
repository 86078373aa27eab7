/*
 * Keeps the process-wide table of receivers: a deque owns the entries and a map finds them by id.
 * Register runs both of its checks before changing either container, so a refused call leaves the
 * table as it was.
 */
#include "platform/legacynet/LegacyRemoteCalls.h"

#include <fmt/format.h>
#include <stdexcept>

namespace orvane {

LegacyRemoteCalls& LegacyRemoteCalls::Shared() {
    static LegacyRemoteCalls calls;
    return calls;
}

const LegacyRemoteCall& LegacyRemoteCalls::Register(LegacyCallKind kind, std::string_view className,
                                                    std::string_view callName, std::int32_t declaredId,
                                                    LegacyReceiver receiver) {
    const std::int32_t id = LegacyCallId::Of(className, kind, callName);
    if (id != declaredId)
        throw std::logic_error(fmt::format("legacy call {}.{} declares id {}, but its name gives {}",
                                           className, callName, declaredId, id));
    // Registering the same call twice also ends here, since equal names give equal ids.
    if (const LegacyRemoteCall* taken = Find(id))
        throw std::logic_error(fmt::format("legacy call {}.{} has the id {} of {}.{}", className, callName,
                                           id, taken->className, taken->callName));
    // Appending to a deque leaves references to existing elements valid; in a vector, growth would
    // break the pointers held in _byId.
    const LegacyRemoteCall& call = _calls.emplace_back(
        LegacyRemoteCall{id, kind, std::string(className), std::string(callName), std::move(receiver)});
    _byId.emplace(id, &call);
    return call;
}

const LegacyRemoteCall* LegacyRemoteCalls::Find(std::int32_t id) const {
    const auto found = _byId.find(id);
    return found == _byId.end() ? nullptr : found->second;
}

} // namespace orvane
