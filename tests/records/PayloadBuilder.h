/*
 * Appends records to one growing byte vector through chainable calls. The small writers for bytes,
 * integers and strings push onto that buffer, and the record methods are built from them: a type
 * byte first, then the fields in a fixed order. Nothing checks that the records make sense
 * together, so the caller owns their order, their ids and the values that must follow a class or
 * array record. Reading the offset just before a call gives the position of that record's type
 * byte.
 */
#pragma once

#include "records/NrbfTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Writes binary object payloads record by record, so a test can build exactly the malformed or
// unusual stream it needs and know each record's offset.
namespace orvane::test {

class PayloadBuilder {
public:
    std::size_t Offset() const { return bytes.size(); }

    PayloadBuilder& Byte(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    PayloadBuilder& Record(NrbfRecordType type) { return Byte(static_cast<std::uint8_t>(type)); }
    PayloadBuilder& Int32(std::int32_t value) {
        // Lowest byte first: 1 becomes 01 00 00 00 and -1 becomes FF FF FF FF. The unsigned cast
        // keeps the sign out of the shift.
        for (int shift = 0; shift < 32; shift += 8)
            Byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
        return *this;
    }
    PayloadBuilder& String(std::string_view text) {
        auto length = static_cast<std::uint32_t>(text.size());
        // The length goes out in seven-bit groups, lowest first, with the high bit set while more
        // follow: 200 gives C8 01. Testing at the end makes an empty text still write its single
        // 00.
        do {
            Byte(static_cast<std::uint8_t>((length & 0x7F) | (length > 0x7F ? 0x80 : 0)));
            length >>= 7;
        } while (length != 0);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    PayloadBuilder& Header(std::int32_t rootId = 1) {
        return Record(NrbfRecordType::SerializedStreamHeader).Int32(rootId).Int32(-1).Int32(1).Int32(0);
    }
    PayloadBuilder& Library(std::int32_t id, std::string_view name = "ScenarioRecords, Version=0.0.0.0") {
        return Record(NrbfRecordType::BinaryLibrary).Int32(id).String(name);
    }
    PayloadBuilder& StringObject(std::int32_t id, std::string_view text) {
        return Record(NrbfRecordType::BinaryObjectString).Int32(id).String(text);
    }
    PayloadBuilder& Reference(std::int32_t id) { return Record(NrbfRecordType::MemberReference).Int32(id); }
    PayloadBuilder& Null() { return Record(NrbfRecordType::ObjectNull); }
    PayloadBuilder& End() { return Record(NrbfRecordType::MessageEnd); }
    // A class record with untyped members (every value is a record of its own).
    PayloadBuilder& ClassWithMembers(std::int32_t id, std::string_view name,
                                     std::initializer_list<std::string_view> members,
                                     std::int32_t libraryId) {
        Record(NrbfRecordType::ClassWithMembers)
            .Int32(id)
            .String(name)
            .Int32(static_cast<std::int32_t>(members.size()));
        for (const auto member : members)
            String(member);
        // The library id closes the record after the names, so member values may only be appended
        // once this returns.
        return Int32(libraryId);
    }
    // Unlike ClassWithMembers, no library id follows the names; the first member value comes
    // straight after the last name.
    PayloadBuilder& SystemClassWithMembers(std::int32_t id, std::string_view name,
                                           std::initializer_list<std::string_view> members) {
        Record(NrbfRecordType::SystemClassWithMembers)
            .Int32(id)
            .String(name)
            .Int32(static_cast<std::int32_t>(members.size()));
        for (const auto member : members)
            String(member);
        return *this;
    }
    PayloadBuilder& PrimitiveInt32(std::int32_t value) {
        return Record(NrbfRecordType::MemberPrimitiveTyped)
            .Byte(static_cast<std::uint8_t>(NrbfPrimitiveType::Int32))
            .Int32(value);
    }
    // Only the announced length is written, so a test can append fewer or more elements than it
    // promises.
    PayloadBuilder& ObjectArray(std::int32_t id, std::int32_t length) {
        return Record(NrbfRecordType::ArraySingleObject).Int32(id).Int32(length);
    }

    std::vector<std::uint8_t> bytes;
};

} // namespace orvane::test
