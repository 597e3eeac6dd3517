#pragma once

#include "workspace/AxisLabels.h"

#include <cstdint>
#include <string>
#include <vector>

// The axes of a trend plot (one measured parameter against frame number), worked out without a window. Both
// axes run over whole divisions of 1, 2 or 5 times a power of ten, so every division line of the graticule
// stands at a round value; the label texts carry just the digits that step needs.

// The fewest and most divisions an axis gets (a narrow picture may ask for fewer than kTrendMinDivisions;
// it still gets that many).
constexpr int32_t kTrendMinDivisions = 2;
constexpr int32_t kTrendMaxDivisions = 14;

// A constant series is shown in this many divisions (or the most the picture takes, made even), centred on
// its value, with kTrendConstantSpread of the value's magnitude (1 base unit for 0) above and below it.
constexpr int32_t kTrendConstantDivisions = 8;
constexpr double kTrendConstantSpread = 0.05;
// Valid values spread less than this fraction of their magnitude count as constant: measured values carry
// float precision (about 1e-7), and a finer axis would only show their rounding.
constexpr double kTrendFlatSpread = 1e-6;
// Room kept free above the largest and below the smallest value, as a fraction of their spread, so the
// trace and its markers never run along the frame.
constexpr double kTrendValueMargin = 0.05;

// The y axis for valid values from `min` to `max` (base units; swapped when given the wrong way round):
// the smallest step of 1, 2 or 5 times a power of ten with which [min - margin, max + margin] fits into at
// most `maxDivisions` whole divisions, starting at a multiple of the step. A constant series (see above) is
// centred on its value, so it runs along the middle of the plot. `lines` of the result is divisions + 1.
// Non-finite bounds give the axis of the range 0 .. 1.
AxisSpan TrendValueAxis(double min, double max, int32_t maxDivisions);

// The x axis for frames `first` .. `last` (frame numbers), with `pad` frames (0 .. 1) kept free beyond
// each end (room for the point markers): an integer step of 1, 2 or 5 times a power of ten, both ends at
// multiples of it, at most `maxDivisions` divisions, never a fractional frame.
AxisSpan TrendFrameAxis(uint32_t first, uint32_t last, double pad, int32_t maxDivisions);

// The frame axis's texts, left to right: whole frame numbers ("0", "100", ... "1000").
std::vector<std::string> TrendFrameLabelTexts(const AxisSpan& span);

// The value axis's texts, bottom to top: the number with the decimals the step needs (and more only where a
// constant series' centre needs them, up to what tells its lines apart) directly followed by one SI prefix
// for the whole axis: the one that brings the largest line into 1 .. 1000, or the next smaller one where its
// texts are no longer ("990" ... rather than "0.990k" ...). Units that take no prefix ("%", "°") get none.
// The unit itself stands once beside the axis.
std::vector<std::string> TrendValueLabelTexts(const AxisSpan& span, const std::string& unit);

// A single value as the trend's read-out shows it: "%g" of the value brought to 1 .. 1000 by an SI prefix,
// then the prefixed unit ("1.02346kHz", "-20mV", "12.5%"). A non-finite value gives "--".
std::string TrendValueText(double value, const std::string& unit);

// The unit with an SI prefix as the measurement table writes it: `prefixIndex` 0 "p" .. 4 none .. 7 "G";
// degrees and percent never take one.
std::string TrendPrefixedUnit(int32_t prefixIndex, const std::string& unit);
