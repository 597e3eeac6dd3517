#include "dsplib/math/FrequencyValue.h"

#include <cmath>

namespace qsd {

namespace {

constexpr int16_t kLowestPrefix = 0;  // p
constexpr int16_t kHighestPrefix = 7; // G

} // namespace

DspValue MakeFrequencyValue(double hertz) {
    DspValue result{0.0f, QSD_UNIT_HZ, QSD_PREFIX_NONE};
    if (!std::isfinite(hertz) || hertz == 0.0) {
        return result;
    }
    double value = hertz;
    int16_t prefix = QSD_PREFIX_NONE;
    while (std::fabs(value) >= 1000.0 && prefix < kHighestPrefix) {
        value /= 1000.0;
        ++prefix;
    }
    while (std::fabs(value) < 1.0 && prefix > kLowestPrefix) {
        value *= 1000.0;
        --prefix;
    }
    result.value = static_cast<float>(value);
    result.prefix = prefix;
    return result;
}

double FrequencyValueToHertz(const DspValue& value) {
    return static_cast<double>(value.value) * std::pow(1000.0, value.prefix - QSD_PREFIX_NONE);
}

} // namespace qsd
