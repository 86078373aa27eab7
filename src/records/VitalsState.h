#pragma once

#include "records/Record.h"

#include <memory>
#include <string_view>

// The vital signs one scenario state shows on the monitor, with the waveform ids the monitor
// draws. Built from a StateData (emergency states get fixed values), copied from another
// VitalsState, or from explicit values. Every constructor starts from the field defaults below;
// the default constructor gives exactly those (the codec and tools fill the fields themselves).
// Constructors that take a source throw std::invalid_argument when it is absent.
namespace orvane {

class StateData;

class VitalsState final : public Record {
public:
    VitalsState() = default;
    VitalsState(const std::shared_ptr<const StateData>& state, bool isEmergencyState);
    explicit VitalsState(const std::shared_ptr<const VitalsState>& vitals);
    VitalsState(float hr, int cardiacWaveId, int respWaveId, NullableString ecgPrintOut, int spo2Amp,
                float RR, float ETCo2, float SaO2, float dBP, float sBP, float temp, float MAP, float PPLAT,
                NullableString lungPressureWaveform, NullableString ventAlarm);

    float HR = 65;
    int cardiacWaveId = 0;
    int respWaveId = 0;
    NullableString ecgPrintOut = "None";
    int spo2Amp = 100;
    float RR = 15;
    float ETCo2 = 30;
    float SaO2 = 97;
    float dBP = 80;
    float sBP = 120;
    float temp = 98;
    float MAP = 0;
    float PPLAT = 0;
    NullableString lungPressureWaveform = "None";
    NullableString ventAlarm = "None";

private:
    void SetEmergencyVitals(const std::shared_ptr<const StateData>& state);
    // The waveform id of a cardiac rhythm or respiration waveform name; 0 for any other name.
    static int GetWaveId(const NullableString& waveName);
};

} // namespace orvane
