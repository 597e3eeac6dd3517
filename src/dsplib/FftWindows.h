#pragma once

#include "dsplib/qsd_dsp.h"

#include <cstdint>

namespace qsd {

// The cosine terms of a periodic spectrum window over N samples: w(n) = a0 - a1 cos(2 pi n / N) +
// a2 cos(4 pi n / N).
struct CosineTerms {
    double a0, a1, a2;
};

// The terms of the window `window` (QSD_WINDOW_*); false for an unknown window code.
inline bool WindowTerms(int32_t window, CosineTerms& terms) {
    switch (window) {
    case QSD_WINDOW_HAMMING:
        terms = {0.54, 0.46, 0.0};
        return true;
    case QSD_WINDOW_BLACKMAN:
        terms = {0.42, 0.5, 0.08};
        return true;
    case QSD_WINDOW_RECTANGLE:
        terms = {1.0, 0.0, 0.0};
        return true;
    case QSD_WINDOW_HANNING:
        terms = {0.5, 0.5, 0.0};
        return true;
    default:
        return false;
    }
}

} // namespace qsd
