/*
 * Derives a patient's look and vital signs from scenario state data, or copies a look and pairs it
 * with other vital signs. The state's name decides both the animation and whether the vital signs
 * are built as emergency ones.
 */
#include "records/ClinicalState.h"

#include "records/StateData.h"

#include <stdexcept>

namespace orvane {

namespace {
constexpr std::string_view kEmergencyPrefix = "EM_";
constexpr std::string_view kTransitionMark = "T-";
} // namespace

ClinicalState::ClinicalState(const std::shared_ptr<const StateData>& stateData) {
    if (!stateData)
        throw std::invalid_argument("ClinicalState: the state data is absent");
    if (!stateData->Name)
        throw std::invalid_argument("ClinicalState: the state data has no name");
    const std::string& name = *stateData->Name;
    const bool isEmergencyState = name.starts_with(kEmergencyPrefix);
    // "EM_Foo_1" gives "Foo_1": an emergency name keeps its later underscores, since it skips
    // GetAnimationName.
    animationName = isEmergencyState ? name.substr(kEmergencyPrefix.size()) : GetAnimationName(name);
    isBundle = stateData->isBundle;
    HeartSound = stateData->HeartSound;
    LungSound = stateData->LungSound;
    Skin = stateData->Skin;
    EyesOverlay = stateData->EyesOverlay;
    _vitalSigns = std::make_shared<VitalsState>(stateData, isEmergencyState);
}

ClinicalState::ClinicalState(const std::shared_ptr<const ClinicalState>& stateData,
                             const std::shared_ptr<const VitalsState>& vitals) {
    if (!stateData)
        throw std::invalid_argument("ClinicalState: the clinical state to copy is absent");
    animationName = stateData->animationName;
    isBundle = stateData->isBundle;
    HeartSound = stateData->HeartSound;
    LungSound = stateData->LungSound;
    Skin = stateData->Skin;
    EyesOverlay = stateData->EyesOverlay;
    _vitalSigns = std::make_shared<VitalsState>(vitals);
}

std::string ClinicalState::GetAnimationName(const std::string& animName) {
    // Without a "_", find returns npos and substr keeps the whole name.
    std::string name = animName.substr(0, animName.find('_'));
    if (!name.starts_with(kTransitionMark))
        return name;
    std::string stripped;
    // A single pass over the name: "T-A-T-B_x" is cut to "T-A-T-B" and gives "A-B". Text joined by
    // a removal is not searched again.
    for (size_t at = 0; at < name.size();) {
        if (name.compare(at, kTransitionMark.size(), kTransitionMark) == 0) {
            at += kTransitionMark.size();
        } else {
            stripped += name[at++];
        }
    }
    return stripped;
}

} // namespace orvane
