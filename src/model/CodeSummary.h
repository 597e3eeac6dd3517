#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A multi-level minimum/maximum summary of a record of 16-bit sample codes, built once, so that the extreme
// codes of any index range are found in time that hardly depends on the range's length: a drawing of a long
// record asks once per pixel column instead of reading every sample.
//
// Level 0 holds the extremes of each block of kBaseBlock codes; every further level those of kFanout entries
// of the level below, up to a level of at most kFanout entries. The codes are borrowed and must outlive the
// summary; the summary itself costs about 4 / kBaseBlock × kFanout / (kFanout − 1) bytes per code (0.071, or
// 7 MB for 100 million codes).
class CodeSummary {
public:
    static constexpr int64_t kBaseBlock = 64;
    static constexpr int64_t kFanout = 8;

    // The extreme codes of a range; for an empty range min > max.
    struct Range {
        int16_t min = INT16_MAX;
        int16_t max = INT16_MIN;

        bool Empty() const { return min > max; }
        void Add(int16_t code) {
            min = code < min ? code : min;
            max = code > max ? code : max;
        }
        void Add(const Range& other) {
            min = other.min < min ? other.min : min;
            max = other.max > max ? other.max : max;
        }
    };

    CodeSummary() = default;
    // Summarises codes[0 … count − 1]; null codes or a count below 1 make an empty summary.
    CodeSummary(const int16_t* codes, int64_t count);

    const int16_t* Codes() const { return m_codes; }
    int64_t Count() const { return m_count; }

    // The extreme codes of codes[begin … end − 1], the range clipped to the record (empty when nothing of it
    // is left).
    Range MinMax(int64_t begin, int64_t end) const;
    // The last index in [begin, end) (clipped to the record) whose code lies outside [low, high]; begin − 1
    // (after clipping) when every code of the range lies inside.
    int64_t FindLastOutside(int64_t begin, int64_t end, int16_t low, int16_t high) const;

    // Bytes held by the levels.
    size_t MemoryBytes() const;
    size_t LevelCount() const { return m_levels.size(); }

private:
    // Codes per entry of a level.
    static int64_t Span(int level);
    int Levels() const { return static_cast<int>(m_levels.size()); }
    // The extremes of entries [begin, end) of a level (level −1: the codes themselves).
    Range Scan(int level, int64_t begin, int64_t end) const;
    // Whether an entry of a level (−1: a code) holds a code outside [low, high].
    bool HasOutside(int level, int64_t entry, int16_t low, int16_t high) const;

    const int16_t* m_codes = nullptr; // borrowed
    int64_t m_count = 0;
    std::vector<std::vector<Range>> m_levels;
};
