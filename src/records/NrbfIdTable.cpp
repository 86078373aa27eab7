/*
 * Handles the ids that the inline Add and Find pass on: it grows the flat table, falls back to the
 * hash map, or refuses the id.
 */
#include "records/NrbfIdTable.h"

#include "records/NrbfReader.h"

#include <algorithm>
#include <string>

namespace orvane {

NrbfIdTable::NrbfIdTable(std::size_t payloadSize, std::pmr::memory_resource* memory)
    : _denseLimit(static_cast<std::int64_t>(payloadSize / kMinRecordBytes)), _dense(memory), _sparse(memory) {
    // A patient list averages more than twelve bytes per id.
    _dense.resize(payloadSize / 12 + 2);
}

void NrbfIdTable::AddSlow(std::int32_t id, Entry entry, std::uint32_t offset) {
    if (id == 0)
        NrbfReader::Fail(offset, "object id 0 is not allowed");
    bool added = false;
    if (id > 0 && id <= _denseLimit) {
        const auto slot = static_cast<std::size_t>(id);
        // For a 1200-byte payload the table starts with 102 slots and the limit is 200, so id 150
        // asks for max(151, 204) slots and gets 201.
        if (slot >= _dense.size())
            _dense.resize(std::min<std::size_t>(std::max(slot + 1, _dense.size() * 2),
                                                static_cast<std::size_t>(_denseLimit) + 1));
        // Add also comes here when the slot is taken, so a non-zero slot means a duplicate and is
        // left as it was.
        added = _dense[slot] == 0;
        if (added)
            _dense[slot] = Packed(entry);
    } else {
        added = _sparse.emplace(id, entry).second;
    }
    if (!added)
        NrbfReader::Fail(offset, "object id " + std::to_string(id) + " is defined twice");
}

NrbfIdTable::Entry NrbfIdTable::FindSlow(std::int32_t id) const {
    const auto found = _sparse.find(id);
    return found == _sparse.end() ? Entry{} : found->second;
}

} // namespace orvane
