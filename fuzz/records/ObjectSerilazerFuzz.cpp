// Feeds arbitrary bytes to the payload decoder as both record kinds. A decoded payload must
// encode again and decode once more: what we read, we can also write.
#include "records/ObjectSerilazer.h"

#include <cstdlib>

namespace {

template <typename T> void DecodeAndReencode(std::span<const std::uint8_t> bytes) {
    std::shared_ptr<T> record;
    try {
        record = orvane::ObjectSerilazer::Deserialize<T>(bytes);
    } catch (const orvane::PayloadError&) {
        return;
    }
    if (!record)
        return;
    const auto encoded = orvane::ObjectSerilazer::SerializeToByteArray(record);
    if (!orvane::ObjectSerilazer::Deserialize<T>(encoded))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    DecodeAndReencode<orvane::CharactersToLoad>(bytes);
    DecodeAndReencode<orvane::PatientClinicalStates>(bytes);
    return 0;
}
