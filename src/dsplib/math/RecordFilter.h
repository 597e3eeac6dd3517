#pragma once

#include <cstdint>
#include <vector>

namespace qsd {

// The factor of the Nyquist frequency: factors are percentages of it.
constexpr double kNyquistFactor = 100.0;

// Factors below this (a cut-off of 1e-8 of the Nyquist frequency) count as 0: no double-precision section
// can place its poles that close to z = 1, and no record is long enough to tell such a cut-off from 0.
constexpr double kMinFactor = 1e-6;

// Applies the filter of type `type` (QSD_FILTER_*) with cut-off factors on the 0 to 100 scale (100 is the
// Nyquist frequency) to `samples` in place, zero phase:
//  - low-pass at `highFactor`: factor >= 100 (or not a number) passes unchanged, a factor of 0 or less keeps
//    only the 0 Hz component (every sample becomes the record's mean);
//  - high-pass at `lowFactor`: factor <= 0 (or not a number) passes unchanged, a factor of 100 or more
//    removes everything (every sample becomes 0);
//  - band-pass: the high-pass at `lowFactor`, then the low-pass at `highFactor`;
//  - any other type passes unchanged.
void FilterRecord(int32_t type, double highFactor, double lowFactor, std::vector<double>& samples);

} // namespace qsd
