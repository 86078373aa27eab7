/*
 * Fills the monitor's numbers and waveform ids from a state. An ordinary state has its numbers
 * copied and its waveform names looked up in kWaveIds. An emergency state gets a fixed row chosen
 * by its name, and supplies only its respiration waveform and ECG printout itself. Fields that a
 * path does not assign keep the defaults from the class.
 */
#include "records/VitalsState.h"

#include "records/StateData.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace orvane {

namespace {

// Names must match exactly, case included, and several may share an id. The length is written out,
// so it has to change with the number of rows.
constexpr std::array<std::pair<std::string_view, int>, 21> kWaveIds{{
    {"NORMAL", 0},
    {"ATRIALFLUTTER", 1},
    {"AFIB", 4},
    {"VENTTACHY (perfusing)", 5},
    {"VENTTACHY (nonperfusing)", 5},
    {"VFIB", 6},
    {"SVT", 7},
    {"MOBITZ1", 8},
    {"AVB3", 9},
    {"MOBITZ2", 10},
    {"TORSADES", 11},
    {"ASYSTOLE", 13},
    {"SYSTOLIC", 13},
    {"NORMAL RESP", 15},
    {"HYPO", 17},
    {"HYPER", 18},
    {"CPR", 19},
    {"ROSC", 20},
    {"SUDDEN LOSS", 21},
    {"DECREASING", 22},
    {"SEDATION", 23},
}};

// The emergency values that replace the monitor's numbers, by emergency name.
struct EmergencyVitals {
    // The rows below are filled by position, so a change to the order of these members must be
    // made in each row too.
    float HR;
    int cardiacWaveId;
    int spo2Amp;
    float RR;
    float ETCo2;
    float SaO2;
    float dBP;
    float sBP;
    float temp;
};

constexpr EmergencyVitals kDeadVitals{0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr EmergencyVitals kSeizureVitals{65, 0, 110, 25, 30, 100, 90, 120, 98};
constexpr EmergencyVitals kOtherEmergencyVitals{65, 0, 100, 15, 30, 100, 80, 120, 98};

// A name that is not listed is no error: it gets the general row. The result refers to a constant,
// so it stays valid.
const EmergencyVitals& EmergencyRow(std::string_view emergencyName) {
    if (emergencyName == "DeadChestPain" || emergencyName == "BbyDeath")
        return kDeadVitals;
    if (emergencyName == "CVASeizure")
        return kSeizureVitals;
    return kOtherEmergencyVitals;
}

// The reference points into the object the pointer owns, so it holds only while the caller keeps
// that object alive. `what` names the missing source in the error text.
template <typename T> const T& Required(const std::shared_ptr<const T>& source, const char* what) {
    if (!source)
        throw std::invalid_argument(std::string("VitalsState: the ") + what + " is absent");
    return *source;
}

} // namespace

VitalsState::VitalsState(const std::shared_ptr<const StateData>& state, bool isEmergencyState) {
    const StateData& data = Required(state, "state data");
    // Returning here leaves MAP, PPLAT, lungPressureWaveform and ventAlarm at their defaults,
    // whatever the state data says.
    if (isEmergencyState) {
        SetEmergencyVitals(state);
        return;
    }
    HR = data.HR;
    cardiacWaveId = GetWaveId(data.cardiacRhythm);
    respWaveId = GetWaveId(data.respiratoryWaverform);
    ecgPrintOut = data.ecgPrintOut;
    spo2Amp = data.spo2Amp;
    RR = data.RR;
    ETCo2 = data.ETCo2;
    SaO2 = data.SaO2;
    dBP = data.dBP;
    sBP = data.sBP;
    temp = data.temp;
    MAP = data.MAP;
    PPLAT = data.PPLAT;
    lungPressureWaveform = data.lungPressureWaveform;
    ventAlarm = data.ventAlarm;
}

// The null check runs before the copy constructor that takes its result.
VitalsState::VitalsState(const std::shared_ptr<const VitalsState>& vitals)
    : VitalsState(Required(vitals, "vital signs to copy")) {}

VitalsState::VitalsState(float hr, int cardiacWave, int respWave, NullableString ecg, int amplitude, float rr,
                         float etco2, float sao2, float diastolic, float systolic, float temperature,
                         float meanArterial, float plateau, NullableString lungPressure, NullableString alarm)
    : HR(hr), cardiacWaveId(cardiacWave), respWaveId(respWave), ecgPrintOut(std::move(ecg)),
      spo2Amp(amplitude), RR(rr), ETCo2(etco2), SaO2(sao2), dBP(diastolic), sBP(systolic), temp(temperature),
      MAP(meanArterial), PPLAT(plateau), lungPressureWaveform(std::move(lungPressure)),
      ventAlarm(std::move(alarm)) {}

void VitalsState::SetEmergencyVitals(const std::shared_ptr<const StateData>& state) {
    const StateData& data = Required(state, "state data");
    // substr(3) would throw std::out_of_range on a shorter name; this check reports the cause
    // instead. A name of exactly three characters passes and gets the general row.
    if (!data.Name || data.Name->size() < 3)
        throw std::invalid_argument(
            "VitalsState: an emergency state needs a name of at least three characters");
    // The first three characters are skipped, whatever they are: "01_CVASeizure" is looked up as
    // "CVASeizure" and gets RR 25 and spo2Amp 110.
    const EmergencyVitals& row = EmergencyRow(std::string_view(*data.Name).substr(3));
    HR = row.HR;
    cardiacWaveId = row.cardiacWaveId;
    spo2Amp = row.spo2Amp;
    RR = row.RR;
    ETCo2 = row.ETCo2;
    SaO2 = row.SaO2;
    dBP = row.dBP;
    sBP = row.sBP;
    temp = row.temp;
    respWaveId = GetWaveId(data.respiratoryWaverform);
    ecgPrintOut = data.ecgPrintOut;
}

// Rhythm and respiration names share one table. "AFIB" gives 4, while "afib" gives 0, the same id
// as "NORMAL", so callers cannot tell an unknown name from a normal one.
int VitalsState::GetWaveId(const NullableString& waveName) {
    if (!waveName)
        return 0;
    for (const auto& [name, id] : kWaveIds)
        if (name == *waveName)
            return id;
    return 0;
}

} // namespace orvane
