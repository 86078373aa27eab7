/*
 * Updates states inside a map shared with its other holders, who see the change too.
 */
#include "records/PatientClinicalStates.h"

namespace orvane {

PatientClinicalStates::PatientClinicalStates(std::shared_ptr<ClinicalStateMap> patientStates)
    : _patientStates(std::move(patientStates)) {}

void PatientClinicalStates::UpdatePatientState(const std::string& patientName,
                                               std::shared_ptr<ClinicalState> state) {
    if (!_patientStates)
        return;
    // Looked up with find because operator[] would insert an unknown name.
    const auto found = _patientStates->find(patientName);
    if (found != _patientStates->end())
        found->second = std::move(state);
}

} // namespace orvane
