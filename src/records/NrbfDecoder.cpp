/*
 * Decodes a .NET binary serialisation payload into record objects in one forward pass followed by
 * a binding step. ReadBody enters each object in the id table, matches its class to a known record
 * class and stores simple member values straight into the record, while object-valued members are
 * kept as links. Nested objects are tracked on an explicit stack of frames that Drain works off.
 * Once the body is read, PatchTexts fills in texts that were referenced before they were defined,
 * and Decode then follows the links from the root. The code relies on NrbfReader::Fail not
 * returning.
 */
#include "records/NrbfDecoder.h"

#include "records/NrbfLimits.h"
#include "records/TypeName.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

namespace orvane {

namespace {

// The record type byte is at offset 0, so the four-byte root id begins at 1. Errors about the root
// point here.
constexpr std::uint32_t kRootIdOffset = 1; // in the serialisation header
constexpr std::string_view kSystemLibrary = "mscorlib";
// Generic classes are compared by base name, where the digit after the backtick is the number of
// type arguments. SystemClass checks the arguments themselves separately.
constexpr std::string_view kListClass = "System.Collections.Generic.List`1";
constexpr std::string_view kDictionaryClass = "System.Collections.Generic.Dictionary`2";
constexpr std::string_view kPairClass = "System.Collections.Generic.KeyValuePair`2";
constexpr std::string_view kComparerClass = "System.Collections.Generic.GenericEqualityComparer`1";
constexpr std::string_view kStringClass = "System.String";

using FieldType = NrbfDecoder::FieldType;

// One member that a record class needs. The position in its table is the field index that
// TextField and SetNumber switch on, so reordering a table means changing those too.
struct FieldName {
    std::string_view name;
    FieldType type;
    bool optional = false;
};

using F = FieldType;

// The members each class binds, by field index. Each class has at most one object-valued field.
constexpr FieldName kCharacterFields[] = {
    {"patientName", F::Text}, {"modelName", F::Text}, {"clothingOptions", F::Text}};
constexpr FieldName kCharactersFields[] = {{"_patients", F::Object}};
// `_items` may be longer than the list: `_size` tells how many of its elements count. The first
// ends up in the details' link, the second in their number.
constexpr FieldName kListFields[] = {{"_items", F::Object}, {"_size", F::Int32}};
// Texts are at 0 and 2 to 5, the flag at 1 and the link to the vital signs at 6.
constexpr FieldName kClinicalFields[] = {
    {"animationName", F::Text}, {"isBundle", F::Boolean}, {"HeartSound", F::Text},   {"LungSound", F::Text},
    {"Skin", F::Text},          {"EyesOverlay", F::Text}, {"_vitalSigns", F::Object}};
// Texts are at 3, 13 and 14 and integers at 1, 2 and 4. Fields 5 to 12 are an unbroken run of
// floats, which SetNumber indexes as an array.
constexpr FieldName kVitalsFields[] = {{"HR", F::Single},        {"cardiacWaveId", F::Int32},
                                       {"respWaveId", F::Int32}, {"ecgPrintOut", F::Text},
                                       {"spo2Amp", F::Int32},    {"RR", F::Single},
                                       {"ETCo2", F::Single},     {"SaO2", F::Single},
                                       {"dBP", F::Single},       {"sBP", F::Single},
                                       {"temp", F::Single},      {"MAP", F::Single},
                                       {"PPLAT", F::Single},     {"lungPressureWaveform", F::Text},
                                       {"ventAlarm", F::Text}};
constexpr FieldName kPatientStatesFields[] = {{"_patientStates", F::Object}};
// An empty dictionary is written without its pairs member.
constexpr FieldName kDictionaryFields[] = {{"KeyValuePairs", F::Object, true}};
constexpr FieldName kPairFields[] = {{"key", F::Text}, {"value", F::Object}};

// A comparer has no fields, so BindMembers accepts it with whatever members it has and their
// values are read and dropped.
std::span<const FieldName> FieldsOf(RecordClass recordClass) {
    switch (recordClass) {
    case RecordClass::CharacterToLoad:
        return kCharacterFields;
    case RecordClass::CharactersToLoad:
        return kCharactersFields;
    case RecordClass::PatientList:
        return kListFields;
    case RecordClass::ClinicalState:
        return kClinicalFields;
    case RecordClass::VitalsState:
        return kVitalsFields;
    case RecordClass::PatientClinicalStates:
        return kPatientStatesFields;
    case RecordClass::StateDictionary:
        return kDictionaryFields;
    case RecordClass::StatePair:
        return kPairFields;
    case RecordClass::StateComparer:
    case RecordClass::Unknown:
        break;
    }
    return {};
}

// Finds only the classes that the record library itself defines. The list, dictionary, pair and
// comparer are generic system classes and are recognised by SystemClass.
RecordClass LibraryClass(std::string_view name) {
    for (const RecordClass recordClass :
         {RecordClass::CharacterToLoad, RecordClass::CharactersToLoad, RecordClass::ClinicalState,
          RecordClass::VitalsState, RecordClass::PatientClinicalStates})
        if (name == RecordClassName(recordClass))
            return recordClass;
    return RecordClass::Unknown;
}

// Store handles Text and Object before it asks for a primitive type, so the default case is
// reached for Boolean alone.
NrbfPrimitiveType PrimitiveOf(FieldType type) {
    switch (type) {
    case FieldType::Int32:
        return NrbfPrimitiveType::Int32;
    case FieldType::Single:
        return NrbfPrimitiveType::Single;
    default:
        return NrbfPrimitiveType::Boolean;
    }
}

std::string RecordName(std::uint8_t code) {
    return "record type " + std::to_string(code);
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    return quoted.append(1, '\'').append(text).append(1, '\'');
}

// Gives the offset of a text in the payload by pointer difference, so `text` must be a view into
// that same payload. The 32-bit result relies on the size check in the static Decode.
std::uint32_t Start(std::string_view text, std::span<const std::uint8_t> payload) {
    return static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(text.data()) - payload.data());
}

// Names what was found when an instance was expected. ResolveInstance has already dealt with null,
// strings and instances, so only libraries and the two kinds of array are left.
std::string KindName(NrbfIdTable::Kind kind) {
    return kind == NrbfIdTable::Kind::Library ? "a library" : "an array";
}

} // namespace

NrbfDecoder::NrbfDecoder(std::span<const std::uint8_t> payload, std::string_view libraryName,
                         std::pmr::memory_resource* memory)
    : _payload(payload), _reader(payload), _libraryName(libraryName), _ids(payload.size(), memory),
      _members(memory), _classes(memory), _instances(memory), _details(memory), _arrays(memory),
      _elements(memory), _frames(memory), _scratch(memory), _pendingTexts(memory), _libraries(memory),
      _strings(memory), _patients(memory), _texts(memory), _owners(memory), _keys(memory) {
    // Sized for a list of short-named patients, so large lists do not regrow.
    _instances.reserve(8 + payload.size() / 48);
    // For a payload of 4800 bytes this reserves 308 string records, and the line above it 108
    // instances.
    _strings.reserve(8 + payload.size() / 16);
    _members.reserve(32);
    _classes.reserve(8);
    _details.reserve(8);
    _frames.reserve(8);
}

std::shared_ptr<Record> NrbfDecoder::Decode(std::span<const std::uint8_t> payload, RecordClass expected,
                                            std::string_view libraryName, std::pmr::memory_resource* memory) {
    // Offsets are held in 32 bits throughout the decoder, so an oversized payload has to be
    // refused before a decoder is built.
    if (payload.size() > NrbfLimits::kMaxPayloadBytes)
        NrbfReader::Fail(0, "payload larger than 2 GiB");
    return NrbfDecoder(payload, libraryName, memory).Decode(expected);
}

// The steps depend on each other: links can only be followed when every id is known, and
// dictionary keys are copied into the map, so PatchTexts must have filled them before binding
// starts.
std::shared_ptr<Record> NrbfDecoder::Decode(RecordClass expected) {
    ReadHeader();
    ReadBody();
    PatchTexts();
    if (_rootId == 0)
        return nullptr;
    // The root is treated as if a member referred to it, so it goes through the same class check
    // as other links and errors point at the root id in the header.
    const Link rootLink{.kind = Value::Kind::Reference, .id = _rootId, .offset = kRootIdOffset};
    // This cannot be kNone: a root id of 0 has returned already, and ReadBody refuses a root id
    // that is never defined.
    const std::uint32_t root = ResolveInstance(rootLink, expected);
    switch (expected) {
    case RecordClass::CharacterToLoad:
        return Patient(root);
    case RecordClass::CharactersToLoad:
        // The two wrapper records have no object of their own during reading. They are made here
        // from the link in their details, and a null link gives a record whose list or map is
        // absent.
        return std::make_shared<CharactersToLoad>(BindPatientList(DetailsOf(root).link));
    case RecordClass::ClinicalState:
        return BindClinicalState(rootLink);
    case RecordClass::VitalsState:
        return Owned<VitalsState>(root);
    case RecordClass::PatientClinicalStates:
        return std::make_shared<PatientClinicalStates>(BindStateDictionary(DetailsOf(root).link));
    default:
        NrbfReader::Fail(kRootIdOffset, "the root is not a record");
    }
}

// Reads the 17 bytes every payload starts with: the type byte and four 32-bit integers, which are
// root id, header id, major and minor version. Only version 1.0 is accepted.
void NrbfDecoder::ReadHeader() {
    if (_reader.Remaining() == 0)
        NrbfReader::Fail(0, "empty payload");
    if (_reader.ReadByte() != static_cast<std::uint8_t>(NrbfRecordType::SerializedStreamHeader))
        NrbfReader::Fail(0, "payload does not begin with a serialisation header");
    _rootId = _reader.ReadInt32();
    _reader.ReadInt32(); // header id: carries nothing for data payloads
    const std::size_t versionOffset = _reader.Offset();
    const std::int32_t major = _reader.ReadInt32();
    const std::int32_t minor = _reader.ReadInt32();
    if (major != 1 || minor != 0)
        NrbfReader::Fail(versionOffset,
                         "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
}

// Reads the records that stand between objects until the end record; bytes after that are not
// looked at. Drain completes each object before the next record is read, so the frame stack is
// empty at the top of the loop. AddInstance and AddArray use that emptiness to recognise a
// top-level object.
void NrbfDecoder::ReadBody() {
    for (;;) {
        const auto offset = static_cast<std::uint32_t>(_reader.Offset());
        const std::uint8_t code = _reader.ReadByte();
        const auto type = static_cast<NrbfRecordType>(code);
        switch (type) {
        case NrbfRecordType::MessageEnd:
            // The root may be defined by any record, even the last one, so its existence can only
            // be judged at the end.
            if (_rootId != 0 && _ids.Find(_rootId).kind == Kind::Absent)
                NrbfReader::Fail(kRootIdOffset,
                                 "root object id " + std::to_string(_rootId) + " is never defined");
            return;
        case NrbfRecordType::BinaryLibrary:
            ReadLibrary(offset);
            break;
        case NrbfRecordType::BinaryObjectString:
            ReadStringRecord(offset);
            break;
        case NrbfRecordType::ClassWithId:
        case NrbfRecordType::SystemClassWithMembers:
        case NrbfRecordType::ClassWithMembers:
        case NrbfRecordType::SystemClassWithMembersAndTypes:
        case NrbfRecordType::ClassWithMembersAndTypes:
        case NrbfRecordType::BinaryArray:
        case NrbfRecordType::ArraySinglePrimitive:
        case NrbfRecordType::ArraySingleObject:
        case NrbfRecordType::ArraySingleString:
            // This reads the object's own header and perhaps its simple members; Drain then reads
            // whatever is still open, including objects nested in it.
            ReadObjectRecord(type, offset);
            Drain();
            break;
        default:
            NrbfReader::Fail(offset, "unexpected " + RecordName(code) + " between objects");
        }
    }
}

void NrbfDecoder::ReadLibrary(std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    // Only the position of the name's length prefix is kept. StringAt reads the name again from
    // there when a class refers to the library.
    const auto prefix = static_cast<std::uint32_t>(_reader.Offset());
    _reader.ReadString();
    _ids.Add(id, {.data = static_cast<std::uint32_t>(_libraries.size()), .kind = Kind::Library}, offset);
    _libraries.push_back(prefix);
}

// Expects the type byte to have been read already, with `offset` pointing at it. The value carries
// the index into _strings, not the object id.
NrbfDecoder::Value NrbfDecoder::ReadStringRecord(std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    const std::string_view text = _reader.ReadString();
    return {.kind = Value::Kind::String, .offset = offset, .data = AddString(id, offset, text)};
}

// Records where the text lies in the payload without copying it. A string object is made only when
// SharedText is asked for it, so texts of ignored members cost no allocation here.
std::uint32_t NrbfDecoder::AddString(std::int32_t id, std::uint32_t offset, std::string_view text) {
    const auto index = static_cast<std::uint32_t>(_strings.size());
    _ids.Add(id, {.data = index, .kind = Kind::String}, offset);
    _strings.push_back({.start = Start(text, _payload), .size = static_cast<std::uint32_t>(text.size())});
    return index;
}

// Makes the string object for a record on first use and hands out the same one afterwards, so
// fields that refer to one string id share one text.
NullableString NrbfDecoder::SharedText(std::uint32_t index) {
    StringRecord& record = _strings[index];
    if (!record.text) {
        // A block holds no more texts than the string records read and still to come can need
        // (a string record takes six bytes at least).
        constexpr std::size_t kMinStringBytes = 6;
        // The count is at least 1, since this record is among those not yet shared. With 10
        // records read, 4 of them shared and 600 bytes left, it is 10 - 4 + 100 = 106.
        record.text = _texts.Add(_strings.size() - _sharedTexts + _reader.Remaining() / kMinStringBytes,
                                 reinterpret_cast<const char*>(_payload.data()) + record.start, record.size);
        record.block = _texts.LastBlock();
        ++_sharedTexts;
    }
    return NullableString(std::shared_ptr<const std::string>(_texts.Share(record.block, record.text)));
}

std::string_view NrbfDecoder::StringAt(std::uint32_t prefix) const {
    // The prefix was checked when the string was read: up to five bytes of seven bits each.
    std::uint32_t at = prefix;
    // Each byte gives seven bits, lowest first, and a set top bit means another follows. The bytes
    // 0x96 0x01 give 22 + (1 << 7) = 150, and the text starts right after them.
    std::uint32_t size = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = _payload[at++];
        size |= std::uint32_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    return {reinterpret_cast<const char*>(_payload.data()) + at, size};
}

// Reads an object record whose type byte is already consumed and returns the object's id. The
// callers pass class and array types only, so the default case is one of the four class records
// that carry their own member names.
std::int32_t NrbfDecoder::ReadObjectRecord(NrbfRecordType type, std::uint32_t offset) {
    switch (type) {
    case NrbfRecordType::ClassWithId:
        return ReadClassWithId(offset);
    case NrbfRecordType::BinaryArray:
        return ReadBinaryArray(offset);
    case NrbfRecordType::ArraySinglePrimitive:
    case NrbfRecordType::ArraySingleObject:
    case NrbfRecordType::ArraySingleString:
        return ReadSingleArray(type, offset);
    default:
        return ReadClassRecord(type, offset);
    }
}

// Checks and skips what a member or element type names: binding goes by each object's own class
// record, not by the types its holder declares.
void NrbfDecoder::ReadAdditionalInfo(NrbfBinaryType type, NrbfPrimitiveType& primitive) {
    // The bytes have to be consumed exactly, or everything after them would be read from the wrong
    // place. `primitive` is left as it was when the type carries none.
    switch (type) {
    case NrbfBinaryType::Primitive:
    case NrbfBinaryType::PrimitiveArray:
        primitive = _reader.ReadPrimitiveType();
        return;
    case NrbfBinaryType::SystemClass:
        _reader.ReadString();
        return;
    case NrbfBinaryType::Class:
        _reader.ReadString();
        _reader.ReadInt32(); // library id
        return;
    default:
        return;
    }
}

// Reads a class description together with the first object of that class. The order is fixed by
// the format: id, class name, member names, then member types if the record has them, then the
// library id unless it is a system class.
std::int32_t NrbfDecoder::ReadClassRecord(NrbfRecordType type, std::uint32_t offset) {
    const bool system = type == NrbfRecordType::SystemClassWithMembers ||
                        type == NrbfRecordType::SystemClassWithMembersAndTypes;
    const std::int32_t id = _reader.ReadInt32();
    Class info;
    info.name = _reader.ReadString();
    info.hasTypes = type == NrbfRecordType::SystemClassWithMembersAndTypes ||
                    type == NrbfRecordType::ClassWithMembersAndTypes;
    info.memberCount = _reader.ReadCount("member count", 1);
    // The members of one class lie side by side in _members, so this index and the count are
    // enough to find them.
    info.firstMember = static_cast<std::uint32_t>(_members.size());
    for (std::uint32_t i = 0; i < info.memberCount; ++i)
        _members.emplace_back().name = _reader.ReadString();
    if (info.hasTypes) {
        for (std::uint32_t i = 0; i < info.memberCount; ++i) {
            const std::size_t typeOffset = _reader.Offset();
            const std::uint8_t code = _reader.ReadByte();
            if (code > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray))
                NrbfReader::Fail(typeOffset, "invalid member type " + std::to_string(code));
            _members[info.firstMember + i].type = static_cast<NrbfBinaryType>(code);
        }
        // A second loop is needed because the stream holds the type codes of all members first and
        // their additional details after that.
        for (std::uint32_t i = 0; i < info.memberCount; ++i) {
            Member& member = _members[info.firstMember + i];
            ReadAdditionalInfo(member.type, member.primitive);
        }
    }
    // Stays empty for a system class record, which Classify takes as the system library.
    std::string_view library;
    if (!system) {
        const std::size_t libraryOffset = _reader.Offset();
        const std::int32_t libraryId = _reader.ReadInt32();
        const NrbfIdTable::Entry entry = _ids.Find(libraryId);
        if (entry.kind != Kind::Library)
            NrbfReader::Fail(libraryOffset, "class " + std::string(info.name) + " names library id " +
                                                std::to_string(libraryId) + ", which is not defined");
        library = StringAt(_libraries[entry.data]);
    }
    info.recordClass = Classify(info.name, library, offset);
    BindMembers(info, offset);
    const auto classIndex = static_cast<std::uint32_t>(_classes.size());
    // The class has to be in the table before AddInstance, which looks it up by index to choose
    // the target record and to read the members.
    _classes.push_back(info);
    AddInstance(id, offset, classIndex);
    return id;
}

// A .NET reader loads the class of every record it meets, reached from the root or not: a class
// of a library other than the system's and the record library's cannot be found, nor can a
// record library class that is not a record, nor a system class other than the records'
// containers.
RecordClass NrbfDecoder::Classify(std::string_view name, std::string_view library,
                                  std::uint32_t offset) const {
    const std::string_view simpleLibrary = TypeName::SimpleLibraryName(library);
    if (!library.empty() && simpleLibrary != kSystemLibrary) {
        if (simpleLibrary != _libraryName)
            NrbfReader::Fail(offset, "class " + Quoted(name) + " belongs to library " +
                                         Quoted(simpleLibrary) + ", not to the record library " +
                                         Quoted(_libraryName));
        const RecordClass recordClass = LibraryClass(name);
        if (recordClass == RecordClass::Unknown)
            NrbfReader::Fail(offset, "class " + Quoted(name) + " is not a record class of library " +
                                         Quoted(simpleLibrary));
        return recordClass;
    }
    const RecordClass recordClass = SystemClass(name);
    if (recordClass == RecordClass::Unknown)
        NrbfReader::Fail(offset, "class " + Quoted(name) + " is not a system class the decoder knows");
    return recordClass;
}

// Recognises the four containers by base name and type arguments. A list of anything but
// CharacterToLoad from the record library is Unknown, as is a name that is not generic. The string
// argument is matched by its type name alone.
RecordClass NrbfDecoder::SystemClass(std::string_view name) const {
    std::string_view base;
    TypeName::Arguments arguments;
    if (!TypeName::SplitGeneric(name, base, arguments))
        return RecordClass::Unknown;
    const auto isRecord = [&](const TypeName::Argument& argument, RecordClass recordClass) {
        return argument.library == _libraryName && argument.type == RecordClassName(recordClass);
    };
    if (base == kListClass && arguments.count == 1 &&
        isRecord(arguments.items[0], RecordClass::CharacterToLoad))
        return RecordClass::PatientList;
    if (base == kComparerClass && arguments.count == 1 && arguments.items[0].type == kStringClass)
        return RecordClass::StateComparer;
    const bool stringToState = arguments.count == 2 && arguments.items[0].type == kStringClass &&
                               isRecord(arguments.items[1], RecordClass::ClinicalState);
    if (base == kDictionaryClass && stringToState)
        return RecordClass::StateDictionary;
    if (base == kPairClass && stringToState)
        return RecordClass::StatePair;
    return RecordClass::Unknown;
}

// Each field takes the last member of its name; a field without one fails unless optional.
void NrbfDecoder::BindMembers(Class& info, std::uint32_t offset) {
    // Done once for each class description. Later objects that reuse it through ReadClassWithId
    // find the field numbers already on the members, so no names are compared per object. Members
    // that match no field keep a negative number, and their values are read but not stored.
    const std::span<const FieldName> fields = FieldsOf(info.recordClass);
    for (std::size_t field = 0; field < fields.size(); ++field) {
        Member* bound = nullptr;
        for (std::uint32_t member = 0; member < info.memberCount; ++member)
            if (_members[info.firstMember + member].name == fields[field].name)
                bound = &_members[info.firstMember + member];
        if (bound) {
            bound->field = static_cast<std::int8_t>(field);
            bound->fieldType = fields[field].type;
            // A pair's key also keeps where it was read; a primitive-typed member holds no string.
            bound->textInPlace = fields[field].type == FieldType::Text &&
                                 info.recordClass != RecordClass::StatePair &&
                                 !(info.hasTypes && bound->type == NrbfBinaryType::Primitive);
        } else if (!fields[field].optional)
            NrbfReader::Fail(offset,
                             "class " + Quoted(info.name) + " has no member " + Quoted(fields[field].name));
    }
}

// Reads an object that borrows its class from an earlier one. The metadata id names that earlier
// object, not a class, so it is looked up as an instance and its class index is reused.
std::int32_t NrbfDecoder::ReadClassWithId(std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    const std::size_t metadataOffset = _reader.Offset();
    const std::int32_t metadataId = _reader.ReadInt32();
    const NrbfIdTable::Entry metadata = _ids.Find(metadataId);
    if (metadata.kind != Kind::Instance)
        NrbfReader::Fail(metadataOffset, "class metadata id " + std::to_string(metadataId) +
                                             " does not name an earlier class object");
    AddInstance(id, offset, _instances[metadata.data].classIndex);
    return id;
}

void NrbfDecoder::AddInstance(std::int32_t id, std::uint32_t offset, std::uint32_t classIndex) {
    const auto index = static_cast<std::uint32_t>(_instances.size());
    _ids.Add(id, {.data = index, .kind = Kind::Instance}, offset);
    // The reference stays valid through this method: AddDetails and ReadSimpleMembers may grow
    // other tables, but neither adds an instance.
    Instance& instance = _instances.emplace_back();
    instance.classIndex = classIndex;
    const Class& info = _classes[classIndex];
    if (info.recordClass == RecordClass::CharacterToLoad) {
        // A block holds no more patients than the rest of the payload can (a patient record takes
        // twelve bytes at least), so a short list wastes little.
        constexpr std::size_t kMinPatientBytes = 12;
        // Twelve bytes are a type byte, two ids and three one-byte nulls. With 1200 bytes left the
        // limit is 101, where the added 1 stands for the patient being made now; the block itself
        // is capped at 256.
        instance.target = _patients.Add(_reader.Remaining() / kMinPatientBytes + 1);
        instance.aux = _patients.LastBlock();
    } else {
        AddDetails(instance, offset, info.recordClass);
    }
    // A top-level object's simple members are read here; a frame stays open for the rest.
    const std::uint32_t next = _frames.empty() ? ReadSimpleMembers(index, 0, info.memberCount) : 0;
    // An object with nothing left to read gets no frame: a top-level patient with three texts
    // written in place is finished here. A nested object starts at member 0, and its frame lies
    // above its holder's, so Drain reads it first.
    if (next < info.memberCount)
        _frames.push_back({index, next, info.memberCount - next, 0, false});
}

void NrbfDecoder::AddDetails(Instance& instance, std::uint32_t offset, RecordClass recordClass) {
    // `aux` depends on the class: for a patient it is the block that holds it, for other classes
    // it is the index of its details.
    instance.aux = static_cast<std::uint32_t>(_details.size());
    Details& details = _details.emplace_back();
    details.offset = offset;
    std::shared_ptr<Record> record;
    if (recordClass == RecordClass::ClinicalState)
        record = std::make_shared<ClinicalState>();
    else if (recordClass == RecordClass::VitalsState)
        record = std::make_shared<VitalsState>();
    // `owner` also has two meanings. For a clinical state or vital signs it is the index in
    // _owners, which keeps the record alive; for a dictionary pair it is the index of its key in
    // _keys. Lists, dictionaries and wrapper records have no owner, because they are built while
    // binding.
    if (record) {
        instance.target = record.get();
        details.owner = static_cast<std::uint32_t>(_owners.size());
        _owners.push_back(std::move(record));
    } else if (recordClass == RecordClass::StatePair) {
        details.owner = static_cast<std::uint32_t>(_keys.size());
        _keys.emplace_back();
    }
}

// Reads the general array record, which may have several dimensions, and treats it as one flat run
// of elements.
std::int32_t NrbfDecoder::ReadBinaryArray(std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    const std::size_t shapeOffset = _reader.Offset();
    const std::uint8_t shape = _reader.ReadByte();
    if (shape > static_cast<std::uint8_t>(NrbfArrayType::RectangularOffset))
        NrbfReader::Fail(shapeOffset, "invalid array shape " + std::to_string(shape));
    const auto arrayType = static_cast<NrbfArrayType>(shape);
    const std::uint32_t rank = _reader.ReadCount("array rank", 4);
    const bool single = arrayType == NrbfArrayType::Single || arrayType == NrbfArrayType::SingleOffset;
    if (rank == 0 || (single && rank != 1))
        NrbfReader::Fail(shapeOffset, "array rank " + std::to_string(rank) + " does not fit its shape");
    // Dimensions of 3 and 4 give 12 elements. The limit is tested after each factor, so an
    // excessive product is refused before the next multiplication and the error points at the
    // dimension that caused it.
    std::uint64_t length = 1;
    for (std::uint32_t i = 0; i < rank; ++i) {
        const std::size_t lengthOffset = _reader.Offset();
        const std::int32_t dimension = _reader.ReadInt32();
        if (dimension < 0)
            NrbfReader::Fail(lengthOffset, "negative array length " + std::to_string(dimension));
        length *= static_cast<std::uint64_t>(dimension);
        if (length > NrbfLimits::kMaxArrayLength)
            NrbfReader::Fail(lengthOffset, "array longer than " +
                                               std::to_string(NrbfLimits::kMaxArrayLength) + " elements");
    }
    const bool hasLowerBounds = arrayType == NrbfArrayType::SingleOffset ||
                                arrayType == NrbfArrayType::JaggedOffset ||
                                arrayType == NrbfArrayType::RectangularOffset;
    // One 32-bit lower bound for each dimension. They do not change the number of elements, so
    // they are skipped.
    if (hasLowerBounds)
        _reader.ReadSpan(std::size_t{4} * rank);
    const std::size_t typeOffset = _reader.Offset();
    const std::uint8_t code = _reader.ReadByte();
    if (code > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray))
        NrbfReader::Fail(typeOffset, "invalid array element type " + std::to_string(code));
    const auto elementType = static_cast<NrbfBinaryType>(code);
    NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
    ReadAdditionalInfo(elementType, primitive);
    AddArray(id, offset, static_cast<std::uint32_t>(length), elementType, primitive);
    return id;
}

std::int32_t NrbfDecoder::ReadSingleArray(NrbfRecordType type, std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    const std::size_t lengthOffset = _reader.Offset();
    const std::int32_t length = _reader.ReadInt32();
    if (length < 0)
        NrbfReader::Fail(lengthOffset, "negative array length " + std::to_string(length));
    if (static_cast<std::uint32_t>(length) > NrbfLimits::kMaxArrayLength)
        NrbfReader::Fail(lengthOffset,
                         "array longer than " + std::to_string(NrbfLimits::kMaxArrayLength) + " elements");
    // An array of strings is entered as an array of objects: its elements are records just the
    // same, and AddArray only needs to tell primitive elements from the rest.
    if (type == NrbfRecordType::ArraySinglePrimitive)
        AddArray(id, offset, static_cast<std::uint32_t>(length), NrbfBinaryType::Primitive,
                 _reader.ReadPrimitiveType());
    else
        AddArray(id, offset, static_cast<std::uint32_t>(length), NrbfBinaryType::Object,
                 NrbfPrimitiveType::None);
    return id;
}

// Registers an array. One that holds records gets a frame and is read by Drain later, whereas a
// primitive one is consumed here on the spot.
void NrbfDecoder::AddArray(std::int32_t id, std::uint32_t offset, std::uint32_t length,
                           NrbfBinaryType elementType, NrbfPrimitiveType primitive) {
    if (elementType != NrbfBinaryType::Primitive) {
        const auto index = static_cast<std::uint32_t>(_arrays.size());
        _ids.Add(id, {.data = index, .kind = Kind::RecordArray}, offset);
        // `first` and `entries` are placeholders until FinishArray has moved the entries into
        // _elements. `length` counts elements and may exceed the entries, because a run of nulls
        // is a single entry.
        _arrays.push_back({.offset = offset, .first = 0, .entries = 0, .length = length});
        // A top-level array's entries start the scratch stack: room for as many as the
        // remaining bytes can hold (nested arrays grow it as they go).
        if (_frames.empty())
            _scratch.reserve(std::min<std::size_t>(length, _reader.Remaining()));
        // The frame remembers the current size of the scratch stack as the start of its own
        // entries, which lets a nested array pile its entries on top.
        _frames.push_back({index, 0, length, static_cast<std::uint32_t>(_scratch.size()), true});
        return;
    }
    // Primitive elements are checked and skipped: no record class holds a primitive array.
    const std::size_t size = NrbfReader::FixedSize(primitive);
    // A size of 0 means the type has no fixed width, so its elements must be read one by one.
    // Otherwise the needed bytes are worked out in 64 bits and compared with what is left: 1000000
    // elements of 4 bytes need 4000000.
    if (size > 0) {
        if (std::uint64_t{length} * size > _reader.Remaining())
            NrbfReader::Fail(_reader.Offset(), "array of " + std::to_string(length) +
                                                   " elements runs past the end of the payload");
        _reader.ReadSpan(std::size_t{length} * size);
    } else {
        for (std::uint32_t i = 0; i < length; ++i)
            _reader.ReadPrimitive(primitive);
    }
    // The id is registered although no content is kept, so that a link to this array is reported
    // as the wrong kind rather than as undefined.
    _ids.Add(id, {.data = 0, .kind = Kind::PrimitiveArray}, offset);
}

// Works on the top frame until none is left. Nesting in the payload therefore grows the _frames
// table and not the call stack, however deep it goes. An empty array has nothing remaining and is
// finished on its first turn.
void NrbfDecoder::Drain() {
    while (!_frames.empty()) {
        const Frame& frame = _frames.back();
        if (frame.remaining == 0) {
            if (frame.isArray)
                FinishArray();
            else
                _frames.pop_back();
        } else if (frame.isArray) {
            ReadElements();
        } else {
            ReadMembers();
        }
    }
}

// Reads the top instance's members: a run of simple ones, then one that holds a record of its own.
void NrbfDecoder::ReadMembers() {
    Frame& frame = _frames.back();
    const std::uint32_t instance = frame.target;
    // The end index is the member count, since `next` and `remaining` move in step.
    const std::uint32_t next = ReadSimpleMembers(instance, frame.next, frame.next + frame.remaining);
    frame.remaining -= next - frame.next;
    frame.next = next;
    if (frame.remaining == 0)
        return;
    // Copied, not referenced: reading the value may bring in a new class and so move _members. For
    // the same reason the frame is advanced before the read, as a nested object may push a frame
    // and move _frames.
    const Member member = _members[_classes[_instances[instance].classIndex].firstMember + next];
    ++frame.next;
    --frame.remaining;
    // An object written in place opens its own frame above this one.
    const Value value = ReadRecordValue(false);
    // For an object written in place, only its header and id have been read at this point. That is
    // enough, since the link stores the id and is followed after the whole body is read.
    if (member.field >= 0)
        Store(instance, member, value);
}

// Reads members from `next` on and stops at the first one that is neither a primitive, a string, a
// reference nor a null. Returns the index of that member, or `end` when all were read.
std::uint32_t NrbfDecoder::ReadSimpleMembers(std::uint32_t instance, std::uint32_t next, std::uint32_t end) {
    // Simple values add no classes or members, so these stay in place.
    const Class& info = _classes[_instances[instance].classIndex];
    for (; next < end; ++next) {
        const Member& member = _members[info.firstMember + next];
        // The bulk of a payload: texts written in place, straight into their record's field.
        if (member.textInPlace &&
            ReadTextInPlace(TextField(_instances[instance], info.recordClass, member.field)))
            continue;
        Value value;
        // A member declared as primitive is written as bare bytes with no record type in front, so
        // it must be recognised from the class before any record byte is looked at.
        if (info.hasTypes && member.type == NrbfBinaryType::Primitive) {
            value.kind = Value::Kind::Primitive;
            value.primitive = member.primitive;
            value.offset = static_cast<std::uint32_t>(_reader.Offset());
            value.data = _reader.ReadPrimitive(member.primitive);
        } else if (!ReadSimpleValue(value)) {
            // Nothing has been consumed for this member, so ReadMembers can read it from its type
            // byte through ReadRecordValue.
            break;
        }
        // The value of an unknown member is dropped, but a string in it already has its id
        // registered, so a known member can still refer to it.
        if (member.field >= 0)
            Store(instance, member, value);
    }
    return next;
}

// Reads a whole string record in one step when its length fits in one byte. On false the reader
// has not moved, and ReadSimpleValue takes over.
bool NrbfDecoder::ReadTextInPlace(NullableString& target) {
    constexpr std::uint32_t kHead = 6; // record type, id, one-byte length
    if (_reader.Remaining() < kHead ||
        _reader.PeekByte() != static_cast<std::uint8_t>(NrbfRecordType::BinaryObjectString))
        return false;
    const auto offset = static_cast<std::uint32_t>(_reader.Offset());
    const std::uint8_t length = _payload[offset + kHead - 1];
    // The first check guarantees at least six bytes, so the subtraction cannot wrap. A length byte
    // of 0x80 or more is the start of a longer prefix and is left to the general path.
    if (length >= 0x80 || length > _reader.Remaining() - kHead)
        return false;
    // A text of 5 bytes makes a record of 11. ReadSpan hands over raw bytes, so the id is copied
    // out with memcpy, which needs no alignment, and the text is checked as UTF-8 separately.
    const std::span<const std::uint8_t> record = _reader.ReadSpan(kHead + length);
    std::int32_t id;
    std::memcpy(&id, record.data() + 1, 4);
    const std::string_view text(reinterpret_cast<const char*>(record.data()) + kHead, length);
    NrbfReader::RequireUtf8(text, offset + kHead);
    // `target` is a field inside a record, not in a decoder table, so it stays valid while the
    // string tables grow. Dictionary keys do live in a table and are excluded from this path by
    // BindMembers.
    target = SharedText(AddString(id, offset, text));
    return true;
}

// Reads a value that cannot open a frame: a string, a reference or a null. For other record types,
// and at the end of the payload, it returns false without consuming anything, and the ReadByte in
// ReadRecordValue meets that byte or the end.
bool NrbfDecoder::ReadSimpleValue(Value& value) {
    if (_reader.Remaining() == 0)
        return false;
    const auto offset = static_cast<std::uint32_t>(_reader.Offset());
    switch (static_cast<NrbfRecordType>(_reader.PeekByte())) {
    case NrbfRecordType::BinaryObjectString:
        _reader.ReadByte();
        value = ReadStringRecord(offset);
        return true;
    case NrbfRecordType::MemberReference:
        _reader.ReadByte();
        // The id is carried as unsigned bits; Store and StoreText cast it back to a signed number,
        // so a negative id survives unchanged.
        value = {.kind = Value::Kind::Reference,
                 .offset = offset,
                 .data = static_cast<std::uint32_t>(_reader.ReadInt32())};
        return true;
    case NrbfRecordType::ObjectNull:
        _reader.ReadByte();
        value = {.kind = Value::Kind::Null, .offset = offset};
        return true;
    default:
        return false;
    }
}

// Reads the top array's elements until it is complete or an element opens an object of its own.
void NrbfDecoder::ReadElements() {
    // Kept as an index because a nested object pushes a frame and may move the table. The loop
    // below can hold a reference, since reading plain references pushes none.
    const std::size_t top = _frames.size() - 1;
    // The bulk of a list: references to objects written later.
    constexpr std::size_t kReference = 5;
    for (Frame& frame = _frames[top];
         frame.remaining > 0 && _reader.Remaining() >= kReference &&
         _reader.PeekByte() == static_cast<std::uint8_t>(NrbfRecordType::MemberReference);
         --frame.remaining) {
        const auto offset = static_cast<std::uint32_t>(_reader.Offset());
        _reader.ReadByte();
        _scratch.push_back({.kind = Value::Kind::Reference, .id = _reader.ReadInt32(), .offset = offset});
    }
    while (_frames[top].remaining > 0) {
        // Take the entry first: an object written in place opens its own frame above this one.
        const std::size_t entry = _scratch.size();
        // A nested array takes the scratch size as its start: if this entry is number 7, the
        // nested entries begin at 8 and FinishArray cuts the stack back to 8, leaving this one
        // intact.
        _scratch.emplace_back();
        const Value value = ReadRecordValue(true);
        // A run of 3 nulls in an array with 5 elements to go leaves 2 and takes one entry. A run
        // of 6 would be refused.
        const std::uint64_t covered = value.kind == Value::Kind::NullRun ? value.data : 1;
        const std::uint32_t remaining = _frames[top].remaining;
        if (covered > remaining)
            NrbfReader::Fail(value.offset, "null run of " + std::to_string(covered) +
                                               " overruns the array by " +
                                               std::to_string(covered - remaining) + " elements");
        _frames[top].remaining -= static_cast<std::uint32_t>(covered);
        // The `id` of an entry depends on its kind: an object id for a reference, the number of
        // nulls for a run.
        _scratch[entry] = {
            .kind = value.kind, .id = static_cast<std::int32_t>(value.data), .offset = value.offset};
        // A new frame means the element has contents to be read first. Drain works through them
        // and then comes back to this array, whose count is already up to date.
        if (_frames.size() != top + 1)
            return;
    }
}

// Moves the finished array's entries from the scratch stack to _elements, where they lie side by
// side. Nested arrays finish before the array around them, so the entries on top of the stack are
// this array's.
void NrbfDecoder::FinishArray() {
    const Frame frame = _frames.back();
    _frames.pop_back();
    Array& array = _arrays[frame.target];
    array.first = static_cast<std::uint32_t>(_elements.size());
    array.entries = static_cast<std::uint32_t>(_scratch.size() - frame.scratch);
    if (_elements.empty() && frame.scratch == 0) {
        _elements.swap(_scratch); // the first array to finish, alone on the scratch stack: no copy
        return;
    }
    _elements.insert(_elements.end(), _scratch.begin() + frame.scratch, _scratch.end());
    _scratch.resize(frame.scratch);
}

// Reads one value of any kind. Library records may stand in front of it, and the loop consumes
// them until a value turns up. `inArray` permits runs of nulls, which have no meaning for a single
// member.
NrbfDecoder::Value NrbfDecoder::ReadRecordValue(bool inArray) {
    for (;;) {
        Value value;
        if (ReadSimpleValue(value))
            return value;
        value.offset = static_cast<std::uint32_t>(_reader.Offset());
        const std::uint8_t code = _reader.ReadByte();
        const auto type = static_cast<NrbfRecordType>(code);
        switch (type) {
        case NrbfRecordType::BinaryLibrary:
            ReadLibrary(value.offset);
            continue;
        case NrbfRecordType::ObjectNullMultiple256:
        case NrbfRecordType::ObjectNullMultiple: {
            if (!inArray)
                NrbfReader::Fail(value.offset, "null run outside an array");
            const std::int32_t count =
                type == NrbfRecordType::ObjectNullMultiple256 ? _reader.ReadByte() : _reader.ReadInt32();
            // A run of zero is refused as well, so each array entry covers at least one element
            // and ReadElements always moves forward.
            if (count <= 0)
                NrbfReader::Fail(value.offset, "null run of " + std::to_string(count) + " elements");
            value.kind = Value::Kind::NullRun;
            value.data = static_cast<std::uint64_t>(count);
            return value;
        }
        case NrbfRecordType::MemberPrimitiveTyped:
            value.kind = Value::Kind::Primitive;
            value.primitive = _reader.ReadPrimitiveType();
            value.data = _reader.ReadPrimitive(value.primitive);
            return value;
        case NrbfRecordType::ClassWithId:
        case NrbfRecordType::SystemClassWithMembers:
        case NrbfRecordType::ClassWithMembers:
        case NrbfRecordType::SystemClassWithMembersAndTypes:
        case NrbfRecordType::ClassWithMembersAndTypes:
        case NrbfRecordType::BinaryArray:
        case NrbfRecordType::ArraySinglePrimitive:
        case NrbfRecordType::ArraySingleObject:
        case NrbfRecordType::ArraySingleString:
            // An object written in place becomes a reference to its own id, so binding does not
            // distinguish it from one defined elsewhere in the payload.
            value.kind = Value::Kind::Reference;
            value.data = static_cast<std::uint32_t>(ReadObjectRecord(type, value.offset));
            return value;
        default:
            NrbfReader::Fail(value.offset, "unexpected " + RecordName(code) + " where a value belongs");
        }
    }
}

void NrbfDecoder::Store(std::uint32_t instance, const Member& member, const Value& value) {
    switch (member.fieldType) {
    case FieldType::Text:
        StoreText(instance, member.field, value);
        return;
    case FieldType::Object:
        // There is room for one link because no class has more than one object field. Its target
        // is not checked yet, as it may be defined further on; Resolve does that while binding.
        DetailsOf(instance).link = {
            .kind = value.kind, .id = static_cast<std::int32_t>(value.data), .offset = value.offset};
        return;
    default: {
        const NrbfPrimitiveType type = PrimitiveOf(member.fieldType);
        // No conversion takes place: an Int32 in a field that wants a Single is refused, even if
        // the number would fit.
        if (value.kind != Value::Kind::Primitive || value.primitive != type)
            NrbfReader::Fail(value.offset, "member " + Quoted(MemberName(instance, member.field)) +
                                               " holds no value of primitive type " +
                                               std::to_string(static_cast<int>(type)));
        SetNumber(instance, member.field, value.data);
    }
    }
}

void NrbfDecoder::StoreText(std::uint32_t instance, int field, const Value& value) {
    // A pair has no other use for `number`, so it holds the key's offset, which the errors about
    // null and repeated keys need.
    if (ClassOf(instance) == RecordClass::StatePair)
        DetailsOf(instance).number = static_cast<std::int32_t>(value.offset); // a null key is reported there
    switch (value.kind) {
    case Value::Kind::Null:
        // Clears the field explicitly, because a clinical state starts out with default texts such
        // as "normal" that a null in the payload must replace.
        TextField(_instances[instance], ClassOf(instance), field).reset();
        return;
    case Value::Kind::String:
        TextField(_instances[instance], ClassOf(instance), field) =
            SharedText(static_cast<std::uint32_t>(value.data));
        return;
    case Value::Kind::Reference: {
        const auto id = static_cast<std::int32_t>(value.data);
        const NrbfIdTable::Entry entry = _ids.Find(id);
        if (entry.kind == Kind::String) {
            TextField(_instances[instance], ClassOf(instance), field) = SharedText(entry.data);
            return;
        }
        if (entry.kind == Kind::Absent) {
            // The string may still follow, so the place to fill is noted by instance and field
            // number. A reference to the field would not do, since dictionary keys move when _keys
            // grows.
            _pendingTexts.push_back({instance, id, value.offset, static_cast<std::int8_t>(field)});
            return;
        }
        break;
    }
    default:
        break;
    }
    NrbfReader::Fail(value.offset, "member " + Quoted(MemberName(instance, field)) + " holds no string");
}

// Maps a field index to the text it stands for. `recordClass` must be the instance's own class,
// since the casts depend on it, and `field` must be one of its text fields. For a pair the result
// points into _keys and is good only until another pair is added.
NullableString& NrbfDecoder::TextField(const Instance& instance, RecordClass recordClass, int field) {
    Record* const target = instance.target;
    switch (recordClass) {
    case RecordClass::CharacterToLoad: {
        auto& patient = *static_cast<CharacterToLoad*>(target);
        return field == 0 ? patient.patientName : field == 1 ? patient.modelName : patient.clothingOptions;
    }
    case RecordClass::ClinicalState: {
        auto& state = *static_cast<ClinicalState*>(target);
        switch (field) {
        case 0:
            return state.animationName;
        case 2:
            return state.HeartSound;
        case 3:
            return state.LungSound;
        case 4:
            return state.Skin;
        default:
            return state.EyesOverlay;
        }
    }
    case RecordClass::VitalsState: {
        auto& vitals = *static_cast<VitalsState*>(target);
        return field == 3 ? vitals.ecgPrintOut : field == 13 ? vitals.lungPressureWaveform : vitals.ventAlarm;
    }
    default: // the dictionary pair's key
        return _keys[_details[instance.aux].owner];
    }
}

void NrbfDecoder::SetNumber(std::uint32_t instance, int field, std::uint64_t bits) {
    const auto int32 = static_cast<std::int32_t>(bits);
    // Reinterprets the low 32 bits instead of converting the number: 0x42C80000 becomes 100.0.
    const auto single = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    Record* const target = _instances[instance].target;
    switch (ClassOf(instance)) {
    case RecordClass::PatientList:
        // This is the list's `_size`, which BindPatientList compares with the length of the items
        // array.
        DetailsOf(instance).number = int32;
        return;
    case RecordClass::ClinicalState:
        static_cast<ClinicalState*>(target)->isBundle = bits != 0;
        return;
    default:
        break;
    }
    // Lists and clinical states have returned, so what is left is a vital signs record, the only
    // other class with numeric fields.
    auto& vitals = *static_cast<VitalsState*>(target);
    switch (field) {
    case 0:
        vitals.HR = single;
        return;
    case 1:
        vitals.cardiacWaveId = int32;
        return;
    case 2:
        vitals.respWaveId = int32;
        return;
    case 4:
        vitals.spo2Amp = int32;
        return;
    default: { // RR .. PPLAT are fields 5 .. 12
        float* const singles[] = {&vitals.RR,  &vitals.ETCo2, &vitals.SaO2, &vitals.dBP,
                                  &vitals.sBP, &vitals.temp,  &vitals.MAP,  &vitals.PPLAT};
        *singles[field - 5] = single;
    }
    }
}

std::string_view NrbfDecoder::MemberName(std::uint32_t instance, int field) const {
    return FieldsOf(ClassOf(instance))[static_cast<std::size_t>(field)].name;
}

void NrbfDecoder::PatchTexts() {
    // The body is complete by now, so an id still absent was never defined. An id that turned out
    // to be something other than a string is refused, just as StoreText does for ids it already
    // knows.
    for (const PendingText& pending : _pendingTexts) {
        const NrbfIdTable::Entry entry = _ids.Find(pending.id);
        if (entry.kind == Kind::Absent)
            NrbfReader::Fail(pending.offset, "reference to object id " + std::to_string(pending.id) +
                                                 ", which is never defined,");
        if (entry.kind != Kind::String)
            NrbfReader::Fail(pending.offset, "member " + Quoted(MemberName(pending.instance, pending.field)) +
                                                 " holds no string");
        TextField(_instances[pending.instance], ClassOf(pending.instance), pending.field) =
            SharedText(entry.data);
    }
}

// Turns a link into its id table entry. A null gives an empty entry of kind Absent, whereas an
// undefined id fails, so callers can take Absent to mean null. Strings and primitives are refused;
// libraries and arrays are returned for the caller to judge.
NrbfIdTable::Entry NrbfDecoder::Resolve(const Link& link) const {
    switch (link.kind) {
    case Value::Kind::Null:
    case Value::Kind::NullRun:
        return {};
    case Value::Kind::Primitive:
        NrbfReader::Fail(link.offset, "a primitive value where an object belongs");
    case Value::Kind::String:
        break;
    case Value::Kind::Reference: {
        const NrbfIdTable::Entry entry = _ids.Find(link.id);
        if (entry.kind == Kind::Absent)
            NrbfReader::Fail(link.offset, "reference to object id " + std::to_string(link.id) +
                                              ", which is never defined,");
        if (entry.kind == Kind::String)
            break;
        return entry;
    }
    }
    NrbfReader::Fail(link.offset, "a string where an object belongs");
}

// Returns the index of the instance a link names, or kNone for a null. The class check here is
// what makes the casts in Owned and Patient valid.
std::uint32_t NrbfDecoder::ResolveInstance(const Link& link, RecordClass expected) const {
    const NrbfIdTable::Entry entry = Resolve(link);
    if (entry.kind == Kind::Absent)
        return kNone;
    if (entry.kind != Kind::Instance)
        NrbfReader::Fail(link.offset, "expected " + std::string(RecordClassName(expected)) + ", found " +
                                          KindName(entry.kind));
    const Class& info = _classes[_instances[entry.data].classIndex];
    if (info.recordClass != expected)
        NrbfReader::Fail(link.offset, "expected " + std::string(RecordClassName(expected)) +
                                          ", found class " + Quoted(info.name));
    return entry.data;
}

std::shared_ptr<CharacterToLoad> NrbfDecoder::Patient(std::uint32_t instance) const {
    const Instance& patient = _instances[instance];
    // The pointer shares ownership of the whole block, so a patient the caller keeps stays valid
    // after the decoder is gone.
    return _patients.Share(patient.aux, static_cast<CharacterToLoad*>(patient.target));
}

template <typename T> std::shared_ptr<T> NrbfDecoder::Owned(std::uint32_t instance) const {
    // Each call returns a share of the one record made in AddDetails, so two links to the same
    // object end up with the same record.
    return std::static_pointer_cast<T>(_owners[DetailsOf(instance).owner]);
}

// Builds the list from its items array. A null list gives nullptr, which differs from a list of
// size 0, for which the items array must still exist.
std::shared_ptr<CharacterList> NrbfDecoder::BindPatientList(const Link& link) const {
    const std::uint32_t index = ResolveInstance(link, RecordClass::PatientList);
    if (index == kNone)
        return nullptr;
    const Details& list = DetailsOf(index);
    const NrbfIdTable::Entry itemsEntry = Resolve(list.link);
    if (itemsEntry.kind != Kind::RecordArray)
        NrbfReader::Fail(list.link.offset, "the patient list has no items array");
    const Array& items = _arrays[itemsEntry.data];
    // A size of 3 with an items array of 4 is fine and gives three patients; a size of 5 is
    // refused. The entries together cover the array's full length, so the loop below can reach the
    // wanted size.
    if (list.number < 0 || static_cast<std::uint32_t>(list.number) > items.length)
        NrbfReader::Fail(list.offset, "the patient list's size " + std::to_string(list.number) +
                                          " does not fit its items array of " + std::to_string(items.length));
    // The list is the first `_size` elements; the rest of the array is spare capacity.
    const auto wanted = static_cast<std::size_t>(list.number);
    auto patients = std::make_shared<CharacterList>();
    patients->reserve(wanted);
    for (std::uint32_t entry = 0; entry < items.entries && patients->size() < wanted; ++entry) {
        const Link& element = _elements[items.first + entry];
        if (element.kind == Value::Kind::NullRun) {
            // With 2 patients so far, 4 wanted and a run of 5 nulls, the size becomes min(7, 4) =
            // 4, which adds two absent patients. The rest of the run is spare capacity.
            patients->resize(
                std::min<std::size_t>(patients->size() + static_cast<std::uint32_t>(element.id), wanted));
            continue;
        }
        if (element.kind == Value::Kind::Reference) {
            const NrbfIdTable::Entry found = _ids.Find(element.id);
            // The usual case is settled with one lookup. Everything else falls through to
            // ResolveInstance, which either reports the mismatch or finds a null, and a null
            // becomes an absent patient.
            if (found.kind == Kind::Instance && ClassOf(found.data) == RecordClass::CharacterToLoad) {
                const Instance& patient = _instances[found.data];
                patients->push_back(
                    _patients.Share(patient.aux, static_cast<CharacterToLoad*>(patient.target)));
                continue;
            }
        }
        const std::uint32_t patient = ResolveInstance(element, RecordClass::CharacterToLoad);
        if (patient == kNone)
            patients->emplace_back();
        else
            patients->push_back(Patient(patient));
    }
    return patients;
}

std::shared_ptr<ClinicalState> NrbfDecoder::BindClinicalState(const Link& link) const {
    const std::uint32_t index = ResolveInstance(link, RecordClass::ClinicalState);
    if (index == kNone)
        return nullptr;
    auto state = Owned<ClinicalState>(index);
    const std::uint32_t vitals = ResolveInstance(DetailsOf(index).link, RecordClass::VitalsState);
    // The record was filled while the body was read, and only this link was left open. A state
    // reached from two pairs passes here twice and gets the same vital signs both times.
    state->_vitalSigns = vitals == kNone ? nullptr : Owned<VitalsState>(vitals);
    return state;
}

std::shared_ptr<ClinicalStateMap> NrbfDecoder::BindStateDictionary(const Link& link) const {
    const std::uint32_t index = ResolveInstance(link, RecordClass::StateDictionary);
    if (index == kNone)
        return nullptr;
    auto map = std::make_shared<ClinicalStateMap>();
    const Link& pairsLink = DetailsOf(index).link;
    const NrbfIdTable::Entry pairsEntry = Resolve(pairsLink);
    // A null pairs member gives an empty map, whereas a null dictionary has already returned
    // nullptr.
    if (pairsEntry.kind == Kind::Absent)
        return map;
    if (pairsEntry.kind != Kind::RecordArray)
        NrbfReader::Fail(pairsLink.offset,
                         "the clinical state dictionary's entries are not an array of records");
    const Array& pairs = _arrays[pairsEntry.data];
    for (std::uint32_t entry = 0; entry < pairs.entries; ++entry) {
        const Link& element = _elements[pairs.first + entry];
        const std::uint32_t pairIndex = ResolveInstance(element, RecordClass::StatePair);
        // A run of nulls also resolves to kNone, so it is refused here like a single null.
        if (pairIndex == kNone)
            NrbfReader::Fail(element.offset, "a clinical state dictionary entry is null");
        const Details& pair = DetailsOf(pairIndex);
        const NullableString& key = _keys[pair.owner];
        const auto keyOffset = static_cast<std::uint32_t>(pair.number);
        if (!key)
            NrbfReader::Fail(keyOffset, "a clinical state dictionary key is null");
        // emplace does not replace an existing key and reports false, so a repeated key is an
        // error instead of one state silently winning. The state itself may be null and is then
        // stored as an absent value.
        if (!map->emplace(*key, BindClinicalState(pair.link)).second)
            NrbfReader::Fail(keyOffset, "the clinical state dictionary holds a key twice");
    }
    return map;
}

} // namespace orvane
