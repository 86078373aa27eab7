#pragma once

#include "records/Record.h"

#include <memory>

// One scenario state as the scenario defines it: the flat description from which a ClinicalState
// and its VitalsState are built. Not serialisable: the codec refuses to encode it.
namespace orvane {

class StateData final : public Record {
public:
    StateData() = default;
    // Copies every field of `state` (throws std::invalid_argument when it is absent).
    explicit StateData(const std::shared_ptr<const StateData>& state);

    NullableString Name;
    NullableString Parent;
    int Position = 0;
    bool BranchPoint = false;
    bool isBundle = false;
    NullableString HeartSound = "none";
    NullableString LungSound = "none";
    NullableString Skin = "normal";
    NullableString EyesOverlay = "normal";
    NullableString cardiacRhythm = "NORMAL";
    NullableString respiratoryWaverform = "NORMAL RESP";
    NullableString lungPressureWaveform = "None";
    NullableString ventAlarm = "None";
    float PPLAT = 0;
    float MAP = 0;
    NullableString ecgPrintOut = "None";
    int spo2Amp = 100;
    float HR = 65;
    float RR = 15;
    float ETCo2 = 30;
    float SaO2 = 97;
    float dBP = 80;
    float sBP = 120;
    float temp = 98;
    NullableString transitionState = "none";
    float transitionTime = 0;
};

} // namespace orvane
