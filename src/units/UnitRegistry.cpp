#include "units/UnitRegistry.h"

#include <algorithm>
#include <cmath>

namespace {

const UnitRegistry::Map& EmptyMap() {
    static const UnitRegistry::Map empty;
    return empty;
}

// Base-2 logarithm of a positive power of two; nothing otherwise.
std::optional<int> Log2OfCode(int32_t code) {
    if (code <= 0 || (code & (code - 1)) != 0) {
        return std::nullopt;
    }
    int log = 0;
    while ((code >> log) != 1) {
        ++log;
    }
    return log;
}

} // namespace

UnitRegistry::UnitRegistry() {
    auto at = [this](Family family) -> Map& { return m_families[static_cast<size_t>(family)]; };
    at(Family::frequency) = {{2, "\u03bcHz"}, {4, "mHz"}, {8, "Hz"}, {16, "kHz"}, {32, "MHz"}};
    at(Family::time) = {{2, "ps"}, {4, "ns"}, {8, "\u03bcs"}, {16, "ms"}, {32, "s"}, {64, "ks"}};
    at(Family::vpp) = {{2, "mVpp"}, {4, "Vpp"}};
    at(Family::voltage) = {{2, "\u03bcV"}, {4, "mV"}, {8, "V"}, {16, "kV"}};
    at(Family::sampleRate) = {{2, "\u03bcSa/s"}, {4, "mSa/s"},  {8, "Sa/s"},
                              {16, "kSa/s"},     {32, "MSa/s"}, {64, "GSa/s"}};
    at(Family::points) = {{2, "\u03bcSa"}, {4, "mSa"}, {8, "Sa"}, {16, "kSa"}, {32, "MSa"}, {64, "GSa"}};
    at(Family::decibel) = {{2, "mdB"}, {4, "dB"}, {8, "kdB"}};
    at(Family::area) = {{2, "pVs"}, {4, "nVs"}, {8, "\u03bcVs"}, {16, "mVs"}, {32, "Vs"}, {64, "kVs"}};
    at(Family::current) = {{2, "\u03bcA"}, {4, "mA"}, {8, "A"}, {16, "kA"}};
    at(Family::voltRatio) = {{2, "mVV"}, {4, "VV"}, {8, "kVV"}};
    // `spare` stays empty.
}

const UnitRegistry::Map& UnitRegistry::MapOf(Family family) const {
    const auto index = static_cast<int32_t>(family);
    if (index < 0 || index >= static_cast<int32_t>(kFamilyCount)) {
        return EmptyMap();
    }
    return m_families[static_cast<size_t>(index)];
}

std::string UnitRegistry::TextOf(Family family, int32_t code) const {
    const Map& map = MapOf(family);
    const auto it = map.find(code);
    return it == map.end() ? std::string() : it->second;
}

std::vector<int32_t> UnitRegistry::Codes(Family family) const {
    std::vector<int32_t> codes;
    for (const auto& entry : MapOf(family)) {
        codes.push_back(entry.first);
    }
    return codes;
}

std::vector<std::string> UnitRegistry::Texts(Family family) const {
    std::vector<std::string> texts;
    for (const auto& entry : MapOf(family)) {
        texts.push_back(entry.second);
    }
    return texts;
}

std::optional<int32_t> UnitRegistry::CodeOf(Family family, const std::string& text) const {
    for (const auto& entry : MapOf(family)) {
        if (entry.second == text) {
            return entry.first;
        }
    }
    return std::nullopt;
}

const UnitRegistry& TheUnitRegistry() {
    static const UnitRegistry registry;
    return registry;
}

double ConvertUnitCode(double value, int32_t fromCode, int32_t toCode) {
    const auto from = Log2OfCode(fromCode);
    const auto to = Log2OfCode(toCode);
    if (!from || !to) {
        return value;
    }
    return value * std::pow(1000.0, *from - *to);
}

void AutoRange(double& value, int32_t& code, double factor, const std::vector<int32_t>& codes) {
    if (factor == 0.0 || codes.empty()) {
        return;
    }
    const auto found = std::find(codes.begin(), codes.end(), code);
    if (found == codes.end()) {
        return;
    }
    size_t position = static_cast<size_t>(found - codes.begin());
    const bool negative = value < 0.0;
    double magnitude = std::fabs(value);
    if (magnitude >= factor) {
        while (position + 1 < codes.size() && magnitude >= factor) {
            ++position;
            magnitude /= factor;
        }
    } else if (magnitude < 1.0) {
        while (position > 0 && magnitude < 1.0) {
            --position;
            magnitude *= factor;
        }
    }
    code = codes[position];
    value = negative ? -magnitude : magnitude;
}
