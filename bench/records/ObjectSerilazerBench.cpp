// Decoding speed of the patient list: the two-patient fixture and a 1,000-patient payload.
// compare-mono.sh runs the same decodes in Mono's binary formatter and prints the ratio; it
// hands over the 1,000-patient payload that Mono wrote in ORVANE_BENCH_THOUSAND_PAYLOAD, so
// both sides decode the same bytes. Without it the payload comes from our own encoder.
//
// DecodeSharedString/N measures memory: N patients whose three texts all refer to one string
// record of 100,000 bytes. Its counters give the resident memory when the benchmark starts and
// the peak while it runs (the process's high-water mark, reset first). With
// ORVANE_BENCH_WRITE_SHARED set to a folder it also writes each payload there, as
// shared-string-N.bin, for shared-string-memory.sh to hand to orvane-nrbf.
#include "PayloadBuilder.h"
#include "records/ObjectSerilazer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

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

// A line of /proc/self/status, in kB ("VmRSS", "VmHWM").
double StatusMegabytes(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024;
    return 0;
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

void DecodeSharedString(benchmark::State& state) {
    const auto patients = static_cast<std::int32_t>(state.range(0));
    const Bytes payload = test::SharedStringPayload(patients, 100000);
    if (const char* folder = std::getenv("ORVANE_BENCH_WRITE_SHARED"))
        std::ofstream(std::string(folder) + "/shared-string-" + std::to_string(patients) + ".bin",
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(payload.data()),
                   static_cast<std::streamsize>(payload.size()));
    const double resident = StatusMegabytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark to the current size
    Decode(state, payload, static_cast<std::size_t>(patients));
    state.counters["payload_KB"] = static_cast<double>(payload.size()) / 1024;
    state.counters["start_MB"] = resident;
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
}
BENCHMARK(DecodeSharedString)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

void EncodeThousandPatients(benchmark::State& state) {
    static const auto characters = ObjectSerilazer::Deserialize<CharactersToLoad>(ThousandPatients());
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectSerilazer::SerializeToByteArray(characters));
}
BENCHMARK(EncodeThousandPatients);

} // namespace
} // namespace orvane
