#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orvane {

// The filtered coverage of textured rectangles (glyphs of a coverage texture), kept from one
// frame to the next: text that stays the same is then blended from a small bitmap, without
// reading its texture again. An entry holds the coverage of every pixel of the rectangle's
// unclipped pixel box, each row trimmed to the columns that may be non-zero.
//
// Memory is bounded: an entry unused for kMostIdleFrames frames (NextFrame calls) is dropped
// within the next kSweepFrames frames, and the total, bytes(), never exceeds the budget. When a
// new entry does not fit, the entries not used in the current frame are dropped; when it still
// does not fit, Store refuses it (the caller filters the texture itself).
//
// Entries name the texture by its pixels pointer, size and stride; the cache cannot see pixels
// change under the same pointer: Clear() it then. Main thread, one frame at a time.
//
//   cache.NextFrame();
//   const GlyphCoverageCache::Glyph* glyph = cache.Find(key);
//   if (!glyph)
//       glyph = cache.Store(key, width, height, [&](int row, uint32_t* out) { /* width values */ });
class GlyphCoverageCache {
public:
    // What decides the coverage of a rectangle's pixels.
    struct Key {
        const uint8_t* pixels = nullptr; // the texture: pixels, size, stride
        int width = 0, height = 0, stride = 0;
        uint32_t u0 = 0, v0 = 0, u1 = 0, v1 = 0; // the uv corners' float bits
        int32_t sizeX = 0, sizeY = 0;            // the rectangle's size in 1/256 pixel
        uint8_t phaseX = 0, phaseY = 0;          // its top-left corner modulo one pixel, in 1/256
        bool operator==(const Key&) const = default;
    };

    // One pixel row of a glyph: columns [first, end) of the box may be non-zero (the others are
    // zero); their coverage starts at `offset` in Glyph::coverage.
    struct Row {
        int first = 0, end = 0;
        size_t offset = 0;
    };
    struct Glyph {
        std::vector<Row> rows; // one a row of the box, top to bottom
        std::vector<uint32_t> coverage;
    };

    static constexpr size_t kDefaultBudget = size_t{4} << 20;
    static constexpr uint64_t kMostIdleFrames = 60;
    static constexpr uint64_t kSweepFrames = 16;
    static constexpr int kMostSide = 256; // the widest and tallest box kept

    explicit GlyphCoverageCache(size_t budget = kDefaultBudget) : _budget(budget) {}

    // Starts a frame; drops the entries idle for too long now and then.
    void NextFrame();
    // The entry of `key`, marked used in this frame; null when there is none.
    const Glyph* Find(const Key& key);
    // Keeps the coverage of a width × height box (sides 1 .. kMostSide) that fillRow(row, out)
    // writes row by row, `width` values each, and returns it; null (fillRow not called) when it
    // does not fit in the budget or the box is out of range.
    template <class FillRow> const Glyph* Store(const Key& key, int width, int height, FillRow&& fillRow) {
        if (width < 1 || height < 1 || width > kMostSide || height > kMostSide ||
            !MakeRoom(LargestSize(width, height)))
            return nullptr;
        Glyph glyph;
        glyph.rows.resize(static_cast<size_t>(height));
        _row.resize(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            fillRow(y, _row.data());
            Append(glyph, glyph.rows[static_cast<size_t>(y)]);
        }
        return Insert(key, std::move(glyph));
    }
    // Drops every entry.
    void Clear();

    // Bytes held by the entries (their coverage, rows and bookkeeping).
    size_t bytes() const { return _bytes; }

private:
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        Glyph glyph;
        uint64_t lastUse = 0;
        size_t bytes = 0;
    };

    static size_t SizeOf(size_t rows, size_t coverage);
    static size_t LargestSize(int width, int height);
    // Whether `bytes` more fit, after dropping the entries not used in this frame if needed.
    bool MakeRoom(size_t bytes);
    // Trims the row in _row to its non-zero columns and appends them to the glyph.
    void Append(Glyph& glyph, Row& row) const;
    const Glyph* Insert(const Key& key, Glyph&& glyph);
    template <class Predicate> void EraseIf(Predicate&& drop);

    size_t _budget;
    size_t _bytes = 0;
    uint64_t _frame = 0;
    uint64_t _lastMakeRoom = UINT64_MAX; // the frame in which idle entries were last dropped for room
    std::unordered_map<Key, Entry, KeyHash> _entries;
    std::vector<uint32_t> _row;
};

} // namespace orvane
