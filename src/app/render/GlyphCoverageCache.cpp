/*
 * Keeps trimmed glyph bitmaps in a hash map and counts their estimated bytes against a budget.
 * Store asks MakeRoom for the worst case before any row is filled, Append trims each row as it
 * comes, and Insert charges the actual size. The frame counter moved by NextFrame stamps entries
 * on Find and Insert, and both ways of evicting compare against that stamp. EraseIf, Insert and
 * Clear must keep _bytes equal to the sum of the entries' sizes.
 */
#include "app/render/GlyphCoverageCache.h"

#include <algorithm>
#include <utility>

namespace orvane {

size_t GlyphCoverageCache::KeyHash::operator()(const Key& key) const {
    const auto word = [](auto high, auto low) {
        // The casts to 32 bits stop a negative value from sign-extending over the other half of
        // the word.
        return uint64_t{static_cast<uint32_t>(high)} << 32 | static_cast<uint32_t>(low);
    };
    const uint64_t words[] = {reinterpret_cast<uintptr_t>(key.pixels),
                              word(key.width, key.height),
                              word(key.stride, key.phaseX << 8 | key.phaseY),
                              word(key.u0, key.v0),
                              word(key.u1, key.v1),
                              word(key.sizeX, key.sizeY)};
    uint64_t h = 0x9E3779B97F4A7C15;
    for (const uint64_t w : words) {
        h = (h ^ w) * 0xFF51AFD7ED558CCD;
        // A multiplication carries differences only upwards; this folds the high half back into
        // the low bits.
        h ^= h >> 32;
    }
    return static_cast<size_t>(h);
}

void GlyphCoverageCache::NextFrame() {
    ++_frame;
    // An entry last used in frame 10 survives the sweep at 64 (idle for 54) and goes at 80 (idle
    // for 70).
    if (_frame % kSweepFrames == 0)
        EraseIf([&](const Entry& entry) { return _frame - entry.lastUse > kMostIdleFrames; });
}

const GlyphCoverageCache::Glyph* GlyphCoverageCache::Find(const Key& key) {
    const auto found = _entries.find(key);
    if (found == _entries.end())
        return nullptr;
    found->second.lastUse = _frame;
    return &found->second.glyph;
}

void GlyphCoverageCache::Clear() {
    _entries.clear();
    _bytes = 0;
}

size_t GlyphCoverageCache::SizeOf(size_t rows, size_t coverage) {
    // A hash node: the key and entry, the next pointer and cached hash, and a bucket.
    constexpr size_t kNode = sizeof(std::pair<const Key, Entry>) + 3 * sizeof(void*);
    return kNode + rows * sizeof(Row) + coverage * sizeof(uint32_t);
}

size_t GlyphCoverageCache::LargestSize(int width, int height) {
    return SizeOf(static_cast<size_t>(height), static_cast<size_t>(width) * static_cast<size_t>(height));
}

bool GlyphCoverageCache::MakeRoom(size_t bytes) {
    if (bytes > _budget)
        return false;
    if (_bytes + bytes <= _budget)
        return true;
    // Dropping what this frame has not used frees all there is to free: once a frame is enough.
    if (_lastMakeRoom != _frame) {
        _lastMakeRoom = _frame;
        // Entries used in this frame stay, so glyph pointers already handed out during it remain
        // valid.
        EraseIf([&](const Entry& entry) { return entry.lastUse != _frame; });
    }
    return _bytes + bytes <= _budget;
}

// With _row = 0 0 5 9 0 3 0, first is 2 and end is 6, and 5 9 0 3 is appended: zeros between
// non-zero columns are kept. Column x is then at offset + x - first.
void GlyphCoverageCache::Append(Glyph& glyph, Row& row) const {
    const auto nonZero = [](uint32_t c) { return c != 0; };
    const auto first = std::find_if(_row.begin(), _row.end(), nonZero);
    if (first == _row.end())
        return; // an empty row: [0, 0)
    const auto last = std::find_if(_row.rbegin(), _row.rend(), nonZero).base();
    row.first = static_cast<int>(first - _row.begin());
    row.end = static_cast<int>(last - _row.begin());
    row.offset = glyph.coverage.size();
    glyph.coverage.insert(glyph.coverage.end(), first, last);
}

const GlyphCoverageCache::Glyph* GlyphCoverageCache::Insert(const Key& key, Glyph&& glyph) {
    glyph.coverage.shrink_to_fit();
    const size_t bytes = SizeOf(glyph.rows.capacity(), glyph.coverage.capacity());
    auto [at, added] = _entries.try_emplace(key);
    // The key was there already: its old size is taken off before the entry is overwritten.
    if (!added)
        _bytes -= at->second.bytes;
    at->second = {std::move(glyph), _frame, bytes};
    _bytes += bytes;
    return &at->second.glyph;
}

template <class Predicate> void GlyphCoverageCache::EraseIf(Predicate&& drop) {
    for (auto at = _entries.begin(); at != _entries.end();) {
        if (drop(at->second)) {
            _bytes -= at->second.bytes;
            at = _entries.erase(at);
        } else {
            ++at;
        }
    }
}

} // namespace orvane
