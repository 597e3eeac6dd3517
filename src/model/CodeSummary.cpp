#include "model/CodeSummary.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The extremes of codes[0 … count − 1]: eight codes at a time where SSE2 is there (every x86-64), which
// the compiler does not do by itself at -O2.
CodeSummary::Range ScanCodes(const int16_t* codes, int64_t count) {
    int16_t lo = INT16_MAX;
    int16_t hi = INT16_MIN;
    int64_t i = 0;
#if defined(__SSE2__)
    if (count >= 8) {
        __m128i low = _mm_set1_epi16(INT16_MAX);
        __m128i high = _mm_set1_epi16(INT16_MIN);
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
            low = _mm_min_epi16(low, v);
            high = _mm_max_epi16(high, v);
        }
        int16_t lows[8];
        int16_t highs[8];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lows), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(highs), high);
        for (int k = 0; k < 8; ++k) {
            lo = std::min(lo, lows[k]);
            hi = std::max(hi, highs[k]);
        }
    }
#endif
    for (; i < count; ++i) {
        lo = std::min(lo, codes[i]);
        hi = std::max(hi, codes[i]);
    }
    return {lo, hi};
}

} // namespace

CodeSummary::CodeSummary(const int16_t* codes, int64_t count) {
    if (codes == nullptr || count < 1) {
        return;
    }
    m_codes = codes;
    m_count = count;
    // A level is only worth having when a query can cover two of its entries' groups (see MinMax).
    if (count < 2 * kBaseBlock) {
        return;
    }
    std::vector<Range> base(size_t((count + kBaseBlock - 1) / kBaseBlock));
    for (size_t j = 0; j < base.size(); ++j) {
        const int64_t begin = int64_t(j) * kBaseBlock;
        base[j] = ScanCodes(codes + begin, std::min(kBaseBlock, count - begin));
    }
    m_levels.push_back(std::move(base));
    while (int64_t(m_levels.back().size()) >= 2 * kFanout) {
        const std::vector<Range>& below = m_levels.back();
        std::vector<Range> level((below.size() + kFanout - 1) / kFanout);
        for (size_t j = 0; j < below.size(); ++j) {
            level[j / kFanout].Add(below[j]);
        }
        m_levels.push_back(std::move(level));
    }
}

int64_t CodeSummary::Span(int level) {
    int64_t span = kBaseBlock;
    for (int k = 0; k < level; ++k) {
        span *= kFanout;
    }
    return span;
}

CodeSummary::Range CodeSummary::Scan(int level, int64_t begin, int64_t end) const {
    if (level < 0) {
        return ScanCodes(m_codes + begin, end - begin);
    }
    Range r;
    const std::vector<Range>& entries = m_levels[size_t(level)];
    for (int64_t j = begin; j < end; ++j) {
        r.Add(entries[size_t(j)]);
    }
    return r;
}

CodeSummary::Range CodeSummary::MinMax(int64_t begin, int64_t end) const {
    begin = std::max<int64_t>(begin, 0);
    end = std::min(end, m_count);
    Range r;
    if (begin >= end) {
        return r;
    }
    // Climb the levels: at level `level` (−1: the codes) [b, e) counts its entries. The ragged ends are
    // scanned at this level and the whole groups in between handed to the next; a range shorter than two
    // groups is scanned at once.
    int level = -1;
    int64_t b = begin;
    int64_t e = end;
    for (;;) {
        const int64_t group = level < 0 ? kBaseBlock : kFanout;
        if (level + 1 >= Levels() || e - b < 2 * group) {
            r.Add(Scan(level, b, e));
            return r;
        }
        const int64_t groupBegin = (b + group - 1) / group;
        const int64_t groupEnd = e / group;
        r.Add(Scan(level, b, groupBegin * group));
        r.Add(Scan(level, groupEnd * group, e));
        b = groupBegin;
        e = groupEnd;
        ++level;
    }
}

bool CodeSummary::HasOutside(int level, int64_t entry, int16_t low, int16_t high) const {
    if (level < 0) {
        const int16_t code = m_codes[entry];
        return code < low || code > high;
    }
    const Range& r = m_levels[size_t(level)][size_t(entry)];
    return r.min < low || r.max > high;
}

int64_t CodeSummary::FindLastOutside(int64_t begin, int64_t end, int16_t low, int16_t high) const {
    begin = std::max<int64_t>(begin, 0);
    end = std::min(end, m_count);
    // Walk back from the end: everything in [i, end) is known to lie inside. Each step takes the largest
    // whole entry that ends at i and starts at or after begin.
    int64_t i = end;
    while (i > begin) {
        int level = -1;
        while (level + 1 < Levels() && i % Span(level + 1) == 0 && i - Span(level + 1) >= begin) {
            ++level;
        }
        if (level < 0) {
            if (HasOutside(-1, i - 1, low, high)) {
                return i - 1;
            }
            --i;
            continue;
        }
        int64_t entry = i / Span(level) - 1;
        if (!HasOutside(level, entry, low, high)) {
            i -= Span(level);
            continue;
        }
        // The entry holds a code outside: descend to its last child that does, down to the code. Every
        // entry on the way is whole, so all its children exist.
        while (level >= 0) {
            const int64_t group = level == 0 ? kBaseBlock : kFanout;
            int64_t child = (entry + 1) * group - 1;
            while (!HasOutside(level - 1, child, low, high)) {
                --child;
            }
            entry = child;
            --level;
        }
        return entry;
    }
    return begin - 1;
}

size_t CodeSummary::MemoryBytes() const {
    size_t bytes = 0;
    for (const std::vector<Range>& level : m_levels) {
        bytes += level.size() * sizeof(Range);
    }
    return bytes;
}
