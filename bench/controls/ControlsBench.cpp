#include "controls/ControlsScene.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace orvane {
namespace {

// A new response list of 100 keys (the eight known ones in turn) for a baby boy: the old buttons
// go and 100 new ones are made, labelled and placed; the frame's end frees the old ones.
void RebuildBoardFor100Keys(benchmark::State& state) {
    const std::vector<std::string> known = {"BabyCooing", "BabyCrying",       "ICantBreathe",
                                            "HelpMe",     "Seziure sounds",   "Chest Pain",
                                            "Abdom Pain", "Dont feel so Good"};
    std::vector<std::string> keys;
    for (size_t i = 0; i < 100; ++i)
        keys.push_back(known[i % known.size()]);
    testing::ControlsScene s;
    s.responseManager.SetPatientsToLoad(testing::Patients({{"Anna", "Baby_Male"}}));
    for (auto _ : state) {
        s.responseManager.SetResponses(keys);
        s.scene.ReclaimDestroyed();
    }
    state.counters["buttons"] = static_cast<double>(s.responseManager.responseButtons.size());
}
BENCHMARK(RebuildBoardFor100Keys)->Unit(benchmark::kMicrosecond);

// A new patient list of 1,000 names: the old buttons go, 1,000 new ones are made and the panel opens.
void FillSelectorWith1000Patients(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("Patient " + std::to_string(i));
    testing::ControlsScene s;
    for (auto _ : state) {
        s.patientManager.InitializePatientPanel(names);
        s.scene.ReclaimDestroyed();
    }
    state.counters["buttons"] = static_cast<double>(s.patientManager.allPatients().size());
}
BENCHMARK(FillSelectorWith1000Patients)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
