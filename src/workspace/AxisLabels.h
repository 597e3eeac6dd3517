#pragma once

#include "platform/Geometry.h"
#include "workspace/ViewText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The labels of a view's axes, worked out without a window: the text at each division line from the window's
// first value and the value of one division, and where each text goes beside its tick.

// Ticks stand this many pixels out of the plot, below it for the x axis and left of it for the y axis.
constexpr int32_t kAxisTickLength = 5;
// Pixels kept free between two drawn labels of one axis.
constexpr int32_t kAxisLabelGap = 4;

// One axis of the window: the value at the first division line, the value of one division and the number of
// division lines (columns + 1 or rows + 1).
struct AxisSpan {
    double first = 0.0;
    double step = 0.0;
    size_t lines = 0;
};

// A value as its label shows it: the number in a readable unit, and that unit's prefix ("m" of "ms") as the
// unit text; the view's base unit stands once beside the axis.
using AxisLabelScale = std::function<ScaledValue(double)>;

// The x axis's texts, left to right: the number with two decimals and the prefix ("-7.00m", "0.00p").
std::vector<std::string> XAxisLabelTexts(const AxisSpan& span, const AxisLabelScale& scale);
// The y axis's texts, bottom to top: the shortest number ("%g") and the prefix ("-750m", "1.5").
std::vector<std::string> YAxisLabelTexts(const AxisSpan& span, const AxisLabelScale& scale);

// Where one label goes: its text's top-left corner, and whether it is drawn at all (a label that would come
// closer than kAxisLabelGap to its drawn neighbour is left out; its tick stays).
struct AxisLabelPlace {
    gdi::Point at;
    bool drawn = false;
};

// The x labels below the plot's bottom edge, each centred on its vertical division line (left to right)
// under its tick. One place per line that has a text size.
std::vector<AxisLabelPlace> PlaceXAxisLabels(const std::vector<int32_t>& lines,
                                             const std::vector<gdi::Size>& sizes, int32_t plotBottom);
// The y labels left of the plot's left edge, each ending at its tick and centred on its horizontal division
// line (bottom to top).
std::vector<AxisLabelPlace> PlaceYAxisLabels(const std::vector<int32_t>& lines,
                                             const std::vector<gdi::Size>& sizes, int32_t plotLeft);
