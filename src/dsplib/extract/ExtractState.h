#pragma once

#include <cstdint>
#include <vector>

namespace qsd {

// What QSD_Extract keeps between calls: the record behind the last destination that Data_X_Process filled
// with fewer samples than points, which InterpolateWave then refines. Anything else leaves nothing pending.
struct ExtractState {
    const int16_t* pendingPoints = nullptr; // destination buffer awaiting interpolation
    int32_t pendingCount = 0;               // its number of points
    std::vector<int16_t> pendingSource;     // copy of the source codes behind it

    void ClearPending() {
        pendingPoints = nullptr;
        pendingCount = 0;
        pendingSource.clear();
    }
};

// The library's one state object.
ExtractState& TheExtractState();

} // namespace qsd
