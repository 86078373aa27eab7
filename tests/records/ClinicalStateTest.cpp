/*
 * Checks how raw state data becomes a clinical state: an animation name, the patient's look and a
 * set of vital signs. Constructing a ClinicalState from StateData also builds its vitals, and the
 * state's name decides whether they come from the data or from fixed emergency numbers. The copy
 * tests establish what is shared and what is independent, and the last test covers the per-patient
 * map, which is shared with its creator.
 */
#include "records/PatientClinicalStates.h"
#include "records/StateData.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Sets the name because a ClinicalState cannot be built without one; everything else keeps its
// default.
std::shared_ptr<StateData> State(std::string name) {
    auto state = std::make_shared<StateData>();
    state->Name = std::move(name);
    return state;
}

// The name "S" has no "EM_" prefix, so the vitals take the ordinary path, where the rhythm text is
// looked up.
int CardiacWaveIdOf(const char* rhythm) {
    auto state = State("S");
    state->cardiacRhythm = rhythm;
    return ClinicalState(state)._vitalSigns->cardiacWaveId;
}

TEST(VitalsStateTest, WaveIdsFollowTheTableExactly) {
    // The match is exact in case and spacing: "AFIB" gives 4 but "afib" gives 0, and
    // "VENTTACHY(perfusing)" without its space gives 0 as well. Unknown names share the id 0 with
    // "NORMAL", so the id alone cannot tell them apart.
    const struct {
        const char* name;
        int id;
    } cases[] = {{"NORMAL", 0},
                 {"ATRIALFLUTTER", 1},
                 {"AFIB", 4},
                 {"afib", 0},
                 {"VENTTACHY (perfusing)", 5},
                 {"VENTTACHY (nonperfusing)", 5},
                 {"VENTTACHY(perfusing)", 0},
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
                 {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CardiacWaveIdOf(c.name), c.id) << c.name;

    auto state = State("S");
    // An absent rhythm gives 0 like an unknown one. The respiratory waveform goes through the same
    // table, so "AFIB" gives 4 there too.
    state->cardiacRhythm = std::nullopt;
    state->respiratoryWaverform = "AFIB";
    const ClinicalState clinical(state);
    EXPECT_EQ(clinical._vitalSigns->cardiacWaveId, 0);
    EXPECT_EQ(clinical._vitalSigns->respWaveId, 4);
}

TEST(VitalsStateTest, DefaultStateDataGivesItsOwnVitals) {
    const ClinicalState clinical(State("Normal_1"));
    const VitalsState& vitals = *clinical._vitalSigns;
    EXPECT_EQ(vitals.HR, 65);
    EXPECT_EQ(vitals.cardiacWaveId, 0);
    // 15 is the table's id for "NORMAL RESP".
    EXPECT_EQ(vitals.respWaveId, 15);
    EXPECT_EQ(vitals.SaO2, 97);
    EXPECT_EQ(vitals.spo2Amp, 100);
    EXPECT_EQ(vitals.MAP, 0);
    EXPECT_EQ(vitals.PPLAT, 0);
    EXPECT_EQ(vitals.ecgPrintOut, "None");
    EXPECT_EQ(vitals.lungPressureWaveform, "None");
    EXPECT_EQ(vitals.ventAlarm, "None");
}

TEST(VitalsStateTest, NonEmergencyStateCopiesEveryNumber) {
    auto state = State("Cough");
    // The numbers are all different, so two fields swapped in the copy would be noticed.
    state->HR = 110, state->RR = 22, state->ETCo2 = 41, state->SaO2 = 91, state->dBP = 70, state->sBP = 150;
    state->temp = 101, state->MAP = 93, state->PPLAT = 28, state->spo2Amp = 80;
    state->ecgPrintOut = "ST", state->lungPressureWaveform = "P", state->ventAlarm = "High";
    const VitalsState vitals(state, false);
    EXPECT_EQ(vitals.HR, 110);
    EXPECT_EQ(vitals.RR, 22);
    EXPECT_EQ(vitals.ETCo2, 41);
    EXPECT_EQ(vitals.SaO2, 91);
    EXPECT_EQ(vitals.dBP, 70);
    EXPECT_EQ(vitals.sBP, 150);
    EXPECT_EQ(vitals.temp, 101);
    EXPECT_EQ(vitals.MAP, 93);
    EXPECT_EQ(vitals.PPLAT, 28);
    EXPECT_EQ(vitals.spo2Amp, 80);
    EXPECT_EQ(vitals.ecgPrintOut, "ST");
    EXPECT_EQ(vitals.lungPressureWaveform, "P");
    EXPECT_EQ(vitals.ventAlarm, "High");
}

TEST(VitalsStateTest, EmergencyRowsReplaceTheMonitorNumbers) {
    // The part of the name after "EM_" selects the row. The two death states zero every number and
    // "CVASeizure" has a row of its own. The other names share one set, including "cvaseizure",
    // whose different case misses the seizure row.
    const struct {
        const char* name;
        float hr;
        int spo2Amp;
        float rr, etco2, sao2, dbp, sbp, temp;
    } cases[] = {{"EM_DeadChestPain", 0, 0, 0, 0, 0, 0, 0, 0},
                 {"EM_BbyDeath", 0, 0, 0, 0, 0, 0, 0, 0},
                 {"EM_CVASeizure", 65, 110, 25, 30, 100, 90, 120, 98},
                 {"EM_cvaseizure", 65, 100, 15, 30, 100, 80, 120, 98},
                 {"EM_SevChestPain", 65, 100, 15, 30, 100, 80, 120, 98},
                 {"EM_AgonalResp", 65, 100, 15, 30, 100, 80, 120, 98}};
    for (const auto& c : cases) {
        auto state = State(c.name);
        // These values differ from what is expected below, so any that slipped through the
        // emergency path would show.
        state->HR = 120, state->MAP = 70, state->PPLAT = 9, state->ventAlarm = "High", state->dBP = 55;
        state->cardiacRhythm = "VFIB", state->respiratoryWaverform = "CPR", state->ecgPrintOut = "STEMI";
        const ClinicalState clinical(state);
        const VitalsState& vitals = *clinical._vitalSigns;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clinical.animationName, std::string(c.name).substr(3));
        EXPECT_EQ(vitals.HR, c.hr);
        // The "VFIB" rhythm would be 6 in the table, but an emergency state ignores it and reports
        // 0.
        EXPECT_EQ(vitals.cardiacWaveId, 0);
        EXPECT_EQ(vitals.spo2Amp, c.spo2Amp);
        EXPECT_EQ(vitals.RR, c.rr);
        EXPECT_EQ(vitals.ETCo2, c.etco2);
        EXPECT_EQ(vitals.SaO2, c.sao2);
        EXPECT_EQ(vitals.dBP, c.dbp);
        EXPECT_EQ(vitals.sBP, c.sbp);
        EXPECT_EQ(vitals.temp, c.temp);
        // The respiratory waveform is still taken from the data, "CPR" being 19, and so is the ECG
        // printout. MAP, PPLAT and the alarm are reset although the data set them.
        EXPECT_EQ(vitals.respWaveId, 19);
        EXPECT_EQ(vitals.ecgPrintOut, "STEMI");
        EXPECT_EQ(vitals.MAP, 0);
        EXPECT_EQ(vitals.PPLAT, 0);
        EXPECT_EQ(vitals.lungPressureWaveform, "None");
        EXPECT_EQ(vitals.ventAlarm, "None");
    }
}

TEST(VitalsStateTest, EmergencyNameShorterThanThePrefixFails) {
    // With the emergency flag set, the three-character prefix is cut off the name, and "EM" is too
    // short for that.
    EXPECT_THROW(VitalsState(State("EM"), true), std::invalid_argument);
    EXPECT_THROW(VitalsState(std::shared_ptr<const StateData>(), false), std::invalid_argument);
}

TEST(VitalsStateTest, ExplicitValuesAreStoredAsGiven) {
    // The arguments are positional and mostly plain numbers, so their order is easy to get wrong;
    // note that dBP comes before sBP. Each number is different, so a mix-up fails.
    const VitalsState vitals(70, 2, 16, "E", 90, 12, 35, 95, 60, 110, 99, 80, 20, "L", "A");
    EXPECT_EQ(vitals.HR, 70);
    EXPECT_EQ(vitals.cardiacWaveId, 2);
    EXPECT_EQ(vitals.respWaveId, 16);
    EXPECT_EQ(vitals.ecgPrintOut, "E");
    EXPECT_EQ(vitals.spo2Amp, 90);
    EXPECT_EQ(vitals.RR, 12);
    EXPECT_EQ(vitals.ETCo2, 35);
    EXPECT_EQ(vitals.SaO2, 95);
    EXPECT_EQ(vitals.dBP, 60);
    EXPECT_EQ(vitals.sBP, 110);
    EXPECT_EQ(vitals.temp, 99);
    EXPECT_EQ(vitals.MAP, 80);
    EXPECT_EQ(vitals.PPLAT, 20);
    EXPECT_EQ(vitals.lungPressureWaveform, "L");
    EXPECT_EQ(vitals.ventAlarm, "A");
}

TEST(VitalsStateTest, CopyIsIndependentOfItsSource) {
    auto source =
        std::make_shared<VitalsState>(70, 2, 16, "E", 90, 12, 35, 95, 60, 110, 99, 80, 20, "L", "A");
    // The explicit pointer type selects the constructor that copies from a shared VitalsState.
    // Changes are then made on both sides, to show that neither reaches the other.
    VitalsState copy{std::shared_ptr<const VitalsState>(source)};
    EXPECT_EQ(copy.ecgPrintOut, "E");
    EXPECT_EQ(copy.PPLAT, 20);
    copy.HR = 1, copy.ecgPrintOut = "changed";
    source->RR = 2, source->ventAlarm = "changed too";
    EXPECT_EQ(source->HR, 70);
    EXPECT_EQ(source->ecgPrintOut, "E");
    EXPECT_EQ(copy.RR, 12);
    EXPECT_EQ(copy.ventAlarm, "A");
    EXPECT_THROW(VitalsState(std::shared_ptr<const VitalsState>()), std::invalid_argument);
}

TEST(ClinicalStateTest, AnimationNameOfAStateName) {
    // A name that starts with "T-" loses every "T-" in it, so "T-AT-B" becomes "AB", while
    // "AT-B_1" keeps its inner one. The name is then cut at the first underscore, which leaves
    // nothing of "_x". An "EM_" name only loses its prefix, so the later underscore in
    // "CVA_Seizure" stays.
    const struct {
        const char* state;
        const char* animation;
    } cases[] = {{"T-Seizure_02", "Seizure"},
                 {"Normal_1", "Normal"},
                 {"T-AT-B", "AB"},
                 {"Cough", "Cough"},
                 {"AT-B_1", "AT-B"},
                 {"EM_CVA_Seizure", "CVA_Seizure"},
                 {"_x", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ClinicalState(State(c.state)).animationName, c.animation) << c.state;
}

TEST(ClinicalStateTest, CopiesTheLookAndKeepsAbsentValues) {
    auto state = State("T-Seizure_02");
    state->isBundle = true, state->HeartSound = std::nullopt, state->LungSound = "wheeze";
    state->Skin = "pale", state->EyesOverlay = "red", state->HR = 130;
    const ClinicalState clinical(state);
    EXPECT_TRUE(clinical.isBundle);
    // An absent sound stays absent and is not turned into an empty string, so the two remain
    // distinguishable.
    EXPECT_EQ(clinical.HeartSound, std::nullopt);
    EXPECT_EQ(clinical.LungSound, "wheeze");
    EXPECT_EQ(clinical.Skin, "pale");
    EXPECT_EQ(clinical.EyesOverlay, "red");
    EXPECT_EQ(clinical._vitalSigns->HR, 130);
}

TEST(ClinicalStateTest, AbsentStateDataOrNameFails) {
    EXPECT_THROW(ClinicalState(std::shared_ptr<const StateData>()), std::invalid_argument);
    // Default state data has no name, and without one there is no animation name to derive.
    EXPECT_THROW(ClinicalState(std::make_shared<StateData>()), std::invalid_argument);
}

TEST(ClinicalStateTest, CopyWithNewVitalsTakesAFreshCopyOfThem) {
    auto look = std::make_shared<ClinicalState>(State("Cough"));
    // Changed after construction, to show that the copy takes the look as it is now and not as the
    // state data gave it.
    look->Skin = "blue";
    auto vitals = std::make_shared<VitalsState>();
    vitals->HR = 44;
    const ClinicalState copy(look, vitals);
    EXPECT_EQ(copy.animationName, "Cough");
    EXPECT_EQ(copy.Skin, "blue");
    // The vitals are cloned, not shared, so the later change to the caller's object does not reach
    // the copy.
    ASSERT_NE(copy._vitalSigns, vitals);
    EXPECT_EQ(copy._vitalSigns->HR, 44);
    vitals->HR = 1;
    EXPECT_EQ(copy._vitalSigns->HR, 44);
    EXPECT_THROW(ClinicalState(std::shared_ptr<const ClinicalState>(), vitals), std::invalid_argument);
}

TEST(StateDataTest, CopySharesNothingMutable) {
    auto source = State("S");
    source->Position = 3, source->transitionTime = 2.5f, source->transitionState = "Next";
    StateData copy{std::shared_ptr<const StateData>(source)};
    EXPECT_EQ(copy.Name, "S");
    EXPECT_EQ(copy.Position, 3);
    EXPECT_EQ(copy.transitionTime, 2.5f);
    EXPECT_EQ(copy.transitionState, "Next");
    copy.Name = "T";
    // Renaming the copy must leave the source's name alone.
    EXPECT_EQ(source->Name, "S");
    EXPECT_THROW(StateData(std::shared_ptr<const StateData>()), std::invalid_argument);
}

TEST(PatientClinicalStatesTest, UpdateReplacesKnownNamesAndIgnoresOthers) {
    auto map = std::make_shared<ClinicalStateMap>();
    auto first = std::make_shared<ClinicalState>();
    (*map)["Ann"] = first;
    PatientClinicalStates states(map);
    EXPECT_EQ(states.GetPatientStates(), map);

    // An update for an unknown patient is dropped silently; it must not add an entry, as assigning
    // through the map's [] operator would.
    states.UpdatePatientState("Ben", std::make_shared<ClinicalState>());
    EXPECT_EQ(map->size(), 1u);
    EXPECT_EQ(map->count("Ben"), 0u);

    auto second = std::make_shared<ClinicalState>();
    states.UpdatePatientState("Ann", second);
    // The map held by the caller shows the change, because the object works on that same map. The
    // new state is stored as the same pointer, not as a copy.
    EXPECT_EQ(map->at("Ann"), second);
}

} // namespace
} // namespace orvane
