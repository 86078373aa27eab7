#include "records/ObjectSerilazer.h"

#include "records/NrbfDecoder.h"
#include "records/NrbfEncoder.h"

#include <array>
#include <cstddef>
#include <memory_resource>

namespace orvane {

std::optional<std::vector<std::uint8_t>>
ObjectSerilazer::SerializeToByteArray(const std::shared_ptr<const Record>& obj,
                                      std::string_view libraryName) {
    if (!obj)
        return std::nullopt;
    return NrbfEncoder(libraryName).Encode(*obj);
}

std::shared_ptr<Record> ObjectSerilazer::DeserializeRecord(std::span<const std::uint8_t> byteArray,
                                                           RecordClass expected,
                                                           std::string_view libraryName) {
    // The working tables of a small payload live on the stack; a large payload's go to the heap,
    // which reuses its memory from call to call better than an arena's growing blocks would.
    constexpr std::size_t kSmallPayload = 4096;
    std::array<std::byte, 16384> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    std::pmr::memory_resource* memory =
        byteArray.size() <= kSmallPayload ? &arena : std::pmr::new_delete_resource();
    return NrbfDecoder::Decode(byteArray, expected, libraryName, memory);
}

} // namespace orvane
