#pragma once

#include "records/ClinicalState.h"

#include <map>
#include <memory>
#include <string>

// The clinical state of every patient, by patient name. The record holds the map it was given
// (no copy) and GetPatientStates returns that same map. A value may be absent.
namespace orvane {

using ClinicalStateMap = std::map<std::string, std::shared_ptr<ClinicalState>>;

class PatientClinicalStates final : public Record {
public:
    explicit PatientClinicalStates(std::shared_ptr<ClinicalStateMap> patientStates);

    std::shared_ptr<ClinicalStateMap> GetPatientStates() const { return _patientStates; }
    // Replaces the state of a patient the map already holds; other names are ignored.
    void UpdatePatientState(const std::string& patientName, std::shared_ptr<ClinicalState> state);

private:
    std::shared_ptr<ClinicalStateMap> _patientStates;
};

} // namespace orvane
