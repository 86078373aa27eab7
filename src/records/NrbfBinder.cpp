/*
 * Builds record objects from a parsed .NET binary-format graph, starting at the root and following
 * member values down. The constructor first refuses classes of foreign libraries. Each value is
 * then resolved to an object index, its class is checked through a cached binding, and its members
 * are read by their position in the field tables below. Lists, states, vital signs and
 * dictionaries are remembered by object index, so objects reached again share one record.
 * Mismatches end in NrbfReader::Fail, and the code after such a call relies on it not returning.
 */
#include "records/NrbfBinder.h"

#include "records/NrbfReader.h"
#include "records/TypeName.h"
#include "records/Utf8.h"

#include <bit>
#include <span>

namespace orvane {

namespace {

constexpr std::string_view kSystemLibrary = "mscorlib";
// In .NET type names the number after the backtick is the count of type arguments; Classify also
// checks that many were parsed.
constexpr std::string_view kListClass = "System.Collections.Generic.List`1";
constexpr std::string_view kDictionaryClass = "System.Collections.Generic.Dictionary`2";
constexpr std::string_view kPairClass = "System.Collections.Generic.KeyValuePair`2";
constexpr std::string_view kStringClass = "System.String";

// A required field that the class lacks makes Binding fail; an optional one gets slot -1 and is
// read through Field's default value.
struct FieldName {
    std::string_view name;
    bool optional = false;
};

// The members each class binds, in the order the binder refers to them.
constexpr FieldName kCharacterFields[] = {{"patientName"}, {"modelName"}, {"clothingOptions"}};
constexpr FieldName kCharactersFields[] = {{"_patients"}};
// In a .NET list, _items is the backing array with its spare capacity and _size the number of
// elements in use.
constexpr FieldName kListFields[] = {{"_items"}, {"_size"}};
// BindClinicalState reads these by literal position, 0 for animationName up to 6 for _vitalSigns,
// so a change of order here needs the same change there.
constexpr FieldName kClinicalFields[] = {{"animationName"}, {"isBundle"},    {"HeartSound"}, {"LungSound"},
                                         {"Skin"},          {"EyesOverlay"}, {"_vitalSigns"}};
// BindVitals counts through this table, so both must keep the same order. Its 15 entries fill
// kMaxFields, the size of the slots and _fields arrays; a further field needs that limit raised
// first.
constexpr FieldName kVitalsFields[] = {{"HR"},         {"cardiacWaveId"},
                                       {"respWaveId"}, {"ecgPrintOut"},
                                       {"spo2Amp"},    {"RR"},
                                       {"ETCo2"},      {"SaO2"},
                                       {"dBP"},        {"sBP"},
                                       {"temp"},       {"MAP"},
                                       {"PPLAT"},      {"lungPressureWaveform"},
                                       {"ventAlarm"}};
constexpr FieldName kPatientStatesFields[] = {{"_patientStates"}};
// An empty dictionary is written without its pairs member.
constexpr FieldName kDictionaryFields[] = {{"KeyValuePairs", true}};
constexpr FieldName kPairFields[] = {{"key"}, {"value"}};

// An Unknown class gets an empty span, so Binding demands no members of it and ResolveInstance can
// go on to report the class mismatch itself.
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
    case RecordClass::Unknown:
        break;
    }
    return {};
}

// The patient list, state dictionary and pair are left out because they are generic system
// classes, which Classify recognizes by their type arguments instead.
RecordClass LibraryClass(std::string_view name) {
    for (const RecordClass recordClass :
         {RecordClass::CharacterToLoad, RecordClass::CharactersToLoad, RecordClass::ClinicalState,
          RecordClass::VitalsState, RecordClass::PatientClinicalStates})
        if (name == RecordClassName(recordClass))
            return recordClass;
    return RecordClass::Unknown;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Valid text is copied straight into the field; only invalid text goes through Sanitized, so bad
// bytes alter the string rather than fail the payload.
void SetText(std::string_view text, NullableString& field) {
    if (Utf8::IsValid(text))
        field.emplace(text);
    else
        field = Utf8::Sanitized(text);
}

std::string KindName(NrbfGraph::Object::Kind kind) {
    switch (kind) {
    case NrbfGraph::Object::Kind::Library:
        return "a library";
    case NrbfGraph::Object::Kind::Instance:
        return "an object";
    default:
        return "an array";
    }
}

} // namespace

// Both tables get their full size here, one slot per class and one per object, so graph indexes
// address them directly and references into them stay valid. The graph and the library name's
// characters are not copied and must outlive the binder.
NrbfBinder::NrbfBinder(const NrbfGraph& graph, std::string_view libraryName,
                       std::pmr::memory_resource* memory)
    : _graph(graph), _libraryName(libraryName), _bindings(graph.classes.size(), memory),
      _bound(graph.objects.size(), memory) {
    CheckLibraries();
}

// A .NET reader loads the class of every record it meets, reached from the root or not: a class
// of a library other than the system's and the record library's cannot be found, nor can a
// record library class that is not a record.
void NrbfBinder::CheckLibraries() const {
    for (const NrbfGraph::Class& info : _graph.classes) {
        // An empty library name stands for the system library, and Classify reads it the same way.
        if (info.library.empty())
            continue;
        const std::string_view library = TypeName::SimpleLibraryName(info.library);
        // System classes pass whatever their name; an unfamiliar one matters only when a record
        // member leads to it, and ResolveInstance refuses it then.
        if (library == kSystemLibrary)
            continue;
        if (library != _libraryName)
            NrbfReader::Fail(info.offset, "class " + Quoted(info.name) + " belongs to library " +
                                              Quoted(library) + ", not to the record library " +
                                              Quoted(_libraryName));
        if (LibraryClass(info.name) == RecordClass::Unknown)
            NrbfReader::Fail(info.offset, "class " + Quoted(info.name) +
                                              " is not a record class of library " + Quoted(library));
    }
}

// A record library class is identified by name alone, a system class by its generic base plus its
// type arguments. A list of CharacterToLoad from the record library is a PatientList, while a list
// of strings is Unknown.
RecordClass NrbfBinder::Classify(const NrbfGraph::Class& info) const {
    const bool system = info.library.empty() || TypeName::SimpleLibraryName(info.library) == kSystemLibrary;
    if (!system)
        return LibraryClass(info.name);
    std::string_view base;
    TypeName::Arguments arguments;
    if (!TypeName::SplitGeneric(info.name, base, arguments))
        return RecordClass::Unknown;
    const auto isRecord = [&](const TypeName::Argument& argument, RecordClass recordClass) {
        return argument.library == _libraryName && argument.type == RecordClassName(recordClass);
    };
    if (base == kListClass && arguments.count == 1 &&
        isRecord(arguments.items[0], RecordClass::CharacterToLoad))
        return RecordClass::PatientList;
    // The key is compared by type name only; the state argument must also come from the record
    // library.
    const bool stringToState = arguments.count == 2 && arguments.items[0].type == kStringClass &&
                               isRecord(arguments.items[1], RecordClass::ClinicalState);
    if (base == kDictionaryClass && stringToState)
        return RecordClass::StateDictionary;
    if (base == kPairClass && stringToState)
        return RecordClass::StatePair;
    return RecordClass::Unknown;
}

// Works out a class's field-to-member mapping on first use and keeps it for all later instances.
// For a pair class with members (x, key, value) the slots are 1 and 2 and ordered is false; with
// (key, value, x) they are 0 and 1 and ordered is true, since extra members at the end do no harm.
const NrbfBinder::ClassBinding& NrbfBinder::Binding(std::uint32_t classIndex) {
    ClassBinding& binding = _bindings[classIndex];
    if (binding.classified)
        return binding;
    const NrbfGraph::Class& info = _graph.classes[classIndex];
    binding.classified = true;
    binding.recordClass = Classify(info);
    const std::span<const FieldName> fields = FieldsOf(binding.recordClass);
    binding.fieldCount = fields.size();
    binding.ordered = info.memberCount >= fields.size();
    for (std::size_t field = 0; field < fields.size(); ++field) {
        binding.slots[field] = -1;
        // The scan does not stop at a match, so if a class repeats a member name the last one is
        // used.
        for (std::uint32_t member = 0; member < info.memberCount; ++member)
            if (_graph.members[info.firstMember + member].name == fields[field].name)
                binding.slots[field] = static_cast<std::int32_t>(member);
        if (binding.slots[field] < 0 && !fields[field].optional)
            NrbfReader::Fail(info.offset,
                             "class " + Quoted(info.name) + " has no member " + Quoted(fields[field].name));
        // One field out of place clears the flag for good, as Fields may hand out the raw values
        // only when every slot equals its field number.
        binding.ordered = binding.ordered && binding.slots[field] == static_cast<std::int32_t>(field);
    }
    return binding;
}

std::uint32_t NrbfBinder::Resolve(const Value& value) const {
    switch (value.kind) {
    case Value::Kind::Null:
    case Value::Kind::NullRun:
        return NrbfGraph::kAbsent;
    case Value::Kind::Object:
        // An Object value already carries the object's index, while a Reference carries a stream
        // id that must go through the id table.
        return static_cast<std::uint32_t>(value.data);
    case Value::Kind::Reference: {
        const std::uint32_t entry = Entry(value);
        // A tagged entry denotes a string, not a position in the objects table, so it must be
        // caught before it is used as an index.
        if (entry & NrbfGraph::kStringTag)
            break;
        return entry;
    }
    case Value::Kind::String:
        break;
    case Value::Kind::Primitive:
        NrbfReader::Fail(value.offset, "a primitive value where an object belongs");
    }
    NrbfReader::Fail(value.offset, "a string where an object belongs");
}

std::uint32_t NrbfBinder::Entry(const Value& reference) const {
    // Ids are signed 32-bit numbers held in wider data. Narrowing to 32 unsigned bits and then
    // converting brings negative ids back: 0xFFFFFFFF becomes -1.
    const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(reference.data));
    const std::uint32_t found = _graph.Find(id);
    if (found == NrbfGraph::kAbsent)
        NrbfReader::Fail(reference.offset,
                         "reference to object id " + std::to_string(id) + ", which is never defined,");
    return found;
}

// Null passes through without a class check, so each caller decides what absence means: a patient
// list stores an empty element, a dictionary refuses a null entry.
std::uint32_t NrbfBinder::ResolveInstance(const Value& value, RecordClass expected) {
    const std::uint32_t index = Resolve(value);
    if (index == NrbfGraph::kAbsent)
        return index;
    const Object& object = _graph.objects[index];
    if (object.kind != Object::Kind::Instance)
        NrbfReader::Fail(value.offset, "expected " + std::string(RecordClassName(expected)) + ", found " +
                                           KindName(object.kind));
    // Looking up the binding also checks that the class has its required members, so a class
    // lacking one fails here, before any of its values are read.
    const RecordClass found = Binding(object.classIndex).recordClass;
    if (found != expected)
        NrbfReader::Fail(value.offset, "expected " + std::string(RecordClassName(expected)) +
                                           ", found class " + Quoted(_graph.classes[object.classIndex].name));
    return index;
}

// When the class is ordered, the result points straight into the graph's values and nothing is
// copied. Otherwise the values are gathered into _fields, which the next such call overwrites.
const NrbfGraph::Value* NrbfBinder::Fields(std::uint32_t objectIndex) {
    const Object& object = _graph.objects[objectIndex];
    const ClassBinding& binding = Binding(object.classIndex);
    if (binding.ordered)
        return &_graph.values[object.first];
    for (std::size_t field = 0; field < binding.fieldCount; ++field)
        _fields[field] = Field(objectIndex, static_cast<int>(field));
    return _fields.data();
}

const NrbfGraph::Value& NrbfBinder::Field(std::uint32_t objectIndex, int field) {
    // Static, because the function returns a reference that must stay valid after the call.
    static const Value kAbsent{};
    const Object& object = _graph.objects[objectIndex];
    const std::int32_t slot = Binding(object.classIndex).slots[static_cast<std::size_t>(field)];
    // An instance's values lie together in member order: with first 40 and slot 2 the field is
    // values[42].
    return slot < 0 ? kAbsent : _graph.values[object.first + static_cast<std::uint32_t>(slot)];
}

void NrbfBinder::BindString(const Value& value, std::string_view member, NullableString& field) const {
    switch (value.kind) {
    case Value::Kind::Null:
        // The reset matters for ClinicalState, whose text fields start with defaults such as
        // "none": a null in the payload must come out as absent, not as the default.
        field.reset();
        return;
    case Value::Kind::String:
        SetText(_graph.Text(value), field);
        return;
    case Value::Kind::Reference:
        // A reference counts as text only if its entry is tagged as a string; one that names an
        // object falls out of the switch to the failure below.
        if (const std::uint32_t entry = Entry(value); entry & NrbfGraph::kStringTag) {
            SetText(_graph.StringAt(entry), field);
            return;
        }
        break;
    default:
        break;
    }
    NrbfReader::Fail(value.offset, "member " + Quoted(member) + " holds no string");
}

// The stored type must match exactly, with no numeric conversion: an Int32 where a Single belongs
// fails. The result is the raw bits, which the typed callers below narrow and reinterpret.
std::uint64_t NrbfBinder::BindPrimitive(const Value& value, NrbfPrimitiveType type,
                                        std::string_view member) const {
    if (value.kind != Value::Kind::Primitive || value.primitive != type)
        NrbfReader::Fail(value.offset, "member " + Quoted(member) + " holds no value of primitive type " +
                                           std::to_string(static_cast<int>(type)));
    return value.data;
}

std::int32_t NrbfBinder::BindInt32(const Value& value, std::string_view member) const {
    return static_cast<std::int32_t>(BindPrimitive(value, NrbfPrimitiveType::Int32, member));
}

float NrbfBinder::BindSingle(const Value& value, std::string_view member) const {
    // The low 32 bits are the float's own bit pattern, so they are reinterpreted, not converted:
    // 0x42F00000 gives 120.0f.
    return std::bit_cast<float>(
        static_cast<std::uint32_t>(BindPrimitive(value, NrbfPrimitiveType::Single, member)));
}

bool NrbfBinder::BindBoolean(const Value& value, std::string_view member) const {
    return BindPrimitive(value, NrbfPrimitiveType::Boolean, member) != 0;
}

// The cast from void is unchecked. It holds because callers first resolve the index to the one
// class whose binder stores a T there. A null result means the object has not been bound yet.
template <typename T> std::shared_ptr<T> NrbfBinder::Memo(std::uint32_t objectIndex) const {
    return std::static_pointer_cast<T>(_bound[objectIndex]);
}

std::shared_ptr<Record> NrbfBinder::BindRoot(RecordClass expected) {
    // Root id 0 stands for an absent root and is tested here, since looking it up as a reference
    // would be an error if the id is undefined.
    if (_graph.rootId == 0)
        return nullptr;
    // Wrapping the root id as a Reference sends it through the same checks as any member, with
    // failures reported at the root's offset.
    const Value root{.kind = Value::Kind::Reference,
                     .offset = _graph.rootOffset,
                     .data = static_cast<std::uint32_t>(_graph.rootId)};
    return Bind(ResolveInstance(root, expected), expected);
}

std::shared_ptr<Record> NrbfBinder::Bind(std::uint32_t objectIndex, RecordClass recordClass) {
    // BindClinicalState and BindVitals take values because members lead to them too; an Object
    // value resolves straight back to this index.
    const Value value{.kind = Value::Kind::Object, .data = objectIndex};
    switch (recordClass) {
    case RecordClass::CharacterToLoad:
        return BindCharacter(objectIndex);
    case RecordClass::CharactersToLoad:
        return BindCharacters(objectIndex);
    case RecordClass::ClinicalState:
        return BindClinicalState(value);
    case RecordClass::VitalsState:
        return BindVitals(value);
    case RecordClass::PatientClinicalStates:
        return BindPatientStates(objectIndex);
    default:
        NrbfReader::Fail(_graph.objects[objectIndex].offset, "the root is not a record");
    }
}

// Only a root or a patient list reaches a patient, and the list shares patients it holds twice
// itself, so patients need no memo.
std::shared_ptr<CharacterToLoad> NrbfBinder::BindCharacter(std::uint32_t index) {
    auto character = NewCharacter();
    const Value* fields = Fields(index);
    BindString(fields[0], "patientName", character->patientName);
    BindString(fields[1], "modelName", character->modelName);
    BindString(fields[2], "clothingOptions", character->clothingOptions);
    return character;
}

// The patients of a list are allocated in blocks: a long list costs a few allocations, not one
// per patient, and each patient still owns a share of its block. Blocks stay small enough for the
// heap to reuse them.
std::shared_ptr<CharacterToLoad> NrbfBinder::NewCharacter() {
    constexpr std::size_t kPatientsPerBlock = 256;
    // The count is zero outside a patient list, so a patient that is itself the root gets its own
    // allocation.
    if (_patientsToAllocate == 0)
        return std::make_shared<CharacterToLoad>();
    if (_patientBlockUsed == _patientBlockSize) {
        // For 600 distinct patients the blocks hold 256, 256 and 88, because the count left to
        // allocate falls with each patient handed out.
        _patientBlockSize = std::min(_patientsToAllocate, kPatientsPerBlock);
        // Default-constructed, without zero-filling the block first.
        _patientBlock = std::make_shared_for_overwrite<CharacterToLoad[]>(_patientBlockSize);
        _patientBlockUsed = 0;
    }
    --_patientsToAllocate;
    // This shared_ptr points at one element but shares ownership of the whole block, so a block is
    // freed only when the last pointer to any of its patients is gone.
    return std::shared_ptr<CharacterToLoad>(_patientBlock, &_patientBlock[_patientBlockUsed++]);
}

// An absent list is no error: the record is still made and holds a null list.
std::shared_ptr<CharactersToLoad> NrbfBinder::BindCharacters(std::uint32_t objectIndex) {
    auto characters = std::make_shared<CharactersToLoad>(BindPatientList(Field(objectIndex, 0)));
    _bound[objectIndex] = characters;
    return characters;
}

std::shared_ptr<CharacterList> NrbfBinder::BindPatientList(const Value& value) {
    const std::uint32_t index = ResolveInstance(value, RecordClass::PatientList);
    if (index == NrbfGraph::kAbsent)
        return nullptr;
    if (auto bound = Memo<CharacterList>(index))
        return bound;
    const std::int32_t size = BindInt32(Field(index, 1), "_size");
    const Value& itemsValue = Field(index, 0);
    const std::uint32_t itemsIndex = Resolve(itemsValue);
    // A null items member is refused even when _size is 0; an empty list still needs an array.
    if (itemsIndex == NrbfGraph::kAbsent || _graph.objects[itemsIndex].kind != Object::Kind::RecordArray)
        NrbfReader::Fail(itemsValue.offset, "the patient list has no items array");
    const Object& items = _graph.objects[itemsIndex];
    // The negative test comes first so that the unsigned comparison sees only real sizes. A size
    // equal to the array length is accepted and means no spare capacity.
    if (size < 0 || static_cast<std::uint32_t>(size) > items.length)
        NrbfReader::Fail(_graph.objects[index].offset, "the patient list's size " + std::to_string(size) +
                                                           " does not fit its items array of " +
                                                           std::to_string(items.length));
    // The list is the first `_size` elements; the rest of the array is spare capacity.
    const auto wanted = static_cast<std::size_t>(size);
    auto list = std::make_shared<CharacterList>();
    list->reserve(wanted);
    // An upper bound: nulls and repeated patients use up list places without allocating, so the
    // last block may keep unused elements.
    _patientsToAllocate = wanted;
    // Where each patient object first went in the list (+1), so one reached twice is shared.
    std::pmr::vector<std::uint32_t> firstSlot(_graph.objects.size(), 0, _bound.get_allocator());
    // Entries are stored values, and one null run stands for several elements, so progress is
    // measured by the list's size. The loop ends at the wanted size and leaves spare elements
    // unread.
    for (std::uint32_t entry = 0; entry < items.entries && list->size() < wanted; ++entry) {
        const Value& element = _graph.values[items.first + entry];
        if (element.kind == Value::Kind::NullRun) {
            // A run may reach into the spare capacity, so it is cut at the wanted size: with 2
            // elements held, a run of 5 and 4 wanted, the list grows to 4.
            list->resize(std::min<std::size_t>(list->size() + element.data, wanted));
            continue;
        }
        const std::uint32_t patient = ResolveInstance(element, RecordClass::CharacterToLoad);
        if (patient == NrbfGraph::kAbsent) {
            list->emplace_back();
        } else if (firstSlot[patient] != 0) {
            // For patients A, null, A the slot of A is 1, so the third element copies the pointer
            // at position 0 and both share one record.
            list->push_back((*list)[firstSlot[patient] - 1]);
        } else {
            firstSlot[patient] = static_cast<std::uint32_t>(list->size() + 1);
            list->push_back(BindCharacter(patient));
        }
    }
    // Dropping the binder's share leaves each block owned by its patients alone. The counters need
    // clearing too, as nulls and repeats can leave the allocation count above zero.
    _patientBlock.reset();
    _patientBlockUsed = _patientBlockSize = _patientsToAllocate = 0;
    _bound[index] = list;
    return list;
}

std::shared_ptr<ClinicalState> NrbfBinder::BindClinicalState(const Value& value) {
    const std::uint32_t index = ResolveInstance(value, RecordClass::ClinicalState);
    if (index == NrbfGraph::kAbsent)
        return nullptr;
    // Two dictionary keys that refer to the same state object get the same ClinicalState, so a
    // change made through one is seen through the other.
    if (auto bound = Memo<ClinicalState>(index))
        return bound;
    auto state = std::make_shared<ClinicalState>();
    BindString(Field(index, 0), "animationName", state->animationName);
    state->isBundle = BindBoolean(Field(index, 1), "isBundle");
    BindString(Field(index, 2), "HeartSound", state->HeartSound);
    BindString(Field(index, 3), "LungSound", state->LungSound);
    BindString(Field(index, 4), "Skin", state->Skin);
    BindString(Field(index, 5), "EyesOverlay", state->EyesOverlay);
    state->_vitalSigns = BindVitals(Field(index, 6));
    // Stored only once complete. No state can be met again while it is being bound, since it leads
    // only to vital signs, and those hold just numbers and strings.
    _bound[index] = state;
    return state;
}

std::shared_ptr<VitalsState> NrbfBinder::BindVitals(const Value& value) {
    const std::uint32_t index = ResolveInstance(value, RecordClass::VitalsState);
    if (index == NrbfGraph::kAbsent)
        return nullptr;
    if (auto bound = Memo<VitalsState>(index))
        return bound;
    auto vitals = std::make_shared<VitalsState>();
    int field = 0;
    // Each helper call reads the field at the counter and advances it, so the statements below
    // must follow kVitalsFields line by line. The name passed in only serves the error message; a
    // swapped pair of the same type would go unnoticed.
    const auto single = [&](const char* name) { return BindSingle(Field(index, field++), name); };
    const auto int32 = [&](const char* name) { return BindInt32(Field(index, field++), name); };
    const auto string = [&](const char* name, NullableString& target) {
        BindString(Field(index, field++), name, target);
    };
    vitals->HR = single("HR");
    vitals->cardiacWaveId = int32("cardiacWaveId");
    vitals->respWaveId = int32("respWaveId");
    string("ecgPrintOut", vitals->ecgPrintOut);
    vitals->spo2Amp = int32("spo2Amp");
    vitals->RR = single("RR");
    vitals->ETCo2 = single("ETCo2");
    vitals->SaO2 = single("SaO2");
    vitals->dBP = single("dBP");
    vitals->sBP = single("sBP");
    vitals->temp = single("temp");
    vitals->MAP = single("MAP");
    vitals->PPLAT = single("PPLAT");
    string("lungPressureWaveform", vitals->lungPressureWaveform);
    string("ventAlarm", vitals->ventAlarm);
    _bound[index] = vitals;
    return vitals;
}

std::shared_ptr<PatientClinicalStates> NrbfBinder::BindPatientStates(std::uint32_t objectIndex) {
    auto states = std::make_shared<PatientClinicalStates>(BindStateDictionary(Field(objectIndex, 0)));
    _bound[objectIndex] = states;
    return states;
}

std::shared_ptr<ClinicalStateMap> NrbfBinder::BindStateDictionary(const Value& value) {
    const std::uint32_t index = ResolveInstance(value, RecordClass::StateDictionary);
    if (index == NrbfGraph::kAbsent)
        return nullptr;
    if (auto bound = Memo<ClinicalStateMap>(index))
        return bound;
    // A dictionary with no pairs gives an empty map, whereas a null dictionary gave nullptr above.
    auto map = std::make_shared<ClinicalStateMap>();
    const Value& pairsValue = Field(index, 0);
    if (const std::uint32_t pairsIndex = Resolve(pairsValue); pairsIndex != NrbfGraph::kAbsent) {
        const Object& pairs = _graph.objects[pairsIndex];
        if (pairs.kind != Object::Kind::RecordArray)
            NrbfReader::Fail(pairs.offset,
                             "the clinical state dictionary's entries are not an array of records");
        for (std::uint32_t entry = 0; entry < pairs.entries; ++entry) {
            const Value& element = _graph.values[pairs.first + entry];
            const std::uint32_t pair = ResolveInstance(element, RecordClass::StatePair);
            // A null run resolves to absent as well, so nulls are refused in either form.
            if (pair == NrbfGraph::kAbsent)
                NrbfReader::Fail(element.offset, "a clinical state dictionary entry is null");
            const Value& keyValue = Field(pair, 0);
            NullableString key;
            BindString(keyValue, "key", key);
            // BindString accepts null, so the key needs its own check before it is dereferenced.
            if (!key)
                NrbfReader::Fail(keyValue.offset, "a clinical state dictionary key is null");
            // The state may be null and is then stored as nullptr under its key. emplace leaves an
            // existing entry alone and reports false, which turns a repeated key into a failure
            // instead of a silent loss.
            if (!map->emplace(std::move(*key), BindClinicalState(Field(pair, 1))).second)
                NrbfReader::Fail(keyValue.offset, "the clinical state dictionary holds a key twice");
        }
    }
    _bound[index] = map;
    return map;
}

} // namespace orvane
