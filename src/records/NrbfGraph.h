#pragma once

#include "records/NrbfTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

// The records of one payload as flat tables, before they are bound to record classes. Texts are
// views into the payload, which must outlive the graph. Objects refer to each other by index
// (inline records) or by id (member references, resolved with Find); nothing points back,
// so forward references and cycles cost nothing to hold.
namespace orvane {

struct NrbfGraph {
    struct Member {
        std::string_view name;
        NrbfBinaryType type = NrbfBinaryType::Object;
        NrbfPrimitiveType primitive = NrbfPrimitiveType::None; // for Primitive members
    };

    struct Class {
        std::string_view name;
        std::string_view library; // full library name; empty for system classes
        bool hasTypes = false;
        std::uint32_t firstMember = 0;
        std::uint32_t memberCount = 0;
        std::uint32_t offset = 0;
    };

    struct Value {
        enum class Kind : std::uint8_t { Null, NullRun, Primitive, String, Object, Reference };
        Kind kind = Kind::Null;
        NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
        std::uint32_t offset = 0;
        // NullRun: element count; Primitive: the value's bits; String: text start << 32 | text
        // bytes; Object: object index; Reference: the object id.
        std::uint64_t data = 0;
    };

    struct Object {
        // Libraries share the objects' ids, as the formatter numbers both from one counter.
        enum class Kind : std::uint8_t { Instance, RecordArray, PrimitiveArray, Library };
        Kind kind = Kind::Instance;
        std::int32_t id = 0;
        std::uint32_t offset = 0;
        std::uint32_t classIndex = 0; // Instance
        // Instance: the first of its values, one per member; RecordArray: the first entry;
        // Library: where its name starts in the payload.
        std::uint32_t first = 0;
        // RecordArray: entries in `values`, a null run standing for many elements.
        std::uint32_t entries = 0;
        // Arrays: element count; Library: bytes of its name.
        std::uint32_t length = 0;
    };

    // Ids up to the payload's size are kept in a table (a payload holds fewer records than bytes).
    // Every table takes its memory from `memory` (the decoder's arena).
    NrbfGraph(std::span<const std::uint8_t> payload, std::pmr::memory_resource* memory);

    // An id names an object (its index) or a string; strings are not objects here, the id table
    // keeps where the string's text is (kStringTag | start of its length prefix).
    static constexpr std::uint32_t kStringTag = 1u << 31;

    std::string_view Text(const Object& object) const { return Text(object.first, object.length); }
    std::string_view Text(const Value& value) const {
        return Text(static_cast<std::uint32_t>(value.data >> 32), static_cast<std::uint32_t>(value.data));
    }
    static std::uint64_t StringData(std::uint32_t start, std::uint32_t size) {
        return (std::uint64_t{start} << 32) | size;
    }
    // The text of a string entry of the id table.
    std::string_view StringAt(std::uint32_t entry) const;

    std::pmr::vector<Member> members;
    std::pmr::vector<Class> classes;
    std::pmr::vector<Value> values;
    std::pmr::vector<Object> objects;
    std::int32_t rootId = 0; // 0: the payload's root is absent
    std::uint32_t rootOffset = 0;

    void AddId(std::int32_t id, std::uint32_t entry, std::uint32_t offset) {
        if (id > 0 && id <= _denseLimit && static_cast<std::size_t>(id) < _denseIds.size() &&
            _denseIds[static_cast<std::size_t>(id)] == 0) {
            _denseIds[static_cast<std::size_t>(id)] = entry + 1;
            return;
        }
        AddIdSlow(id, entry, offset);
    }
    // The id table's entry for `id`: an object index or a string entry (kStringTag set), or
    // kAbsent when no record carries the id.
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
    std::uint32_t Find(std::int32_t id) const {
        if (id > 0 && id <= _denseLimit) {
            const auto slot = static_cast<std::size_t>(id);
            return slot < _denseIds.size() ? _denseIds[slot] - 1 : kAbsent;
        }
        return FindSparse(id);
    }

private:
    void AddIdSlow(std::int32_t id, std::uint32_t entry, std::uint32_t offset);
    std::string_view Text(std::uint32_t start, std::uint32_t size) const {
        return {reinterpret_cast<const char*>(_payload.data()) + start, size};
    }
    std::uint32_t FindSparse(std::int32_t id) const;

    std::span<const std::uint8_t> _payload;
    // .NET numbers objects 1, 2, 3, ...: those ids go to a table, the rest (negative ids of
    // value types, ids beyond the table) to a hash map.
    std::int64_t _denseLimit;
    std::pmr::vector<std::uint32_t> _denseIds; // entry + 1; 0 = free
    std::pmr::unordered_map<std::int32_t, std::uint32_t> _sparseIds;
};

} // namespace orvane
