#include "model/WFileParser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

uint64_t WFileParser::ScaleByDecade(uint64_t value, int32_t exponent) {
    if (value == 0) {
        return 0; // also when the power overflows to infinity, where 0 * infinity would not be a number
    }
    // 10^|exponent| by repeated squaring.
    double power = 1.0;
    double base = 10.0;
    for (uint64_t e = static_cast<uint64_t>(std::llabs(exponent)); e != 0; e >>= 1) {
        if (e & 1u) {
            power *= base;
        }
        base *= base;
    }
    const double scaled =
        exponent < 0 ? static_cast<double>(value) * power : static_cast<double>(value) / power;
    if (!(scaled < 18446744073709551616.0)) {
        return UINT64_MAX;
    }
    return static_cast<uint64_t>(scaled);
}

void WFileParser::NormaliseChannelScales(std::vector<WDChannel>& channels) {
    if (channels.size() < 2) {
        return;
    }
    std::vector<uint64_t> scales;
    scales.reserve(channels.size());
    uint64_t largest = 0;
    for (const WDChannel& channel : channels) {
        const uint64_t s = ScaleByDecade(channel.VoltsPerDiv(), channel.Setting().probeExponent);
        scales.push_back(s);
        largest = scales.size() == 1 ? s : std::max(largest, s);
    }
    for (size_t i = 0; i < channels.size(); ++i) {
        // A channel without a scale cannot be compared with the others; leaving it at 1.0 keeps its trace
        // finite instead of stretching it by an infinite ratio.
        const float ratio = scales[i] == 0 ? 1.0f
                                           : static_cast<float>(static_cast<double>(largest)) /
                                                 static_cast<float>(static_cast<double>(scales[i]));
        channels[i].SetScaleRatio(ratio);
    }
}

void WFileParser::ShareRepeatedSettings(std::vector<WDChannel>& channels,
                                        const std::vector<WDChannel>& previous) {
    for (size_t i = 0; i < channels.size() && i < previous.size(); ++i) {
        channels[i].ShareSettingWith(previous[i]);
    }
}

double WFileParser::FiniteRatio(double numerator, double denominator) {
    const double ratio = numerator / denominator;
    return std::isfinite(ratio) ? ratio : 0.0;
}

int32_t WFileParser::DsoTypeOf(const std::string& model) {
    return ::strcasecmp(model.c_str(), "QSD4417RT") == 0 ? 3 : 1;
}
