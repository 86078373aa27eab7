#pragma once

#include "records/NrbfTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes binary object payloads record by record, so a test can build exactly the malformed or
// unusual stream it needs and know each record's offset.
namespace orvane::test {

inline constexpr std::string_view kPatientListClass =
    "System.Collections.Generic.List`1[[CharacterToLoad, ScenarioRecords, Version=0.0.0.0, Culture=neutral, "
    "PublicKeyToken=null]]";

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

// A patient list of `patients` patients whose three texts are all one string record of
// `textBytes` bytes: the first patient defines it, every other text refers to it.
inline std::vector<std::uint8_t> SharedStringPayload(std::int32_t patients, std::size_t textBytes) {
    constexpr std::int32_t kLibrary = 2, kList = 3, kItems = 4, kFirstPatient = 5, kText = 6;
    PayloadBuilder payload;
    payload.Header().Library(kLibrary).ClassWithMembers(1, "CharactersToLoad", {"_patients"}, kLibrary);
    payload.Reference(kList);
    payload.SystemClassWithMembers(kList, kPatientListClass, {"_items", "_size", "_version"})
        .Reference(kItems)
        .PrimitiveInt32(patients)
        .PrimitiveInt32(0);
    payload.ObjectArray(kItems, patients);
    payload.ClassWithMembers(kFirstPatient, "CharacterToLoad",
                             {"patientName", "modelName", "clothingOptions"}, kLibrary);
    payload.StringObject(kText, std::string(textBytes, 'x')).Reference(kText).Reference(kText);
    for (std::int32_t patient = 1; patient < patients; ++patient) {
        payload.Record(NrbfRecordType::ClassWithId).Int32(kText + patient).Int32(kFirstPatient);
        payload.Reference(kText).Reference(kText).Reference(kText);
    }
    return payload.End().bytes;
}

} // namespace orvane::test
