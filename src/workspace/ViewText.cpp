#include "workspace/ViewText.h"

#include "model/WDChannel.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kVoltsPerDivLabel = 185;
constexpr int kProbeLabel = 186;
constexpr int kTimePerDivLabel = 188;

// The family's smallest unit: the base unit of the values the views carry.
constexpr int32_t kBaseCode = 2;

} // namespace

ScaledValue ScaleInFamily(UnitFamily family, double value) {
    const UnitRegistry& registry = TheUnitRegistry();
    int32_t code = kBaseCode;
    AutoRange(value, code, 1000.0, registry.Codes(family));
    return {value, registry.TextOf(family, code)};
}

std::string UnitPrefixOf(const std::string& unit, const std::string& base) {
    if (unit.size() < base.size()) {
        return {};
    }
    return unit.substr(0, unit.size() - base.size());
}

gdi::Rect LegendBoxRect(int32_t i, int32_t n, const gdi::Rect& plot, const gdi::Rect& client) {
    const int32_t left = plot.right - 40 - 55 * n + 55 * (i + 1);
    const int32_t top = client.top + 15;
    return {left, top, left + 40, top + 20};
}

std::vector<bool> SpacedLabels(const std::vector<Extent>& extents, int32_t gap) {
    const size_t n = extents.size();
    const auto apart = [&](size_t a, size_t b) {
        const int64_t distance =
            std::max(int64_t(extents[b].begin) - extents[a].end, int64_t(extents[a].begin) - extents[b].end);
        return distance >= gap;
    };
    size_t stride = 1;
    for (; stride < n; ++stride) {
        bool clear = true;
        for (size_t k = 0; k + stride < n && clear; k += stride) {
            clear = apart(k, k + stride);
        }
        if (clear) {
            break;
        }
    }
    std::vector<bool> drawn(n, false);
    for (size_t k = 0; k < n; k += stride) {
        drawn[k] = true;
    }
    return drawn;
}

std::string SettingsLineText(const std::vector<const WDChannel*>& channels) {
    std::string volts = LoadString(kVoltsPerDivLabel);
    std::string probes = LoadString(kProbeLabel);
    std::string time = LoadString(kTimePerDivLabel);
    for (const WDChannel* channel : channels) {
        if (channel == nullptr) {
            continue;
        }
        const ScaledValue perDiv = ScaleInFamily(UnitFamily::voltage, double(channel->VoltsPerDiv()));
        volts += "   [";
        if (channel->IsInverted()) {
            volts += "\u2193";
        }
        volts += StringPrintf("%s: %0.2f%s", channel->Name().c_str(), perDiv.value, perDiv.unit.c_str());
        volts += "]";
        probes += "   [" + StringPrintf("%s: x%d", channel->Name().c_str(), channel->ProbeFactor()) + "]";
    }
    const WDChannel* first = nullptr;
    for (const WDChannel* channel : channels) {
        if (channel != nullptr) {
            first = channel;
            break;
        }
    }
    if (first != nullptr) {
        const ScaledValue perDiv = ScaleInFamily(UnitFamily::time, double(first->TimePerDiv()));
        time += "   [" + StringPrintf("%0.2f%s", perDiv.value, perDiv.unit.c_str()) + "]";
    }
    return volts + std::string(6, ' ') + probes + std::string(8, ' ') + time;
}

std::string CursorReadoutText(const std::string& name, const ScaledValue& x1, const ScaledValue& y1,
                              const ScaledValue& x2, const ScaledValue& y2, const ScaledValue& dx,
                              const ScaledValue& dy) {
    return StringPrintf("%s:   x1(%0.2f%s), y1(%0.2f%s)     x2(%0.2f%s), y2(%0.2f%s)     "
                        "\u0394x(%0.2f%s), \u0394y(%0.2f%s)",
                        name.c_str(), x1.value, x1.unit.c_str(), y1.value, y1.unit.c_str(), x2.value,
                        x2.unit.c_str(), y2.value, y2.unit.c_str(), std::fabs(dx.value), dx.unit.c_str(),
                        std::fabs(dy.value), dy.unit.c_str());
}
