#pragma once

#include <cstdint>
#include <string_view>

// The classes a payload's objects bind to: the five serialisable records and the system
// containers that hold them.
namespace orvane {

// Declarations are enough here: the types serve only as template arguments, so the record headers
// need not be included.
class CharacterToLoad;
class CharactersToLoad;
class ClinicalState;
class VitalsState;
class PatientClinicalStates;

enum class RecordClass : std::uint8_t {
    Unknown,
    CharacterToLoad,
    CharactersToLoad,
    ClinicalState,
    VitalsState,
    PatientClinicalStates,
    PatientList,     // List`1[[CharacterToLoad]]
    StateDictionary, // Dictionary`2[[System.String],[ClinicalState]]
    StatePair,       // KeyValuePair`2[[System.String],[ClinicalState]]
    StateComparer,   // GenericEqualityComparer`1[[System.String]], the dictionary's comparer
};

std::string_view RecordClassName(RecordClass recordClass);

// A type without a specialisation below gets Unknown instead of a compile error, so a new record
// needs its own line here.
template <typename T> constexpr RecordClass kRecordClassOf = RecordClass::Unknown;
template <> inline constexpr RecordClass kRecordClassOf<CharacterToLoad> = RecordClass::CharacterToLoad;
template <> inline constexpr RecordClass kRecordClassOf<CharactersToLoad> = RecordClass::CharactersToLoad;
template <> inline constexpr RecordClass kRecordClassOf<ClinicalState> = RecordClass::ClinicalState;
template <> inline constexpr RecordClass kRecordClassOf<VitalsState> = RecordClass::VitalsState;
template <>
inline constexpr RecordClass kRecordClassOf<PatientClinicalStates> = RecordClass::PatientClinicalStates;

} // namespace orvane
