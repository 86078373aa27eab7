/*
 * Keeps the id table behind a parsed payload, where an id leads to an object index or a tagged
 * string position. Additions come through the inline AddId and land here when the slot is missing
 * or taken, or when the id is not in 1 to _denseLimit; lookups outside that range end in the hash
 * map. Slots hold entry + 1, so a free slot's 0 becomes kAbsent when Find subtracts one.
 */
#include "records/NrbfGraph.h"

#include "records/NrbfReader.h"

#include <algorithm>

namespace orvane {

NrbfGraph::NrbfGraph(std::span<const std::uint8_t> payload, std::pmr::memory_resource* memory)
    : members(memory), classes(memory), values(memory), objects(memory), _payload(payload),
      _denseLimit(static_cast<std::int64_t>(payload.size())), _denseIds(memory), _sparseIds(memory) {
    // A record takes at least six bytes; .NET numbers them densely from 1.
    _denseIds.resize(std::min<std::size_t>(payload.size() / 12 + 2, payload.size() + 1));
}

void NrbfGraph::AddIdSlow(std::int32_t id, std::uint32_t entry, std::uint32_t offset) {
    if (id == 0)
        NrbfReader::Fail(offset, "object id 0 is not allowed");
    bool added = false;
    if (id > 0 && id <= _denseLimit) {
        const auto slot = static_cast<std::size_t>(id);
        if (slot >= _denseIds.size())
            _denseIds.resize(std::max(slot + 1, _denseIds.size() * 2));
        added = _denseIds[slot] == 0;
        if (added)
            _denseIds[slot] = entry + 1;
    } else {
        added = _sparseIds.emplace(id, entry).second;
    }
    if (!added)
        NrbfReader::Fail(offset, "object id " + std::to_string(id) + " is defined twice");
}

// Decodes the length again, low seven bits first: bytes 0xAC 0x02 give 44 + (2 << 7) = 300, and
// the text starts right after them.
std::string_view NrbfGraph::StringAt(std::uint32_t entry) const {
    // The prefix was checked when the string was read: up to five bytes of seven bits each.
    std::uint32_t at = entry & ~kStringTag;
    std::uint32_t size = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = _payload[at++];
        size |= std::uint32_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    return Text(at, size);
}

std::uint32_t NrbfGraph::FindSparse(std::int32_t id) const {
    const auto found = _sparseIds.find(id);
    return found == _sparseIds.end() ? kAbsent : found->second;
}

} // namespace orvane
