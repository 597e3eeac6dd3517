#include "workspace/AxisLabels.h"

#include "platform/StringPrintf.h"

#include <algorithm>

namespace {

std::vector<std::string> LabelTexts(const AxisSpan& span, const AxisLabelScale& scale, const char* format) {
    std::vector<std::string> labels;
    labels.reserve(span.lines);
    for (size_t k = 0; k < span.lines; ++k) {
        const ScaledValue value = scale(double(k) * span.step + span.first);
        labels.push_back(StringPrintf(format, value.value, value.unit.c_str()));
    }
    return labels;
}

} // namespace

std::vector<std::string> XAxisLabelTexts(const AxisSpan& span, const AxisLabelScale& scale) {
    return LabelTexts(span, scale, "%0.2f%s");
}

std::vector<std::string> YAxisLabelTexts(const AxisSpan& span, const AxisLabelScale& scale) {
    return LabelTexts(span, scale, "%g%s");
}

std::vector<AxisLabelPlace> PlaceXAxisLabels(const std::vector<int32_t>& lines,
                                             const std::vector<gdi::Size>& sizes, int32_t plotBottom) {
    const size_t count = std::min(lines.size(), sizes.size());
    std::vector<Extent> extents(count);
    for (size_t k = 0; k < count; ++k) {
        const int32_t left = lines[k] - sizes[k].cx / 2;
        extents[k] = {left, left + sizes[k].cx};
    }
    const std::vector<bool> drawn = SpacedLabels(extents, kAxisLabelGap);
    std::vector<AxisLabelPlace> places(count);
    for (size_t k = 0; k < count; ++k) {
        places[k] = {{extents[k].begin, plotBottom + kAxisTickLength}, drawn[k]};
    }
    return places;
}

std::vector<AxisLabelPlace> PlaceYAxisLabels(const std::vector<int32_t>& lines,
                                             const std::vector<gdi::Size>& sizes, int32_t plotLeft) {
    const size_t count = std::min(lines.size(), sizes.size());
    std::vector<Extent> extents(count);
    for (size_t k = 0; k < count; ++k) {
        const int32_t top = lines[k] - sizes[k].cy / 2;
        extents[k] = {top, top + sizes[k].cy};
    }
    const std::vector<bool> drawn = SpacedLabels(extents, kAxisLabelGap);
    std::vector<AxisLabelPlace> places(count);
    for (size_t k = 0; k < count; ++k) {
        places[k] = {{plotLeft - kAxisTickLength - sizes[k].cx, extents[k].begin}, drawn[k]};
    }
    return places;
}
