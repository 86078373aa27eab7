/*
 * Turns the bytes of a .NET binary-formatter payload into an NrbfGraph in one forward pass,
 * checking the structure as it reads. The header comes first, then the body, where each top-level
 * object is completed before the next record is read. Reading an object record registers its id
 * and opens a frame for contents it cannot take at once; Drain works through these frames in a
 * loop, so nesting costs frames and not call depth. Values of nested objects and of arrays gather
 * in _scratch and move to the graph when their frame finishes. References stay ids, so they may
 * point forward.
 */
#include "records/NrbfParser.h"

#include <limits>
#include <string>

namespace orvane {

namespace {

using Value = NrbfGraph::Value;
using Object = NrbfGraph::Object;

std::string RecordName(std::uint8_t code) {
    return "record type " + std::to_string(code);
}

std::uint32_t Start(std::string_view text, std::span<const std::uint8_t> payload) {
    return static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(text.data()) - payload.data());
}

} // namespace

NrbfGraph NrbfParser::Parse(std::span<const std::uint8_t> payload, std::pmr::memory_resource* memory) {
    // Positions are stored in 32 bits, and a string's position shares its word with kStringTag,
    // the top bit. A payload below 2^31 bytes leaves that bit free.
    if (payload.size() > std::numeric_limits<std::int32_t>::max())
        NrbfReader::Fail(0, "payload larger than 2 GiB");
    NrbfParser parser(payload, memory);
    parser.ReadHeader();
    parser.ReadBody();
    // A member of a local is not moved implicitly, and a copy would give the graph's pmr tables
    // the default memory resource in place of `memory`.
    return std::move(parser._graph);
}

NrbfParser::NrbfParser(std::span<const std::uint8_t> payload, std::pmr::memory_resource* memory)
    : _payload(payload), _reader(payload), _graph(payload, memory), _frames(memory), _scratch(memory) {
    // Sized for a list of short-named patients, so large lists do not regrow.
    _graph.objects.reserve(8 + payload.size() / 48);
    _graph.values.reserve(16 + payload.size() / 12);
    _graph.classes.reserve(8);
    _graph.members.reserve(32);
    _frames.reserve(8);
    _scratch.reserve(16);
}

// The header takes 17 bytes: the record code, then four 32-bit integers for root id, header id,
// major and minor version. The root id's position, 1, is kept for an error that can only be found
// at the end of the body.
void NrbfParser::ReadHeader() {
    if (_reader.Remaining() == 0)
        NrbfReader::Fail(0, "empty payload");
    if (_reader.ReadByte() != static_cast<std::uint8_t>(NrbfRecordType::SerializedStreamHeader))
        NrbfReader::Fail(0, "payload does not begin with a serialisation header");
    _graph.rootOffset = 1;
    _graph.rootId = _reader.ReadInt32();
    _reader.ReadInt32(); // header id: carries nothing for data payloads
    const std::size_t versionOffset = _reader.Offset();
    const std::int32_t major = _reader.ReadInt32();
    const std::int32_t minor = _reader.ReadInt32();
    if (major != 1 || minor != 0)
        NrbfReader::Fail(versionOffset,
                         "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
}

void NrbfParser::ReadBody() {
    for (;;) {
        const auto offset = static_cast<std::uint32_t>(_reader.Offset());
        const std::uint8_t code = _reader.ReadByte();
        const auto type = static_cast<NrbfRecordType>(code);
        switch (type) {
        case NrbfRecordType::MessageEnd:
            // Objects may come in any order, so the root is looked up only now. A root id of 0
            // means there is no root and passes.
            if (_graph.rootId != 0 && _graph.Find(_graph.rootId) == NrbfGraph::kAbsent)
                NrbfReader::Fail(_graph.rootOffset,
                                 "root object id " + std::to_string(_graph.rootId) + " is never defined");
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
            ReadObjectRecord(type, offset);
            // Completes everything nested in this object. Push takes an empty frame stack as the
            // sign of a top-level object, so no frame may be left over for the next record.
            Drain();
            break;
        default:
            NrbfReader::Fail(offset, "unexpected " + RecordName(code) + " between objects");
        }
    }
}

// A library is an entry in the object table, so its id shares the duplicate check with objects and
// ReadClassRecord can look it up.
void NrbfParser::ReadLibrary(std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    const std::string_view name = _reader.ReadString();
    Object& library = _graph.objects[AddObject(Object::Kind::Library, id, offset)];
    library.first = Start(name, _payload);
    library.length = static_cast<std::uint32_t>(name.size());
}

// With the record at 100, the id takes 101 to 104, the length prefix is at 105 and a text under
// 128 bytes starts at 106. The id table gets 105, since one 32-bit entry cannot hold both start
// and size, and StringAt decodes the prefix again. The returned value holds 106 and the size.
Value NrbfParser::ReadStringRecord(std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    const auto prefix = static_cast<std::uint32_t>(_reader.Offset());
    const std::string_view text = _reader.ReadString();
    _graph.AddId(id, NrbfGraph::kStringTag | prefix, offset);
    Value value;
    value.kind = Value::Kind::String;
    value.offset = offset;
    value.data = NrbfGraph::StringData(Start(text, _payload), static_cast<std::uint32_t>(text.size()));
    return value;
}

// Registers the id first, so a duplicate fails before an object is appended. Class and
// record-array readers call this before the contents are read, which lets those contents refer to
// the object itself.
std::uint32_t NrbfParser::AddObject(Object::Kind kind, std::int32_t id, std::uint32_t offset) {
    const auto index = static_cast<std::uint32_t>(_graph.objects.size());
    _graph.AddId(id, index, offset);
    Object& object = _graph.objects.emplace_back();
    object.kind = kind;
    object.id = id;
    object.offset = offset;
    return index;
}

// Prepares storage for `count` members or elements. A top-level instance gets its slots in
// `values` at once and is filled in place; a nested instance or an array gets a frame whose values
// gather in _scratch from its current end. With a count of 0 no frame is opened.
void NrbfParser::Push(std::uint32_t object, std::uint32_t count, bool isInstance) {
    Object& target = _graph.objects[object];
    if (isInstance && _frames.empty()) {
        // One value per member and each takes a byte at least, so the slots fit the payload.
        if (count > _reader.Remaining())
            NrbfReader::Fail(target.offset, "an object of " + std::to_string(count) +
                                                " members runs past the end of the payload");
        const auto first = static_cast<std::uint32_t>(_graph.values.size());
        target.first = first;
        _graph.values.resize(first + count);
        // Most members are strings, references, nulls or primitives: read them here and open a
        // frame only when a member holds an object of its own.
        const NrbfGraph::Class& info = _graph.classes[target.classIndex];
        // The references held in this loop stay valid because the values read here add nothing to
        // values, classes or members.
        for (std::uint32_t member = 0; member < count; ++member) {
            Value& value = _graph.values[first + member];
            const NrbfGraph::Member& type = _graph.members[info.firstMember + member];
            // A typed primitive member has no record code before it, so the declared type must be
            // tested before ReadSimpleValue peeks at the next byte.
            if (info.hasTypes && type.type == NrbfBinaryType::Primitive) {
                value.kind = Value::Kind::Primitive;
                value.primitive = type.primitive;
                value.offset = static_cast<std::uint32_t>(_reader.Offset());
                value.data = _reader.ReadPrimitive(type.primitive);
            } else if (!ReadSimpleValue(value)) {
                // Nothing of this member has been consumed, so Drain starts with it. If the third
                // of five members is the first to hold an object, the frame gets nextMember 2 and
                // remaining 3, and the next slot is first + 2.
                _frames.push_back({object, member, count - member, first, true});
                return;
            }
        }
        return;
    }
    if (count > 0)
        _frames.push_back({object, 0, count, static_cast<std::uint32_t>(_scratch.size()), false});
}

std::uint32_t NrbfParser::ReadObjectRecord(NrbfRecordType type, std::uint32_t offset) {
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

// Reads what follows a type code: a primitive type, a class name, or nothing. The bytes must be
// consumed even where the name is not kept, or the reader would be out of step with the next
// field.
std::string_view NrbfParser::ReadAdditionalInfo(NrbfBinaryType type, NrbfPrimitiveType& primitive) {
    switch (type) {
    case NrbfBinaryType::Primitive:
    case NrbfBinaryType::PrimitiveArray:
        primitive = _reader.ReadPrimitiveType();
        return {};
    case NrbfBinaryType::SystemClass:
        return _reader.ReadString();
    case NrbfBinaryType::Class: {
        const std::string_view name = _reader.ReadString();
        _reader.ReadInt32(); // library id: binding goes by the object's own class record
        return name;
    }
    default:
        return {};
    }
}

// Reads a class description together with the first object that uses it. The fields come in a
// fixed order: id, class name, member count, member names, types if present, then the library id
// for non-system classes. The member values follow.
std::uint32_t NrbfParser::ReadClassRecord(NrbfRecordType type, std::uint32_t offset) {
    const bool system = type == NrbfRecordType::SystemClassWithMembers ||
                        type == NrbfRecordType::SystemClassWithMembersAndTypes;
    const bool hasTypes = type == NrbfRecordType::SystemClassWithMembersAndTypes ||
                          type == NrbfRecordType::ClassWithMembersAndTypes;
    const std::int32_t id = _reader.ReadInt32();
    NrbfGraph::Class info;
    info.name = _reader.ReadString();
    info.hasTypes = hasTypes;
    info.offset = offset;
    info.memberCount = _reader.ReadCount("member count", 1);
    info.firstMember = static_cast<std::uint32_t>(_graph.members.size());
    for (std::uint32_t i = 0; i < info.memberCount; ++i)
        _graph.members.emplace_back().name = _reader.ReadString();
    if (hasTypes) {
        // The type codes of all members come first and their additional data in a second run,
        // hence two loops. A string member and a primitive one give two codes, then a single
        // primitive type.
        for (std::uint32_t i = 0; i < info.memberCount; ++i) {
            const std::size_t typeOffset = _reader.Offset();
            const std::uint8_t code = _reader.ReadByte();
            if (code > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray))
                NrbfReader::Fail(typeOffset, "invalid member type " + std::to_string(code));
            _graph.members[info.firstMember + i].type = static_cast<NrbfBinaryType>(code);
        }
        for (std::uint32_t i = 0; i < info.memberCount; ++i) {
            auto& member = _graph.members[info.firstMember + i];
            ReadAdditionalInfo(member.type, member.primitive);
        }
    }
    if (!system) {
        const std::size_t libraryOffset = _reader.Offset();
        const std::int32_t libraryId = _reader.ReadInt32();
        const std::uint32_t library = _graph.Find(libraryId);
        // The tag test must come before the indexing: a string entry is a payload position, not a
        // place in `objects`. The library has to be defined earlier in the stream than the class.
        if (library == NrbfGraph::kAbsent || (library & NrbfGraph::kStringTag) ||
            _graph.objects[library].kind != Object::Kind::Library)
            NrbfReader::Fail(libraryOffset, "class " + std::string(info.name) + " names library id " +
                                                std::to_string(libraryId) + ", which is not defined");
        info.library = _graph.Text(_graph.objects[library]);
    }
    const std::uint32_t index = AddObject(Object::Kind::Instance, id, offset);
    // This is the index the push_back below will fill. Both must precede Push, which finds the
    // member layout through classIndex.
    _graph.objects[index].classIndex = static_cast<std::uint32_t>(_graph.classes.size());
    _graph.classes.push_back(info);
    Push(index, info.memberCount, true);
    return index;
}

// Creates an object of a class already described by copying the classIndex of the object that
// metadataId names. That object may itself come from a ClassWithId record. The lookup precedes
// AddObject, so an object cannot serve as its own metadata.
std::uint32_t NrbfParser::ReadClassWithId(std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    const std::size_t metadataOffset = _reader.Offset();
    const std::int32_t metadataId = _reader.ReadInt32();
    const std::uint32_t metadata = _graph.Find(metadataId);
    if (metadata == NrbfGraph::kAbsent || (metadata & NrbfGraph::kStringTag) ||
        _graph.objects[metadata].kind != Object::Kind::Instance)
        NrbfReader::Fail(metadataOffset, "class metadata id " + std::to_string(metadataId) +
                                             " does not name an earlier class object");
    const std::uint32_t classIndex = _graph.objects[metadata].classIndex;
    const std::uint32_t index = AddObject(Object::Kind::Instance, id, offset);
    _graph.objects[index].classIndex = classIndex;
    Push(index, _graph.classes[classIndex].memberCount, true);
    return index;
}

std::uint32_t NrbfParser::ReadBinaryArray(std::uint32_t offset) {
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
    // The dimensions multiply into one flat element count: 3 by 4 gives 12, and a zero dimension
    // gives 0. The limit is tested after each factor, so the running product is bounded before the
    // next multiplication.
    std::uint64_t length = 1;
    for (std::uint32_t i = 0; i < rank; ++i) {
        const std::size_t lengthOffset = _reader.Offset();
        const std::int32_t dimension = _reader.ReadInt32();
        if (dimension < 0)
            NrbfReader::Fail(lengthOffset, "negative array length " + std::to_string(dimension));
        length *= static_cast<std::uint64_t>(dimension);
        if (length > kMaxArrayLength)
            NrbfReader::Fail(lengthOffset,
                             "array longer than " + std::to_string(kMaxArrayLength) + " elements");
    }
    const bool hasLowerBounds = arrayType == NrbfArrayType::SingleOffset ||
                                arrayType == NrbfArrayType::JaggedOffset ||
                                arrayType == NrbfArrayType::RectangularOffset;
    // One 32-bit lower bound per dimension, 8 bytes for rank 2, is skipped, as the graph keeps
    // only the element count.
    if (hasLowerBounds)
        _reader.ReadSpan(std::size_t{4} * rank);
    const std::size_t typeOffset = _reader.Offset();
    const std::uint8_t code = _reader.ReadByte();
    if (code > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray))
        NrbfReader::Fail(typeOffset, "invalid array element type " + std::to_string(code));
    const auto elementType = static_cast<NrbfBinaryType>(code);
    NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
    ReadAdditionalInfo(elementType, primitive);
    return AddArray(id, offset, static_cast<std::uint32_t>(length), elementType, primitive);
}

std::uint32_t NrbfParser::ReadSingleArray(NrbfRecordType type, std::uint32_t offset) {
    const std::int32_t id = _reader.ReadInt32();
    const std::size_t lengthOffset = _reader.Offset();
    const std::int32_t length = _reader.ReadInt32();
    // Tested while still signed: -1 cast to unsigned would be 4294967295.
    if (length < 0)
        NrbfReader::Fail(lengthOffset, "negative array length " + std::to_string(length));
    if (static_cast<std::uint32_t>(length) > kMaxArrayLength)
        NrbfReader::Fail(lengthOffset, "array longer than " + std::to_string(kMaxArrayLength) + " elements");
    if (type == NrbfRecordType::ArraySinglePrimitive)
        return AddArray(id, offset, static_cast<std::uint32_t>(length), NrbfBinaryType::Primitive,
                        _reader.ReadPrimitiveType());
    return AddArray(id, offset, static_cast<std::uint32_t>(length), NrbfBinaryType::Object,
                    NrbfPrimitiveType::None);
}

std::uint32_t NrbfParser::AddArray(std::int32_t id, std::uint32_t offset, std::uint32_t length,
                                   NrbfBinaryType elementType, NrbfPrimitiveType primitive) {
    if (elementType != NrbfBinaryType::Primitive) {
        const std::uint32_t index = AddObject(Object::Kind::RecordArray, id, offset);
        _graph.objects[index].length = length;
        Push(index, length, false);
        return index;
    }
    // Primitive elements are checked and skipped: no record class holds a primitive array.
    const std::size_t size = NrbfReader::FixedSize(primitive);
    // A size of 0 stands for a type without a fixed width, whose elements are read one by one. The
    // product is taken in 64 bits because in 32 bits 2^30 elements of 8 bytes would wrap to 0.
    if (size > 0) {
        if (std::uint64_t{length} * size > _reader.Remaining())
            NrbfReader::Fail(_reader.Offset(), "array of " + std::to_string(length) +
                                                   " elements runs past the end of the payload");
        _reader.ReadSpan(std::size_t{length} * size);
    } else {
        for (std::uint32_t i = 0; i < length; ++i)
            _reader.ReadPrimitive(primitive);
    }
    const std::uint32_t index = AddObject(Object::Kind::PrimitiveArray, id, offset);
    _graph.objects[index].length = length;
    return index;
}

// Reads one value of the topmost frame per turn until the stack is empty. If the value is an
// inline object with contents, its frame lands on top and is completed first; the outer frame then
// continues from its own counters.
void NrbfParser::Drain() {
    while (!_frames.empty()) {
        const std::size_t frameIndex = _frames.size() - 1;
        Frame& frame = _frames[frameIndex];
        if (frame.remaining == 0) {
            FinishFrame();
            continue;
        }
        const Object& object = _graph.objects[frame.object];
        // Take the slot first: an inline object read below opens its own frame above this one.
        const bool direct = frame.direct;
        // With 4 values in _scratch, the outer value takes slot 4 and a nested frame starts at 5.
        // Finishing that frame cuts _scratch back to 5, which keeps slot 4.
        const std::size_t slot = direct ? frame.start + frame.nextMember : _scratch.size();
        if (!direct)
            _scratch.emplace_back();
        Value value;
        if (object.kind == Object::Kind::Instance) {
            const NrbfGraph::Class& info = _graph.classes[object.classIndex];
            const NrbfGraph::Member& member = _graph.members[info.firstMember + frame.nextMember];
            // The counters change before the read, since ReadRecordValue may push a frame and
            // leave `frame` dangling.
            ++frame.nextMember;
            --frame.remaining;
            if (info.hasTypes && member.type == NrbfBinaryType::Primitive) {
                value.kind = Value::Kind::Primitive;
                value.primitive = member.primitive;
                value.offset = static_cast<std::uint32_t>(_reader.Offset());
                value.data = _reader.ReadPrimitive(member.primitive);
            } else {
                value = ReadRecordValue(false);
            }
        } else {
            const std::uint32_t remaining = frame.remaining;
            value = ReadRecordValue(true);
            // A null run is one entry but covers many elements. In an array of 5, a string, a run
            // of 3 and a reference leave 4, 1 and 0 remaining and store three entries.
            const std::uint64_t covered = value.kind == Value::Kind::NullRun ? value.data : 1;
            if (covered > remaining)
                NrbfReader::Fail(value.offset, "null run of " + std::to_string(covered) +
                                                   " overruns the array by " +
                                                   std::to_string(covered - remaining) + " elements");
            // The number of elements covered is known only after the read, which may have moved
            // the frames, so the frame is indexed afresh.
            _frames[frameIndex].remaining -= static_cast<std::uint32_t>(covered);
        }
        (direct ? _graph.values[slot] : _scratch[slot]) = value;
    }
}

// Moves a finished frame's values from _scratch to the end of `values`, so that they lie together;
// `first` and `entries` are known only now. Inner frames finish first, so their values come before
// the outer object's. A direct frame's values are already in place.
void NrbfParser::FinishFrame() {
    const Frame frame = _frames.back();
    _frames.pop_back();
    if (frame.direct)
        return;
    Object& object = _graph.objects[frame.object];
    object.first = static_cast<std::uint32_t>(_graph.values.size());
    object.entries = static_cast<std::uint32_t>(_scratch.size() - frame.start);
    _graph.values.insert(_graph.values.end(), _scratch.begin() + frame.start, _scratch.end());
    _scratch.resize(frame.start);
}

// Takes a string, a reference or a null. For other records, and at the end of the payload, it
// returns false with nothing consumed and `value` untouched, which leaves the same position for
// Drain to read from.
bool NrbfParser::ReadSimpleValue(Value& value) {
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
        value.kind = Value::Kind::Reference;
        value.offset = offset;
        value.data = static_cast<std::uint32_t>(_reader.ReadInt32());
        return true;
    case NrbfRecordType::ObjectNull:
        _reader.ReadByte();
        value.kind = Value::Kind::Null;
        value.offset = offset;
        return true;
    default:
        return false;
    }
}

Value NrbfParser::ReadRecordValue(bool inArray) {
    for (;;) {
        Value value{.offset = static_cast<std::uint32_t>(_reader.Offset())};
        const std::uint8_t code = _reader.ReadByte();
        const auto type = static_cast<NrbfRecordType>(code);
        switch (type) {
        // A library may be defined just before the object that needs it. It is no value itself, so
        // the loop goes on to the next record and takes its offset anew.
        case NrbfRecordType::BinaryLibrary:
            ReadLibrary(value.offset);
            continue;
        case NrbfRecordType::ObjectNull:
            return value;
        case NrbfRecordType::ObjectNullMultiple256:
        case NrbfRecordType::ObjectNullMultiple: {
            // An instance has one slot per member, so one entry cannot stand for several; only
            // arrays count runs.
            if (!inArray)
                NrbfReader::Fail(value.offset, "null run outside an array");
            const std::int32_t count =
                type == NrbfRecordType::ObjectNullMultiple256 ? _reader.ReadByte() : _reader.ReadInt32();
            // A run of 0 would add an entry without using up an element, and a negative count
            // would become huge in the unsigned cast below.
            if (count <= 0)
                NrbfReader::Fail(value.offset, "null run of " + std::to_string(count) + " elements");
            value.kind = Value::Kind::NullRun;
            value.data = static_cast<std::uint64_t>(count);
            return value;
        }
        case NrbfRecordType::MemberReference:
            value.kind = Value::Kind::Reference;
            // The cast through 32 bits keeps a negative id from filling the upper half of `data`:
            // -3 is stored as 4294967293.
            value.data = static_cast<std::uint32_t>(_reader.ReadInt32());
            return value;
        // This record names its own primitive type, for places that declare none, such as an
        // element of an object array.
        case NrbfRecordType::MemberPrimitiveTyped:
            value.kind = Value::Kind::Primitive;
            value.primitive = _reader.ReadPrimitiveType();
            value.data = _reader.ReadPrimitive(value.primitive);
            return value;
        case NrbfRecordType::BinaryObjectString:
            return ReadStringRecord(value.offset);
        case NrbfRecordType::ClassWithId:
        case NrbfRecordType::SystemClassWithMembers:
        case NrbfRecordType::ClassWithMembers:
        case NrbfRecordType::SystemClassWithMembersAndTypes:
        case NrbfRecordType::ClassWithMembersAndTypes:
        case NrbfRecordType::BinaryArray:
        case NrbfRecordType::ArraySinglePrimitive:
        case NrbfRecordType::ArraySingleObject:
        case NrbfRecordType::ArraySingleString:
            value.kind = Value::Kind::Object;
            // Holds the new object's index. Its contents may still be unread, waiting in the frame
            // that was just opened.
            value.data = ReadObjectRecord(type, value.offset);
            return value;
        default:
            NrbfReader::Fail(value.offset, "unexpected " + RecordName(code) + " where a value belongs");
        }
    }
}

} // namespace orvane
