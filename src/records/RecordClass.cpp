/*
 * Turns a payload object's class into readable text: a record's plain class name, or a descriptive
 * phrase for the system containers.
 */
#include "records/RecordClass.h"

namespace orvane {

std::string_view RecordClassName(RecordClass recordClass) {
    switch (recordClass) {
    case RecordClass::CharacterToLoad:
        return "CharacterToLoad";
    case RecordClass::CharactersToLoad:
        return "CharactersToLoad";
    case RecordClass::ClinicalState:
        return "ClinicalState";
    case RecordClass::VitalsState:
        return "VitalsState";
    case RecordClass::PatientClinicalStates:
        return "PatientClinicalStates";
    case RecordClass::PatientList:
        return "the patient list";
    case RecordClass::StateDictionary:
        return "the clinical state dictionary";
    case RecordClass::StatePair:
        return "a clinical state dictionary entry";
    case RecordClass::StateComparer:
        return "the clinical state dictionary's comparer";
    // There is no default label, so compilers that check enum switches can flag a new enumerator;
    // Unknown falls to the final return.
    case RecordClass::Unknown:
        break;
    }
    return "an unknown class";
}

} // namespace orvane
