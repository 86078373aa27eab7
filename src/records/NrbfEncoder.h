#pragma once

#include "records/CharactersToLoad.h"
#include "records/NrbfWriter.h"
#include "records/PatientClinicalStates.h"

#include <array>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

// Writes a record graph as a .NET binary formatter does: the serialisation header, the record
// library by its full name (simple name ", Version=0.0.0.0, Culture=neutral,
// PublicKeyToken=null"), every class with its member names and types once and by ClassWithId
// afterwards, objects in breadth-first order with ids 1, 2, 3, ..., an object reached twice
// written once and referenced, and equal strings written once. The patient list is written as
// List`1 (capacity = size) and the clinical-state map as .NET's Dictionary`2 form, so a .NET
// peer reads both. Throws PayloadError for a record that is not serialisable (StateData) and for
// what our decoder would refuse: a list or map beyond NrbfLimits, a text that is not valid UTF-8,
// a payload beyond 2 GiB.
namespace orvane {

class NrbfEncoder {
public:
    explicit NrbfEncoder(std::string_view libraryName);

    std::vector<std::uint8_t> Encode(const Record& root);

private:
    // Everything the encoder writes as an object of its own.
    enum class Kind : std::uint8_t {
        Characters,
        Character,
        PatientList,
        PatientItems,
        PatientStates,
        StateDictionary,
        EmptyStateDictionary,
        Comparer,
        StatePairs,
        StatePair,
        ClinicalState,
        Vitals,
        Count,
    };

    struct Pending {
        Kind kind;
        const void* object;
        std::int32_t id;
    };

    struct MemberType {
        std::string_view name;
        NrbfBinaryType type;
        NrbfPrimitiveType primitive;
        std::string className; // SystemClass and Class members
    };

    struct ClassDescription {
        std::string name;
        bool system;
        std::vector<MemberType> members;
    };

    void DescribeClasses();
    std::int32_t Reference(Kind kind, const void* object);
    void WriteObject(const Pending& pending);
    // The class record of an object: in full the first time, as ClassWithId afterwards.
    void WriteClass(Kind kind, std::int32_t id);
    void WriteString(const NullableString& text);
    void WriteText(const std::string& text);
    void WriteReference(Kind kind, const void* object);
    void WriteNulls(std::uint32_t count);

    void WriteCharacters(const CharactersToLoad& characters, std::int32_t id);
    void WriteCharacter(const CharacterToLoad& character, std::int32_t id);
    void WritePatientList(const CharacterList& list, std::int32_t id);
    void WritePatientItems(const CharacterList& list, std::int32_t id);
    void WritePatientStates(const PatientClinicalStates& states, std::int32_t id);
    void WriteStateDictionary(const ClinicalStateMap& map, std::int32_t id);
    void WriteStatePairs(const ClinicalStateMap& map, std::int32_t id);
    void WriteClinicalState(const ClinicalState& state, std::int32_t id);
    void WriteVitals(const VitalsState& vitals, std::int32_t id);

    std::string _libraryFullName;
    std::array<ClassDescription, static_cast<std::size_t>(Kind::Count)> _classes;
    NrbfWriter _out;
    std::int32_t _nextId = 1;
    std::int32_t _libraryId = 0;
    std::array<std::int32_t, static_cast<std::size_t>(Kind::Count)> _classIds{}; // first object of each class
    std::map<std::pair<const void*, Kind>, std::int32_t> _objectIds;
    std::unordered_map<std::string, std::int32_t> _stringIds;
    std::unordered_map<const std::string*, std::int32_t> _textIds;
    std::deque<Pending> _queue;
};

} // namespace orvane
