#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <unordered_map>
#include <vector>

// What each object id of one payload names. .NET numbers a payload's records 1, 2, 3, ...: ids up
// to a sixth of the payload's size (a record with an id takes six bytes at least, so a payload
// holds no more) live in a flat table, grown on demand and never larger than two thirds of the
// payload; others (negative ids of value types, ids a hostile payload inflates) go to a hash map.
// Strings, libraries, objects and arrays share the one id space, as the formatter numbers them
// from one counter.
//
//   NrbfIdTable ids(payload.size(), memory);
//   ids.Add(5, {.data = index, .kind = NrbfIdTable::Kind::Instance}, offset); // fails if 5 is taken
//   if (ids.Find(5).kind == NrbfIdTable::Kind::Absent) ...
//
// Not thread-safe; Add throws PayloadError (naming `offset`) for id 0 and for an id defined twice.
namespace orvane {

class NrbfIdTable {
public:
    enum class Kind : std::uint8_t { Absent, String, Library, Instance, RecordArray, PrimitiveArray };

    struct Entry {
        // What the decoder keeps for the id: for a string up to 31 bits (where its text's length
        // prefix starts), for the other kinds up to 29 bits (an index into the decoder's tables).
        std::uint32_t data = 0;
        Kind kind = Kind::Absent;
    };

    NrbfIdTable(std::size_t payloadSize, std::pmr::memory_resource* memory);

    void Add(std::int32_t id, Entry entry, std::uint32_t offset) {
        if (id > 0 && static_cast<std::size_t>(id) < _dense.size() &&
            _dense[static_cast<std::size_t>(id)] == 0) {
            _dense[static_cast<std::size_t>(id)] = Packed(entry);
            return;
        }
        AddSlow(id, entry, offset);
    }

    Entry Find(std::int32_t id) const {
        if (id > 0 && static_cast<std::size_t>(id) < _dense.size())
            return Unpacked(_dense[static_cast<std::size_t>(id)]);
        return FindSlow(id);
    }

private:
    static constexpr std::size_t kMinRecordBytes = 6; // of a record with an id
    // The table holds each entry in 32 bits, so that it stays small: 0 is an absent id, a string
    // is kStringBit | data, another kind is (kind - Library) << 29 | (data + 1). A payload of at
    // most 2 GiB has fewer than 2^29 - 1 records, so every index fits.
    static constexpr std::uint32_t kStringBit = 1u << 31;
    static constexpr std::uint32_t kIndexMask = (1u << 29) - 1;
    static std::uint32_t Packed(Entry entry) {
        if (entry.kind == Kind::String)
            return kStringBit | entry.data;
        const auto code = static_cast<std::uint32_t>(entry.kind) - static_cast<std::uint32_t>(Kind::Library);
        return (code << 29) | (entry.data + 1);
    }
    static Entry Unpacked(std::uint32_t packed) {
        if (packed & kStringBit)
            return {packed & ~kStringBit, Kind::String};
        if (packed == 0)
            return {};
        return {(packed & kIndexMask) - 1,
                static_cast<Kind>((packed >> 29) + static_cast<std::uint32_t>(Kind::Library))};
    }
    void AddSlow(std::int32_t id, Entry entry, std::uint32_t offset);
    Entry FindSlow(std::int32_t id) const;

    std::int64_t _denseLimit; // ids 1 .. _denseLimit may go to the table
    std::pmr::vector<std::uint32_t> _dense;
    std::pmr::unordered_map<std::int32_t, Entry> _sparse;
};

} // namespace orvane
