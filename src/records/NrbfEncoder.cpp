/*
 * Turns a graph of record objects into a binary payload that NrbfDecoder can read back. Encode
 * works breadth first: Reference gives an object its id and queues it, and the loop in Encode
 * takes one queued object at a time and hands it to its writer, which queues whatever that object
 * points to. Objects therefore usually appear in the payload after the records that refer to them.
 * Object, library and new string ids all come from the one counter _nextId. The id tables are
 * keyed by address and are not reset by Encode, so one encoder serves one payload and the graph
 * must stay unchanged meanwhile.
 */
#include "records/NrbfEncoder.h"

#include "records/NrbfLimits.h"
#include "records/PayloadError.h"
#include "records/StateData.h"

#include <algorithm>

namespace orvane {

namespace {

// Appended to the plain library name to form the full assembly name. The decoder compares just the
// simple name in front of the first comma.
constexpr std::string_view kLibraryIdentity = ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// The outer brackets are part of the text, because this is used as a complete type argument inside
// the generic class names.
constexpr std::string_view kSystemString =
    "[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]";

// Position of a kind in _classes and _classIds, which run in parallel.
std::size_t Index(auto kind) {
    return static_cast<std::size_t>(kind);
}

// Dictionary`2 sizes its buckets with primes; any prime at least the entry count reads back.
std::int32_t HashSize(std::size_t count) {
    // Starts at 3 or the count and steps up to the next prime: 4 gives 5, and 8 passes 8, 9 and 10
    // to give 11. ArrayLength has bounded the count before this is called.
    std::size_t candidate = std::max<std::size_t>(count, 3);
    const auto isPrime = [](std::size_t n) {
        // Trial division can stop at the square root, since a composite number has a divisor no
        // larger than that. For 9 the loop still tries 3, because 3 * 3 <= 9.
        for (std::size_t divisor = 2; divisor * divisor <= n; ++divisor)
            if (n % divisor == 0)
                return false;
        return true;
    };
    while (!isPrime(candidate))
        ++candidate;
    return static_cast<std::int32_t>(candidate);
}

// The length of the array that holds `size` entries, which a decoder must accept.
std::int32_t ArrayLength(std::size_t size, const char* what) {
    // Checked before the narrowing cast, so an oversized container throws instead of being written
    // with a wrong length. A size equal to the limit passes.
    if (size > NrbfLimits::kMaxArrayLength)
        throw PayloadError(std::string(what) + " holds " + std::to_string(size) + " entries: longer than " +
                           std::to_string(NrbfLimits::kMaxArrayLength) +
                           ", the longest array a payload may hold");
    return static_cast<std::int32_t>(size);
}

} // namespace

// The class names embed the library's full name, so it has to be set before they are built.
NrbfEncoder::NrbfEncoder(std::string_view libraryName)
    : _libraryFullName(std::string(libraryName) + std::string(kLibraryIdentity)) {
    DescribeClasses();
}

// Fills the table from which WriteClass writes class metadata. The order of members here is the
// order in which the matching writer must emit their values, because the payload gives values by
// position with no name beside them. PatientItems and StatePairs have no entry, as they are
// written as arrays.
void NrbfEncoder::DescribeClasses() {
    // Closes a type argument: the list name becomes List`1[[CharacterToLoad, <library>]], where
    // this text supplies the inner bracket and the last one closes the argument list.
    const std::string record = ", " + _libraryFullName + "]";
    const std::string list = "System.Collections.Generic.List`1[[CharacterToLoad" + record + "]";
    const std::string stateArguments = "[" + std::string(kSystemString) + ",[ClinicalState" + record + "]";
    const std::string dictionary = "System.Collections.Generic.Dictionary`2" + stateArguments;
    const std::string comparer =
        "System.Collections.Generic.GenericEqualityComparer`1[" + std::string(kSystemString) + "]";
    const std::string pair = "System.Collections.Generic.KeyValuePair`2" + stateArguments;
    const auto string = [](std::string_view name) {
        return MemberType{name, NrbfBinaryType::String, NrbfPrimitiveType::None, {}};
    };
    const auto single = [](std::string_view name) {
        return MemberType{name, NrbfBinaryType::Primitive, NrbfPrimitiveType::Single, {}};
    };
    const auto int32 = [](std::string_view name) {
        return MemberType{name, NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32, {}};
    };
    const auto boolean = [](std::string_view name) {
        return MemberType{name, NrbfBinaryType::Primitive, NrbfPrimitiveType::Boolean, {}};
    };
    const auto systemClass = [](std::string_view name, std::string className) {
        return MemberType{name, NrbfBinaryType::SystemClass, NrbfPrimitiveType::None, std::move(className)};
    };
    const auto recordClass = [](std::string_view name, std::string className) {
        return MemberType{name, NrbfBinaryType::Class, NrbfPrimitiveType::None, std::move(className)};
    };

    _classes[Index(Kind::Characters)] = {"CharactersToLoad", false, {systemClass("_patients", list)}};
    _classes[Index(Kind::PatientList)] = {
        list, true, {recordClass("_items", "CharacterToLoad[]"), int32("_size"), int32("_version")}};
    _classes[Index(Kind::Character)] = {
        "CharacterToLoad", false, {string("patientName"), string("modelName"), string("clothingOptions")}};
    _classes[Index(Kind::PatientStates)] = {
        "PatientClinicalStates", false, {systemClass("_patientStates", dictionary)}};
    _classes[Index(Kind::EmptyStateDictionary)] = {
        dictionary, true, {int32("Version"), systemClass("Comparer", comparer), int32("HashSize")}};
    // The two dictionary kinds share a class name but differ in members, three against four. Each
    // kind needs its own metadata, since a ClassWithId record repeats the member list of the class
    // it names.
    _classes[Index(Kind::StateDictionary)] = _classes[Index(Kind::EmptyStateDictionary)];
    _classes[Index(Kind::StateDictionary)].members.push_back(systemClass("KeyValuePairs", pair + "[]"));
    _classes[Index(Kind::Comparer)] = {comparer, true, {}};
    _classes[Index(Kind::StatePair)] = {pair, true, {string("key"), recordClass("value", "ClinicalState")}};
    _classes[Index(Kind::ClinicalState)] = {
        "ClinicalState",
        false,
        {string("animationName"), boolean("isBundle"), string("HeartSound"), string("LungSound"),
         string("Skin"), string("EyesOverlay"), recordClass("_vitalSigns", "VitalsState")}};
    _classes[Index(Kind::Vitals)] = {
        "VitalsState",
        false,
        {single("HR"), int32("cardiacWaveId"), int32("respWaveId"), string("ecgPrintOut"), int32("spo2Amp"),
         single("RR"), single("ETCo2"), single("SaO2"), single("dBP"), single("sBP"), single("temp"),
         single("MAP"), single("PPLAT"), string("lungPressureWaveform"), string("ventAlarm")}};
}

// Finds the root's kind by its dynamic type and writes the whole graph below it. Throws
// PayloadError for a record of a type that cannot be a root.
std::vector<std::uint8_t> NrbfEncoder::Encode(const Record& root) {
    Kind rootKind;
    if (dynamic_cast<const CharactersToLoad*>(&root))
        rootKind = Kind::Characters;
    else if (dynamic_cast<const CharacterToLoad*>(&root))
        rootKind = Kind::Character;
    else if (dynamic_cast<const PatientClinicalStates*>(&root))
        rootKind = Kind::PatientStates;
    else if (dynamic_cast<const ClinicalState*>(&root))
        rootKind = Kind::ClinicalState;
    else if (dynamic_cast<const VitalsState*>(&root))
        rootKind = Kind::Vitals;
    else if (dynamic_cast<const StateData*>(&root))
        throw PayloadError("StateData is not serialisable");
    else
        throw PayloadError("the object is not a serialisable record");

    // The header comes before the root is registered, so it takes the id that the Reference call
    // below is about to hand out. Nothing may draw from _nextId in between.
    const std::int32_t rootId = _nextId;
    _out.Record(NrbfRecordType::SerializedStreamHeader);
    _out.Int32(rootId);
    _out.Int32(-1);
    _out.Int32(1);
    _out.Int32(0);
    Reference(rootKind, &root);
    // Every root is a record class, so the record library comes first.
    _libraryId = _nextId++;
    _out.Record(NrbfRecordType::BinaryLibrary);
    _out.Int32(_libraryId);
    _out.String(_libraryFullName);
    while (!_queue.empty()) {
        // Copied before the pop, which destroys the queue's entry; the writer also pushes new
        // entries while it runs.
        const Pending pending = _queue.front();
        _queue.pop_front();
        WriteObject(pending);
    }
    _out.Record(NrbfRecordType::MessageEnd);
    // The size is known just after everything is written, so an oversized payload is built in full
    // before this throws.
    if (_out.Size() > NrbfLimits::kMaxPayloadBytes)
        throw PayloadError("the payload would be larger than 2 GiB");
    return _out.Take();
}

// Returns the object's id, queueing it on first sight so that it is written once however many
// fields share it. The kind is part of the key because one address can stand for several payload
// objects: a map's address identifies its dictionary, its comparer and its pair array. Registering
// before writing also lets a repeated reference find the id while the object still waits in the
// queue.
std::int32_t NrbfEncoder::Reference(Kind kind, const void* object) {
    const auto [found, added] = _objectIds.try_emplace({object, kind}, _nextId);
    if (added) {
        ++_nextId;
        _queue.push_back({kind, object, found->second});
    }
    return found->second;
}

void NrbfEncoder::WriteObject(const Pending& pending) {
    switch (pending.kind) {
    case Kind::Characters:
        return WriteCharacters(*static_cast<const CharactersToLoad*>(pending.object), pending.id);
    case Kind::Character:
        return WriteCharacter(*static_cast<const CharacterToLoad*>(pending.object), pending.id);
    case Kind::PatientList:
        return WritePatientList(*static_cast<const CharacterList*>(pending.object), pending.id);
    case Kind::PatientItems:
        return WritePatientItems(*static_cast<const CharacterList*>(pending.object), pending.id);
    case Kind::PatientStates:
        return WritePatientStates(*static_cast<const PatientClinicalStates*>(pending.object), pending.id);
    case Kind::StateDictionary:
    case Kind::EmptyStateDictionary:
        return WriteStateDictionary(*static_cast<const ClinicalStateMap*>(pending.object), pending.id);
    // The comparer has no members, so its class record is the whole object.
    case Kind::Comparer:
        return WriteClass(Kind::Comparer, pending.id);
    case Kind::StatePairs:
        return WriteStatePairs(*static_cast<const ClinicalStateMap*>(pending.object), pending.id);
    case Kind::ClinicalState:
        return WriteClinicalState(*static_cast<const ClinicalState*>(pending.object), pending.id);
    case Kind::Vitals:
        return WriteVitals(*static_cast<const VitalsState*>(pending.object), pending.id);
    // Pairs are written in place by WriteStatePairs and are not queued; Count is no object kind.
    // Neither reaches this switch.
    case Kind::StatePair:
    case Kind::Count:
        break;
    }
}

// Writes the class part of an object; the caller must follow it with the member values in
// described order. The first object of a kind carries the full metadata, and later ones name that
// object's id instead. If the first patient has id 5, a patient with id 9 is written as
// ClassWithId, 9, 5.
void NrbfEncoder::WriteClass(Kind kind, std::int32_t id) {
    // Zero means that no object of this kind has been written yet. The id may be negative, as it
    // is for pairs, hence the comparison with zero and not a sign test.
    std::int32_t& metadataId = _classIds[Index(kind)];
    if (metadataId != 0) {
        _out.Record(NrbfRecordType::ClassWithId);
        _out.Int32(id);
        _out.Int32(metadataId);
        return;
    }
    metadataId = id;
    const ClassDescription& description = _classes[Index(kind)];
    _out.Record(description.system ? NrbfRecordType::SystemClassWithMembersAndTypes
                                   : NrbfRecordType::ClassWithMembersAndTypes);
    _out.Int32(id);
    _out.String(description.name);
    _out.Int32(static_cast<std::int32_t>(description.members.size()));
    for (const MemberType& member : description.members)
        _out.String(member.name);
    // The format groups metadata by column: all names, then all type bytes, then the extra type
    // details. These loops cannot be merged into one.
    for (const MemberType& member : description.members)
        _out.Byte(static_cast<std::uint8_t>(member.type));
    // String members have no extra details and add nothing here. A class from the record library
    // needs its library id after the name, a system class just the name.
    for (const MemberType& member : description.members) {
        if (member.type == NrbfBinaryType::Primitive)
            _out.Byte(static_cast<std::uint8_t>(member.primitive));
        if (member.type == NrbfBinaryType::SystemClass || member.type == NrbfBinaryType::Class)
            _out.String(member.className);
        if (member.type == NrbfBinaryType::Class)
            _out.Int32(_libraryId);
    }
    // Record classes end their metadata with the library that defines them; system class records
    // have no such field.
    if (!description.system)
        _out.Int32(_libraryId);
}

// An absent text becomes a null record and uses up no id.
void NrbfEncoder::WriteString(const NullableString& text) {
    if (!text) {
        _out.Record(NrbfRecordType::ObjectNull);
        return;
    }
    WriteText(*text);
}

void NrbfEncoder::WriteText(const std::string& text) {
    // A text the graph shares is looked up by identity after its first use, not compared again.
    const auto [known, first] = _textIds.try_emplace(&text, 0);
    // Equal texts at different addresses also end up as one string record: the second address
    // misses in _textIds, finds the id by content in _stringIds, and falls through to a reference.
    if (first) {
        const auto [found, added] = _stringIds.try_emplace(text, _nextId);
        known->second = found->second;
        if (added) {
            ++_nextId;
            _out.Record(NrbfRecordType::BinaryObjectString);
            _out.Int32(found->second);
            _out.String(text);
            return;
        }
    }
    _out.Record(NrbfRecordType::MemberReference);
    _out.Int32(known->second);
}

// Writes a reference, not the object itself, which follows when its turn in the queue comes. A
// null pointer is written as a null record and queues nothing.
void NrbfEncoder::WriteReference(Kind kind, const void* object) {
    if (!object) {
        _out.Record(NrbfRecordType::ObjectNull);
        return;
    }
    const std::int32_t id = Reference(kind, object);
    _out.Record(NrbfRecordType::MemberReference);
    _out.Int32(id);
}

// Picks the shortest null record for a run: 1 takes no count, 2 to 255 a one-byte count, 256 and
// up a four-byte count. The count must be above zero, which the callers check.
void NrbfEncoder::WriteNulls(std::uint32_t count) {
    if (count == 1) {
        _out.Record(NrbfRecordType::ObjectNull);
    } else if (count < 256) {
        _out.Record(NrbfRecordType::ObjectNullMultiple256);
        _out.Byte(static_cast<std::uint8_t>(count));
    } else {
        _out.Record(NrbfRecordType::ObjectNullMultiple);
        _out.Int32(static_cast<std::int32_t>(count));
    }
}

void NrbfEncoder::WriteCharacters(const CharactersToLoad& characters, std::int32_t id) {
    WriteClass(Kind::Characters, id);
    WriteReference(Kind::PatientList, characters.GetPatients().get());
}

void NrbfEncoder::WriteCharacter(const CharacterToLoad& character, std::int32_t id) {
    WriteClass(Kind::Character, id);
    WriteString(character.patientName);
    WriteString(character.modelName);
    WriteString(character.clothingOptions);
}

void NrbfEncoder::WritePatientList(const CharacterList& list, std::int32_t id) {
    // The length is checked here for the item array too, so WritePatientItems can cast the size
    // without a check of its own.
    const std::int32_t size = ArrayLength(list.size(), "the patient list");
    WriteClass(Kind::PatientList, id);
    // The list and its item array are two payload objects behind one address, told apart by kind.
    WriteReference(Kind::PatientItems, &list);
    _out.Int32(size);
    _out.Int32(0); // _version: a freshly built list
}

void NrbfEncoder::WritePatientItems(const CharacterList& list, std::int32_t id) {
    _out.Record(NrbfRecordType::BinaryArray);
    _out.Int32(id);
    _out.Byte(static_cast<std::uint8_t>(NrbfArrayType::Single));
    _out.Int32(1);
    _out.Int32(static_cast<std::int32_t>(list.size()));
    _out.Byte(static_cast<std::uint8_t>(NrbfBinaryType::Class));
    _out.String("CharacterToLoad");
    _out.Int32(_libraryId);
    // Nulls are counted and written as one run just before the next patient. For A, null, null, B
    // the array holds a reference, a run of 2 and a reference, and the decoder counts that as four
    // elements.
    std::uint32_t nulls = 0;
    for (const auto& character : list) {
        if (!character) {
            ++nulls;
            continue;
        }
        if (nulls > 0)
            WriteNulls(std::exchange(nulls, 0));
        WriteReference(Kind::Character, character.get());
    }
    // A run at the end of the list has no patient after it to trigger the write.
    if (nulls > 0)
        WriteNulls(nulls);
}

void NrbfEncoder::WritePatientStates(const PatientClinicalStates& states, std::int32_t id) {
    WriteClass(Kind::PatientStates, id);
    const ClinicalStateMap* map = states.GetPatientStates().get();
    // An empty map needs the kind without KeyValuePairs, matching the choice WriteStateDictionary
    // makes later. For a null map the kind does not matter, as WriteReference writes a null.
    WriteReference(map && map->empty() ? Kind::EmptyStateDictionary : Kind::StateDictionary, map);
}

// .NET's Dictionary`2 form: Version, Comparer, HashSize and, when it holds entries, the array of
// its KeyValuePair`2 entries.
void NrbfEncoder::WriteStateDictionary(const ClinicalStateMap& map, std::int32_t id) {
    const std::int32_t count = ArrayLength(map.size(), "the clinical state map");
    WriteClass(map.empty() ? Kind::EmptyStateDictionary : Kind::StateDictionary, id);
    _out.Int32(count); // Version: one change per entry added
    // Keyed by the map's address, so each dictionary gets a comparer object of its own.
    WriteReference(Kind::Comparer, &map);
    // An empty dictionary has a hash size of 0 and ends here, with no pair array, as its
    // three-member class describes.
    _out.Int32(map.empty() ? 0 : HashSize(map.size()));
    if (!map.empty())
        WriteReference(Kind::StatePairs, &map);
}

void NrbfEncoder::WriteStatePairs(const ClinicalStateMap& map, std::int32_t id) {
    _out.Record(NrbfRecordType::BinaryArray);
    _out.Int32(id);
    _out.Byte(static_cast<std::uint8_t>(NrbfArrayType::Single));
    _out.Int32(1);
    _out.Int32(static_cast<std::int32_t>(map.size()));
    _out.Byte(static_cast<std::uint8_t>(NrbfBinaryType::SystemClass));
    _out.String(_classes[Index(Kind::StatePair)].name);
    // The key's text and the state reference must follow each pair's class record directly, in the
    // order key, value. Negating a number drawn from the shared counter keeps ids distinct: with
    // _nextId at 12 the pair gets -12 and a new key text 13. Later pairs name the first pair's
    // negative id as their metadata.
    for (const auto& [name, state] : map) {
        // Entries are value types: written in place, with negative ids.
        WriteClass(Kind::StatePair, -_nextId++);
        WriteText(name);
        WriteReference(Kind::ClinicalState, state.get());
    }
}

void NrbfEncoder::WriteClinicalState(const ClinicalState& state, std::int32_t id) {
    WriteClass(Kind::ClinicalState, id);
    WriteString(state.animationName);
    // Primitive members are bare values without a record type in front, unlike the strings and
    // references around them.
    _out.Byte(state.isBundle ? 1 : 0);
    WriteString(state.HeartSound);
    WriteString(state.LungSound);
    WriteString(state.Skin);
    WriteString(state.EyesOverlay);
    WriteReference(Kind::Vitals, state._vitalSigns.get());
}

// The values must keep the order listed in DescribeClasses, text members included. The decoder
// takes each value's type from that list, so a field added or moved in one place must change in
// the other as well.
void NrbfEncoder::WriteVitals(const VitalsState& vitals, std::int32_t id) {
    WriteClass(Kind::Vitals, id);
    _out.Single(vitals.HR);
    _out.Int32(vitals.cardiacWaveId);
    _out.Int32(vitals.respWaveId);
    WriteString(vitals.ecgPrintOut);
    _out.Int32(vitals.spo2Amp);
    _out.Single(vitals.RR);
    _out.Single(vitals.ETCo2);
    _out.Single(vitals.SaO2);
    _out.Single(vitals.dBP);
    _out.Single(vitals.sBP);
    _out.Single(vitals.temp);
    _out.Single(vitals.MAP);
    _out.Single(vitals.PPLAT);
    WriteString(vitals.lungPressureWaveform);
    WriteString(vitals.ventAlarm);
}

} // namespace orvane
