/*
 * Checks the text and the place of each axis label. Texts come from XAxisLabelTexts or
 * YAxisLabelTexts, which take an axis span and a scale function that maps a raw value to a scaled
 * number and a prefix. Places come from PlaceXAxisLabels or PlaceYAxisLabels, which take the
 * division lines, the label sizes and the plot edge, and mark which labels are drawn.
 */
#include "workspace/AxisLabels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class Axis { X, Y };

// What the views show: the value auto-ranged in its unit family, labelled with the prefix of the base unit.
AxisLabelScale ScaleIn(UnitFamily family, const std::string& base) {
    // The lambda copies family and base, so it outlives the call. For 2.5e5 ps, ScaleInFamily
    // gives 250 in ns, and UnitPrefixOf keeps just the n of ns.
    return [family, base](double value) {
        ScaledValue label = ScaleInFamily(family, value);
        label.unit = UnitPrefixOf(label.unit, base);
        return label;
    };
}

struct TextCase {
    const char* what;
    Axis axis;
    UnitFamily family; // values in picoseconds, microvolts or microhertz
    const char* base;
    AxisSpan span;
    std::vector<std::string> expected;
};

TEST(AxisLabels, TextsAtTheDivisionLines) {
    // The span reads as first value, step and line count: {-7e9, 1e9, 3} gives -7, -6 and -5 ms. X
    // texts keep two decimals while Y texts drop trailing zeros, and a zero value takes the
    // family's smallest prefix.
    const TextCase cases[] = {
        {"1 ms a division from -7 ms",
         Axis::X,
         UnitFamily::time,
         "s",
         {-7e9, 1e9, 3},
         {"-7.00m", "-6.00m", "-5.00m"}},
        {"0 keeps the smallest unit, then 250 ns steps",
         Axis::X,
         UnitFamily::time,
         "s",
         {0.0, 2.5e5, 3},
         {"0.00p", "250.00n", "500.00n"}},
        {"500 ms to 1 s: the base unit has no prefix",
         Axis::X,
         UnitFamily::time,
         "s",
         {5e11, 2.5e11, 3},
         {"500.00m", "750.00m", "1.00"}},
        {"the spectrum's 1.25 kHz a division",
         Axis::X,
         UnitFamily::frequency,
         "Hz",
         {0.0, 1.25e9, 3},
         {"0.00\u03bc", "1.25k", "2.50k"}},
        {"whole volts print without decimals",
         Axis::Y,
         UnitFamily::voltage,
         "V",
         {-4e6, 1e6, 3},
         {"-4", "-3", "-2"}},
        {"0.75 V steps through zero",
         Axis::Y,
         UnitFamily::voltage,
         "V",
         {-3e6, 7.5e5, 5},
         {"-3", "-2.25", "-1.5", "-750m", "0\u03bc"}},
        {"millivolts up to zero",
         Axis::Y,
         UnitFamily::voltage,
         "V",
         {-2e5, 1e5, 3},
         {"-200m", "-100m", "0\u03bc"}},
        {"no division lines, no labels", Axis::Y, UnitFamily::voltage, "V", {1e6, 1e6, 0}, {}},
    };
    for (const TextCase& c : cases) {
        const AxisLabelScale scale = ScaleIn(c.family, c.base);
        const std::vector<std::string> texts =
            c.axis == Axis::X ? XAxisLabelTexts(c.span, scale) : YAxisLabelTexts(c.span, scale);
        EXPECT_EQ(texts, c.expected) << c.what;
    }
}

struct PlaceCase {
    const char* what;
    Axis axis;
    std::vector<int32_t> lines;
    std::vector<gdi::Size> sizes;
    int32_t plotEdge; // the plot's bottom (x axis) or left edge (y axis)
    std::vector<AxisLabelPlace> expected;
};

TEST(AxisLabels, PlacesBesideTheTicks) {
    // X labels sit centred under the line, 5 pixels below the plot: 60 - 30 / 2 = 45 and 420 + 5 =
    // 425, and for the 31-pixel label 168 - 31 / 2 truncates to 153. Y labels end 5 pixels left of
    // the plot and are centred on the line: 60 - 5 - 20 = 35 and 420 - 15 / 2 = 413.
    const PlaceCase cases[] = {
        // Centred: left = line - width / 2, 5 pixels below the plot's bottom.
        {"x labels with room between them",
         Axis::X,
         {60, 114, 168},
         {{30, 15}, {30, 15}, {31, 15}},
         420,
         {{{45, 425}, true}, {{99, 425}, true}, {{153, 425}, true}}},
        // [40, 80) and [80, 120) touch: every second label, [40, 80) and [120, 160), leaves 40 pixels.
        {"x labels that touch keep every second one",
         Axis::X,
         {60, 100, 140, 180},
         {{40, 15}, {40, 15}, {40, 15}, {40, 15}},
         420,
         {{{40, 425}, true}, {{80, 425}, false}, {{120, 425}, true}, {{160, 425}, false}}},
        {"a line without a text gets no place",
         Axis::X,
         {60, 114, 168},
         {{30, 15}},
         420,
         {{{45, 425}, true}}},
        // Ending 5 pixels left of the plot: x = 60 - 5 - width; top = line - height / 2.
        {"y labels bottom to top",
         Axis::Y,
         {420, 370, 320},
         {{20, 15}, {12, 15}, {20, 15}},
         60,
         {{{35, 413}, true}, {{43, 363}, true}, {{35, 313}, true}}},
        // [93, 108), [83, 98) and [73, 88) overlap; the first and the third are 5 pixels apart.
        {"y labels that overlap keep every second one",
         Axis::Y,
         {100, 90, 80},
         {{20, 15}, {20, 15}, {20, 15}},
         60,
         {{{35, 93}, true}, {{35, 83}, false}, {{35, 73}, true}}},
    };
    for (const PlaceCase& c : cases) {
        const std::vector<AxisLabelPlace> places = c.axis == Axis::X
                                                       ? PlaceXAxisLabels(c.lines, c.sizes, c.plotEdge)
                                                       : PlaceYAxisLabels(c.lines, c.sizes, c.plotEdge);
        // With fewer sizes than lines, there are only as many places as sizes, so the count is
        // checked before the loop indexes both vectors.
        ASSERT_EQ(places.size(), c.expected.size()) << c.what;
        for (size_t k = 0; k < places.size(); ++k) {
            EXPECT_EQ(places[k].at, c.expected[k].at) << c.what << ", label " << k;
            EXPECT_EQ(places[k].drawn, c.expected[k].drawn) << c.what << ", label " << k;
        }
    }
}

} // namespace
