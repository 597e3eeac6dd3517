#include "units/ValueText.h"

#include "platform/StringPrintf.h"
#include "units/UnitLadder.h"

#include <limits>

namespace {

constexpr uint64_t kNoValue = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

std::string Format(const PrefixedValue& scaled) {
    return StringPrintf("%g%s", static_cast<double>(scaled.value), scaled.unit.c_str());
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
