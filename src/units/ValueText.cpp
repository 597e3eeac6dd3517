#include "units/ValueText.h"

#include "units/UnitLadder.h"

#include <cstdio>
#include <limits>

namespace {

constexpr uint64_t kNoValue = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

std::string Format(const PrefixedValue& scaled) {
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%g%s", static_cast<double>(scaled.value), scaled.unit.c_str());
    if (length < 0) {
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length) < sizeof buffer ? static_cast<size_t>(length)
                                                                           : sizeof buffer - 1);
}

} // namespace

std::string TimeText(uint64_t ps) {
    if (ps == kNoValue) {
        return "--";
    }
    const auto value = static_cast<float>(static_cast<double>(ps));
    return Format(ScaleToPrefix<ut::ETime>(value, 0));
}

std::string VoltageText(int64_t uV) {
    if (static_cast<uint64_t>(uV) == kNoValue) {
        return "--";
    }
    const auto value = static_cast<float>(static_cast<double>(uV));
    return Format(ScaleToPrefix<ut::EVoltage>(value, 0));
}
