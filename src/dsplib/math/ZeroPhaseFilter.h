#pragma once

#include "dsplib/math/Butterworth.h"

#include <cstddef>
#include <vector>

namespace qsd {

// Number of samples of odd extension used at each end of a record of `count` samples: long enough for the
// slowest pole of `filter` to decay to 1e-6 (at least 15, the length scipy.signal.sosfiltfilt uses for two
// sections), and never more than count - 1, the most an odd extension can mirror.
size_t ZeroPhasePadLength(const ButterworthFilter& filter, size_t count);

// Filters `samples` in place forward and then backward (zero phase, the squared magnitude response of one
// pass), as scipy.signal.sosfiltfilt does: the record is extended at both ends by its point reflection
// about the end sample, and each pass starts in the filter's steady state for its first input.
void FilterZeroPhase(const ButterworthFilter& filter, std::vector<double>& samples);

} // namespace qsd
