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

// The calling thread's state object. Data_X_Process and the InterpolateWave that refines its destination are
// a pair with no handle between them, so each thread keeps its own pending record: threads that extract
// display points at once (the measurement of every frame on a pool of threads) never refine one another's
// destinations.
ExtractState& TheExtractState();

} // namespace qsd
