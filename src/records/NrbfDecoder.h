#pragma once

#include "records/CharactersToLoad.h"
#include "records/NrbfBlocks.h"
#include "records/NrbfIdTable.h"
#include "records/NrbfReader.h"
#include "records/PatientClinicalStates.h"
#include "records/RecordClass.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

// Decodes a binary object payload (MS-NRBF, as a .NET binary formatter writes data) into record
// objects in one pass: each object record becomes its typed record as it is read and its members
// go straight into the record's fields. It reads the header, libraries, the four class record
// kinds and class with id, strings, primitive-typed members, binary arrays and the three
// single-dimension arrays, member references, the three null records and the message end; bytes
// after the message end are ignored.
//
// Classes bind by (library simple name, class name); the record library's simple name is a
// parameter and version, culture and key token are not compared. Members bind by name, so their
// order does not matter; members a record does not know are ignored. The system classes are the
// containers of the records (the patient list, the clinical-state dictionary, its pairs and its
// comparer); any other class fails, wherever it stands, as a .NET reader fails to load it.
// Object-valued members and array elements are kept as ids and resolved after the message end,
// from the root down, so forward references cost nothing; a forward reference to a string is
// patched then. An object reached twice is one shared record, and a string record is one shared
// text however many fields refer to it. Texts and numbers are checked in every record object,
// reached from the root or not, and every string is valid UTF-8, as a .NET reader requires.
//
// Each call decodes on its own and shares nothing, so calls may run on any thread.
//
// Safe for hostile input: nested records are read with an explicit stack (no recursion the
// payload can drive), every count is checked against the remaining bytes or NrbfLimits before
// anything is sized by it, null runs stay runs, and resolving goes at most as deep as the record
// classes nest; what the records keep grows with the payload's bytes, not with its references.
// Errors throw PayloadError with the byte offset.
//
//   std::shared_ptr<Record> root =
//       NrbfDecoder::Decode(bytes, RecordClass::CharactersToLoad, "ScenarioRecords", memory);
namespace orvane {

class NrbfDecoder {
public:
    // What a record field holds.
    enum class FieldType : std::uint8_t { Text, Int32, Single, Boolean, Object };

    // The payload's root as a record of class `expected` (nullptr for an absent root). Working
    // tables take their memory from `memory`; the records do not.
    static std::shared_ptr<Record> Decode(std::span<const std::uint8_t> payload, RecordClass expected,
                                          std::string_view libraryName, std::pmr::memory_resource* memory);

private:
    using Kind = NrbfIdTable::Kind;

    // One value as read: the content of a member or an array element.
    struct Value {
        enum class Kind : std::uint8_t { Null, NullRun, Primitive, String, Reference };
        Kind kind = Kind::Null;
        NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
        std::uint32_t offset = 0;
        // NullRun: element count; Primitive: the value's bits; String: its entry in _strings;
        // Reference: the object id (an object written in place is referred to by its id).
        std::uint64_t data = 0;
    };

    // An object-valued member or an array element, kept until resolving.
    struct Link {
        Value::Kind kind = Value::Kind::Null;
        std::int32_t id = 0; // Reference: the object id; NullRun: element count
        std::uint32_t offset = 0;
    };

    struct Member {
        std::string_view name;
        NrbfBinaryType type = NrbfBinaryType::Object;
        NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
        std::int8_t field = -1; // the record field it fills; -1 when ignored
        FieldType fieldType = FieldType::Object;
        bool textInPlace = false; // a text field that a string written in place may fill directly
    };

    struct Class {
        std::string_view name;
        RecordClass recordClass = RecordClass::Unknown;
        bool hasTypes = false;
        std::uint32_t firstMember = 0;
        std::uint32_t memberCount = 0;
    };

    // Every object of a class record. Patients are the bulk of a payload and need no more; the
    // other objects keep their details apart.
    struct Instance {
        Record* target = nullptr; // the record being filled (patients, clinical states, vitals)
        std::uint32_t classIndex = 0;
        std::uint32_t aux = 0; // patients: their block; other objects: their entry in _details
    };

    struct Details {
        std::uint32_t offset = 0;
        // Clinical states and vitals: their entry in _owners; dictionary pairs: in _keys.
        std::uint32_t owner = 0;
        // Patient list: `_size`; dictionary pair: the offset of its key's value.
        std::int32_t number = 0;
        Link link; // the class's one object-valued member
    };

    struct Array {
        std::uint32_t offset = 0;
        std::uint32_t first = 0;   // its first entry in _elements
        std::uint32_t entries = 0; // a null run is one entry standing for many elements
        std::uint32_t length = 0;
    };

    // An object whose members or elements are still being read.
    struct Frame {
        std::uint32_t target;    // instance or array index
        std::uint32_t next;      // instances: index of the member read next
        std::uint32_t remaining; // members or elements still to read
        std::uint32_t scratch;   // arrays: where their entries start on the scratch stack
        bool isArray;
    };

    // A string record: where its text is in the payload, and the shared text once a field uses it.
    struct StringRecord {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        std::string* text = nullptr;
        std::uint32_t block = 0; // of the text in _texts
    };

    // A member that refers to a string defined later in the stream.
    struct PendingText {
        std::uint32_t instance;
        std::int32_t id;
        std::uint32_t offset;
        std::int8_t field;
    };

    NrbfDecoder(std::span<const std::uint8_t> payload, std::string_view libraryName,
                std::pmr::memory_resource* memory);

    std::shared_ptr<Record> Decode(RecordClass expected);
    void ReadHeader();
    void ReadBody();
    // Reads the header of the object record of `type` at `offset` and opens a frame for its
    // members or elements; returns its id.
    std::int32_t ReadObjectRecord(NrbfRecordType type, std::uint32_t offset);
    std::int32_t ReadClassRecord(NrbfRecordType type, std::uint32_t offset);
    std::int32_t ReadClassWithId(std::uint32_t offset);
    std::int32_t ReadBinaryArray(std::uint32_t offset);
    std::int32_t ReadSingleArray(NrbfRecordType type, std::uint32_t offset);
    void AddArray(std::int32_t id, std::uint32_t offset, std::uint32_t length, NrbfBinaryType elementType,
                  NrbfPrimitiveType primitive);
    void ReadLibrary(std::uint32_t offset);
    Value ReadStringRecord(std::uint32_t offset);
    // Enters string record `id` at `offset`, whose text `text` was checked; returns its index.
    std::uint32_t AddString(std::int32_t id, std::uint32_t offset, std::string_view text);
    // The one shared text of string record `index`, made when a field first takes it.
    NullableString SharedText(std::uint32_t index);
    void ReadAdditionalInfo(NrbfBinaryType type, NrbfPrimitiveType& primitive);
    RecordClass Classify(std::string_view name, std::string_view library, std::uint32_t offset) const;
    // The records' container that a system class name names; Unknown for any other.
    RecordClass SystemClass(std::string_view name) const;
    void BindMembers(Class& info, std::uint32_t offset);
    void AddInstance(std::int32_t id, std::uint32_t offset, std::uint32_t classIndex);
    void AddDetails(Instance& instance, std::uint32_t offset, RecordClass recordClass);
    // Reads values for the open frames until none is left.
    void Drain();
    void ReadMembers();
    // Reads members `next` up to `end` of `instance` while they hold simple values (primitives,
    // strings, references, nulls); returns the first one not read.
    std::uint32_t ReadSimpleMembers(std::uint32_t instance, std::uint32_t next, std::uint32_t end);
    // A string record with a one-byte length prefix, whole within the payload, into `target`;
    // false (nothing read) for any other record.
    bool ReadTextInPlace(NullableString& target);
    // Reads a string, reference or null record into `value`; false (nothing read) for others.
    bool ReadSimpleValue(Value& value);
    void ReadElements();
    void FinishArray();
    Value ReadRecordValue(bool inArray);

    RecordClass ClassOf(std::uint32_t instance) const {
        return _classes[_instances[instance].classIndex].recordClass;
    }
    Details& DetailsOf(std::uint32_t instance) { return _details[_instances[instance].aux]; }
    const Details& DetailsOf(std::uint32_t instance) const { return _details[_instances[instance].aux]; }
    void Store(std::uint32_t instance, const Member& member, const Value& value);
    void StoreText(std::uint32_t instance, int field, const Value& value);
    NullableString& TextField(const Instance& instance, RecordClass recordClass, int field);
    void SetNumber(std::uint32_t instance, int field, std::uint64_t bits);
    std::string_view MemberName(std::uint32_t instance, int field) const;
    // The text of the length-prefixed string at `prefix` (a library's name).
    std::string_view StringAt(std::uint32_t prefix) const;
    void PatchTexts();

    // The object a link names, after checking it is one (absent for null).
    NrbfIdTable::Entry Resolve(const Link& link) const;
    // The instance a link names, checked to be of class `expected`; kNone for null.
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t ResolveInstance(const Link& link, RecordClass expected) const;
    std::shared_ptr<CharacterToLoad> Patient(std::uint32_t instance) const;
    std::shared_ptr<CharacterList> BindPatientList(const Link& link) const;
    template <typename T> std::shared_ptr<T> Owned(std::uint32_t instance) const;
    std::shared_ptr<ClinicalState> BindClinicalState(const Link& link) const;
    std::shared_ptr<ClinicalStateMap> BindStateDictionary(const Link& link) const;

    std::span<const std::uint8_t> _payload;
    NrbfReader _reader;
    std::string_view _libraryName;
    std::int32_t _rootId = 0; // 0: the payload's root is absent
    NrbfIdTable _ids;
    std::pmr::vector<Member> _members;
    std::pmr::vector<Class> _classes;
    std::pmr::vector<Instance> _instances;
    std::pmr::vector<Details> _details;
    std::pmr::vector<Array> _arrays;
    std::pmr::vector<Link> _elements;
    std::pmr::vector<Frame> _frames;
    std::pmr::vector<Link> _scratch; // entries of arrays still open, innermost last
    std::pmr::vector<PendingText> _pendingTexts;
    std::pmr::vector<std::uint32_t> _libraries; // where each library's name starts
    std::pmr::vector<StringRecord> _strings;
    std::uint32_t _sharedTexts = 0; // string records whose text is made
    NrbfBlocks<CharacterToLoad> _patients;
    NrbfBlocks<std::string> _texts;
    std::pmr::vector<std::shared_ptr<Record>> _owners; // clinical states and vitals
    std::pmr::vector<NullableString> _keys;            // dictionary pairs' keys
};

} // namespace orvane
