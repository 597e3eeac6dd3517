// The view's value texts: the voltage and time families of the time-domain view. The spectrum view
// overrides them with its own families.

#include "workspace/WaveView.h"

ScaledValue WaveView::FormatY(double value) const {
    return ScaleInFamily(UnitFamily::voltage, value);
}

void WaveView::FormatYSplit(double value, double& scaled, std::string& unit) const {
    const ScaledValue result = FormatY(value);
    scaled = result.value;
    unit = result.unit;
}

ScaledValue WaveView::FormatX(double value) const {
    return ScaleInFamily(UnitFamily::time, value);
}

void WaveView::FormatXSplit(double value, double& scaled, std::string& unit) const {
    const ScaledValue result = FormatX(value);
    scaled = result.value;
    unit = result.unit;
}

std::string WaveView::UnitPrefix(const std::string& unit, const std::string& base) const {
    return UnitPrefixOf(unit, base);
}
