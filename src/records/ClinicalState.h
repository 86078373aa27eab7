#pragma once

#include "records/Record.h"
#include "records/VitalsState.h"

#include <memory>

// How one patient looks and what its monitor shows in one scenario state. Built from a StateData
// (emergency states, named "EM_...", take their name as the animation and emergency vital
// signs), or as a copy of another clinical state with new vital signs. The default constructor
// gives the field defaults below (the codec and tools fill the fields themselves).
// Constructors throw std::invalid_argument when a source, or the state data's name, is absent.
namespace orvane {

class StateData;

class ClinicalState final : public Record {
public:
    ClinicalState() = default;
    explicit ClinicalState(const std::shared_ptr<const StateData>& stateData);
    // Copies the look of `stateData` and takes a new copy of `vitals`; the vital signs of
    // `stateData` itself are not used.
    ClinicalState(const std::shared_ptr<const ClinicalState>& stateData,
                  const std::shared_ptr<const VitalsState>& vitals);

    NullableString animationName = "NormalBreathing";
    bool isBundle = false;
    NullableString HeartSound = "none";
    NullableString LungSound = "none";
    NullableString Skin = "normal";
    NullableString EyesOverlay = "normal";
    std::shared_ptr<VitalsState> _vitalSigns;

private:
    // The animation of a state name: the part before the first "_", with every "T-" removed when
    // that part begins with "T-".
    static std::string GetAnimationName(const std::string& animName);
};

} // namespace orvane
