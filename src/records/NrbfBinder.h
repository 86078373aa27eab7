#pragma once

#include "records/CharactersToLoad.h"
#include "records/NrbfGraph.h"
#include "records/PatientClinicalStates.h"
#include "records/RecordClass.h"

#include <array>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

// Turns a parsed payload into record objects. Classes bind by (library simple name, class
// name); the record library's simple name is a parameter ("ScenarioRecords" by default), and
// version, culture and key token are not compared. Members bind by name, so their order in the
// stream does not matter; members the record does not know are ignored.
//
// What each member may hold is fixed by the record classes, not by the payload, so binding goes
// at most a handful of levels deep whatever the payload contains; an object reached twice binds
// once and is shared. Any mismatch (unknown class, a member of the wrong kind, a reference to
// an id never defined) throws PayloadError with the byte offset.
namespace orvane {

class NrbfBinder {
public:
    // Working tables take their memory from `memory`.
    NrbfBinder(const NrbfGraph& graph, std::string_view libraryName, std::pmr::memory_resource* memory);

    // The payload's root as a record of class `expected` (nullptr for an absent root).
    std::shared_ptr<Record> BindRoot(RecordClass expected);

private:
    static constexpr std::size_t kMaxFields = 15;

    struct ClassBinding {
        bool classified = false;
        RecordClass recordClass = RecordClass::Unknown;
        std::array<std::int32_t, kMaxFields> slots{}; // member index of each field; -1 when absent
        std::size_t fieldCount = 0;
        bool ordered = false; // the fields are the class's first members, in order
    };

    using Value = NrbfGraph::Value;
    using Object = NrbfGraph::Object;

    void CheckLibraries() const;
    RecordClass Classify(const NrbfGraph::Class& info) const;
    const ClassBinding& Binding(std::uint32_t classIndex);
    // The object a value names, or NrbfGraph::kAbsent for null; a string or primitive fails.
    std::uint32_t Resolve(const Value& value) const;
    // The id table entry a reference names; an id never defined fails.
    std::uint32_t Entry(const Value& reference) const;
    // The instance `value` names, checked to be of class `expected`; kAbsent for null.
    std::uint32_t ResolveInstance(const Value& value, RecordClass expected);
    const Value& Field(std::uint32_t objectIndex, int field);
    // Every field of an instance, in field order (valid until the next call).
    const Value* Fields(std::uint32_t objectIndex);

    void BindString(const Value& value, std::string_view member, NullableString& field) const;
    std::uint64_t BindPrimitive(const Value& value, NrbfPrimitiveType type, std::string_view member) const;
    std::int32_t BindInt32(const Value& value, std::string_view member) const;
    float BindSingle(const Value& value, std::string_view member) const;
    bool BindBoolean(const Value& value, std::string_view member) const;

    std::shared_ptr<Record> Bind(std::uint32_t objectIndex, RecordClass recordClass);
    std::shared_ptr<CharacterToLoad> BindCharacter(std::uint32_t objectIndex);
    std::shared_ptr<CharacterToLoad> NewCharacter();
    std::shared_ptr<CharactersToLoad> BindCharacters(std::uint32_t objectIndex);
    std::shared_ptr<CharacterList> BindPatientList(const Value& value);
    std::shared_ptr<ClinicalState> BindClinicalState(const Value& value);
    std::shared_ptr<VitalsState> BindVitals(const Value& value);
    std::shared_ptr<PatientClinicalStates> BindPatientStates(std::uint32_t objectIndex);
    std::shared_ptr<ClinicalStateMap> BindStateDictionary(const Value& value);

    template <typename T> std::shared_ptr<T> Memo(std::uint32_t objectIndex) const;

    const NrbfGraph& _graph;
    std::string_view _libraryName;
    std::pmr::vector<ClassBinding> _bindings;
    std::pmr::vector<std::shared_ptr<void>> _bound; // by object index: the record built for it
    std::array<Value, kMaxFields> _fields;
    // While a patient list binds: its patients are allocated in blocks.
    std::shared_ptr<CharacterToLoad[]> _patientBlock;
    std::size_t _patientBlockUsed = 0;
    std::size_t _patientBlockSize = 0;
    std::size_t _patientsToAllocate = 0;
};

} // namespace orvane
