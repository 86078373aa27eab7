#pragma once

#include "records/CharactersToLoad.h"
#include "records/PatientClinicalStates.h"

#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

// The patient list and the clinical states as JSON, field names as the records spell them:
//   {"patients":[{"patientName":"Ann","modelName":"Adult-B","clothingOptions":"1"},null]}
//   {"patientStates":{"Ann":{"animationName":...,"_vitalSigns":{"HR":65.0,...}}}}
// An absent string, element, list, map or record is null. Floats print in their shortest form;
// NaN and the infinities, which JSON numbers cannot hold, are the strings "NaN", "Infinity" and
// "-Infinity".
//
// Writing streams the JSON record by record, so its memory follows one record, not the output.
// Reading JSON: a missing field keeps the record's default, an unknown field or a value of the
// wrong type throws RecordJson::Error naming the field's path ("patients[2].modelName"), and so
// does a number that a float cannot hold (its magnitude rounds to infinity).
namespace orvane {

class RecordJson {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    static void Write(const CharactersToLoad& characters, std::ostream& out);
    static void Write(const PatientClinicalStates& states, std::ostream& out);

    static std::shared_ptr<CharactersToLoad> ToCharacters(const nlohmann::ordered_json& json);
    static std::shared_ptr<PatientClinicalStates> ToPatientStates(const nlohmann::ordered_json& json);
};

} // namespace orvane
