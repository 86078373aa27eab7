// Decoding speed of the patient list: the two-patient fixture and a 1,000-patient payload.
// compare-mono.sh runs the same decodes in Mono's binary formatter and prints the ratio; it
// hands over the 1,000-patient payload that Mono wrote in ORVANE_BENCH_THOUSAND_PAYLOAD, so
// both sides decode the same bytes. Without it the payload comes from our own encoder.
#include "records/ObjectSerilazer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

Bytes ThousandPatients() {
    if (const char* path = std::getenv("ORVANE_BENCH_THOUSAND_PAYLOAD"))
        return ReadFile(path);
    auto list = std::make_shared<CharacterList>();
    for (int i = 0; i < 1000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Patient %04d", i);
        auto patient = std::make_shared<CharacterToLoad>();
        patient->patientName = name;
        patient->modelName = "Model" + std::to_string(i % 7);
        patient->clothingOptions = std::to_string(i % 5);
        list->push_back(patient);
    }
    return *ObjectSerilazer::SerializeToByteArray(std::make_shared<CharactersToLoad>(list));
}

void Decode(benchmark::State& state, const Bytes& payload, std::size_t patients) {
    for (auto _ : state) {
        auto characters = ObjectSerilazer::Deserialize<CharactersToLoad>(payload);
        if (characters->GetPatients()->size() != patients)
            state.SkipWithError("wrong patient count");
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}

void DecodeTwoPatients(benchmark::State& state) {
    static const Bytes payload = ReadFile(std::string(ORVANE_NRBF_FIXTURES) + "/two_patients_capacity4.bin");
    Decode(state, payload, 2);
}
BENCHMARK(DecodeTwoPatients);

void DecodeThousandPatients(benchmark::State& state) {
    static const Bytes payload = ThousandPatients();
    Decode(state, payload, 1000);
}
BENCHMARK(DecodeThousandPatients);

void EncodeThousandPatients(benchmark::State& state) {
    static const auto characters = ObjectSerilazer::Deserialize<CharactersToLoad>(ThousandPatients());
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectSerilazer::SerializeToByteArray(characters));
}
BENCHMARK(EncodeThousandPatients);

} // namespace
} // namespace orvane
