#include "controls/ControlsScene.h"
#include "platform/device/HeapTuning.h"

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

// A new patient list of N names: the old buttons go, N new ones are made and the panel opens.
// The fill should be linear: 10,000 names cost about ten times 1,000. The heap is set up as the
// remote sets it up.
void FillSelector(benchmark::State& state) {
    TuneHeapForSceneChurn();
    std::vector<std::string> names;
    for (int64_t i = 0; i < state.range(0); ++i)
        names.push_back("Patient " + std::to_string(i));
    testing::ControlsScene s;
    for (auto _ : state) {
        s.patientManager.InitializePatientPanel(names);
        s.scene.ReclaimDestroyed();
    }
    state.counters["buttons"] = static_cast<double>(s.patientManager.allPatients().size());
}
BENCHMARK(FillSelector)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
