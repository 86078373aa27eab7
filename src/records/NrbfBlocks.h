#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

// Objects of one decode allocated in blocks of up to 256, so a long list costs a few allocations
// instead of one per object. Each object is handed out as a share of its block: one kept alive
// keeps its block.
//
//   NrbfBlocks<CharacterToLoad> patients(memory);
//   CharacterToLoad* patient = patients.Add(payloadCanHoldMore);
//   std::shared_ptr<CharacterToLoad> kept = patients.Share(patients.LastBlock(), patient);
namespace orvane {

template <typename T> class NrbfBlocks {
public:
    explicit NrbfBlocks(std::pmr::memory_resource* memory) : _blocks(memory) { _blocks.reserve(4); }

    // An object made from `arguments` in the last block; a new block holds no more objects than
    // `fits` (what the rest of the payload can still need, at least 1).
    template <typename... Arguments> T* Add(std::size_t fits, Arguments&&... arguments) {
        if (_used == _size) {
            constexpr std::size_t kMaxPerBlock = 256;
            _size = static_cast<std::uint32_t>(std::clamp<std::size_t>(fits, 1, kMaxPerBlock));
            _blocks.push_back(std::make_shared_for_overwrite<T[]>(_size));
            _used = 0;
        }
        T* const object = &_blocks.back()[_used++];
        if constexpr (sizeof...(Arguments) > 0) {
            std::destroy_at(object); // the block's default object, which holds nothing
            std::construct_at(object, std::forward<Arguments>(arguments)...);
        }
        return object;
    }
    std::uint32_t LastBlock() const { return static_cast<std::uint32_t>(_blocks.size() - 1); }
    std::shared_ptr<T> Share(std::uint32_t block, T* object) const { return {_blocks[block], object}; }

private:
    std::pmr::vector<std::shared_ptr<T[]>> _blocks;
    std::uint32_t _used = 0;
    std::uint32_t _size = 0;
};

} // namespace orvane
