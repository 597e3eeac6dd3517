#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qsd {

constexpr double kPi = 3.14159265358979323846;

// `value` rounded to the nearest code and clamped to the int16 range, so that a result beyond full scale
// saturates instead of wrapping.
inline int16_t RoundToCode(double value) {
    const double clamped =
        std::clamp(std::round(value), static_cast<double>(std::numeric_limits<int16_t>::min()),
                   static_cast<double>(std::numeric_limits<int16_t>::max()));
    return static_cast<int16_t>(clamped);
}

} // namespace qsd
