#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tb {

// Truncation toward zero of a double into int32. Values beyond the int32 range saturate and NaN gives 0, so
// a mapping through an undefined or huge scale yields a far-away pixel instead of undefined behaviour.
inline int32_t TruncToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// An integer held in the int32 range: values outside saturate instead of wrapping.
inline int32_t SaturateToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// An integer held in the 16-bit range of a level code: values outside saturate instead of wrapping.
inline int16_t SaturateToInt16(int64_t value) {
    if (value > std::numeric_limits<int16_t>::max()) {
        return std::numeric_limits<int16_t>::max();
    }
    if (value < std::numeric_limits<int16_t>::min()) {
        return std::numeric_limits<int16_t>::min();
    }
    return static_cast<int16_t>(value);
}

// Truncation toward zero of a double into a 16-bit level code, saturating at the int16 limits.
inline int16_t TruncToInt16(double value) {
    return SaturateToInt16(TruncToInt32(value));
}

} // namespace tb
