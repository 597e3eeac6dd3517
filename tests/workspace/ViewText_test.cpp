/*
 * Checks the view's text and layout helpers with fixed inputs and exact expected outputs, so each
 * table is also a worked example of the helper's rules. The helpers cover unit scaling and
 * prefixes, legend boxes with row wrapping, thinning of axis labels that would touch, flowing text
 * pieces into lines of given widths, and moving a box clear of occupied rectangles. The last tests
 * build channels through MakeChannel and check the settings line and the cursor read-out built
 * from them.
 */
#include "model/WDChannel.h"
#include "workspace/ViewText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// One scaling example: an input in the family's smallest unit and the value and unit that
// ScaleInFamily must return for it.
struct ScaleCase {
    UnitFamily family;
    double value; // in the family's smallest unit
    double scaled;
    const char* unit;
};

// Each step up divides by 1000. For example, 1e9 ps goes through ns and μs to 1 ms, while 999 ps
// is below 1000 and stays in ps. For frequency, 2.5e9 μHz goes through mHz and Hz to 2.5 kHz.
TEST(ViewText, ScaleInFamilyStepsByThousands) {
    const ScaleCase cases[] = {
        {UnitFamily::time, 0.0, 0.0, "ps"}, // zero keeps the smallest unit
        {UnitFamily::voltage, 0.0, 0.0, "μV"},
        {UnitFamily::frequency, 0.0, 0.0, "μHz"},
        {UnitFamily::time, 1e9, 1.0, "ms"},
        {UnitFamily::time, 14e9, 14.0, "ms"},
        {UnitFamily::time, 999.0, 999.0, "ps"},
        {UnitFamily::voltage, 500000.0, 500.0, "mV"},
        {UnitFamily::voltage, 1e6, 1.0, "V"},
        {UnitFamily::voltage, -2.5e6, -2.5, "V"}, // the sign does not change the unit
        {UnitFamily::frequency, 2.5e9, 2.5, "kHz"},
        // The frequency family ends at MHz: 1500 MHz stays in MHz.
        {UnitFamily::frequency, 1.5e15, 1500.0, "MHz"},
    };
    for (const ScaleCase& c : cases) {
        const ScaledValue result = ScaleInFamily(c.family, c.value);
        // Streaming the input value names the failing row, since every row shares one assertion.
        EXPECT_DOUBLE_EQ(result.value, c.scaled) << c.value;
        EXPECT_EQ(result.unit, c.unit) << c.value;
    }
}

TEST(ViewText, UnitPrefixDropsTheBaseUnit) {
    // The result is what precedes the base unit, so a multi-byte prefix such as "μ" comes back
    // whole.
    EXPECT_EQ(UnitPrefixOf("ms", "s"), "m");
    EXPECT_EQ(UnitPrefixOf("V", "V"), "");
    EXPECT_EQ(UnitPrefixOf("kHz", "Hz"), "k");
    EXPECT_EQ(UnitPrefixOf("μV", "V"), "μ");
    EXPECT_EQ(UnitPrefixOf("s", "Hz"), ""); // shorter than the base
}

// Boxes are 40 by 20 pixels with a left edge every 55 pixels, top at 15, and the last box ends at
// the plot's right edge. Box i of n has right = 820 - (n-1-i)*55, so box 0 of 3 spans 670 to 710.
TEST(ViewText, LegendBoxesEndAtThePlotsRightEdge) {
    const gdi::Rect plot{60, 20, 820, 420};
    const gdi::Rect client{0, 0, 860, 500};
    EXPECT_EQ(LegendBoxRect(0, 3, plot, client), (gdi::Rect{670, 15, 710, 35}));
    EXPECT_EQ(LegendBoxRect(1, 3, plot, client), (gdi::Rect{725, 15, 765, 35}));
    EXPECT_EQ(LegendBoxRect(2, 3, plot, client), (gdi::Rect{780, 15, 820, 35}));
    EXPECT_EQ(LegendBoxRect(0, 1, plot, client), (gdi::Rect{780, 15, 820, 35}));
}

// A row holds as many boxes as keep the leftmost left edge at or right of leftLimit. With a limit
// of 60, 14 fit, since 820-40-13*55 = 65. With 400, 7 fit, since 780-6*55 = 450 but a seventh step
// gives 395. Later rows are right-aligned and 35 pixels lower. When everything fits on one row,
// the row is right-aligned as in the test above, not started at the limit.
TEST(ViewText, LegendBoxesWrapOntoRowsRightOfTheLimit) {
    const gdi::Rect plot{60, 20, 820, 420};
    const gdi::Rect client{0, 0, 860, 500};
    struct Case {
        int32_t i;
        int32_t n;
        int32_t leftLimit;
        gdi::Rect box;
    };
    const Case cases[] = {
        // While all fit: the one-row legend, unchanged.
        {0, 3, 60, {670, 15, 710, 35}},
        {13, 14, 60, {780, 15, 820, 35}},
        {0, 14, 60, {65, 15, 105, 35}},
        // 16 boxes: 14 on the first row, the last two on a second row 35 pixels lower, ending at the edge.
        {0, 16, 60, {65, 15, 105, 35}},
        {13, 16, 60, {780, 15, 820, 35}},
        {14, 16, 60, {725, 50, 765, 70}},
        {15, 16, 60, {780, 50, 820, 70}},
        // A caption up to x = 400 leaves room for 7 boxes a row.
        {0, 9, 400, {450, 15, 490, 35}},
        {6, 9, 400, {780, 15, 820, 35}},
        {7, 9, 400, {725, 50, 765, 70}},
        {8, 9, 400, {780, 50, 820, 70}},
        // A limit exactly at the first box keeps the row; one column further wraps.
        {0, 3, 670, {670, 15, 710, 35}},
        {0, 3, 671, {725, 15, 765, 35}},
        {2, 3, 671, {780, 50, 820, 70}},
        // No room at all: one box a row.
        {2, 3, 819, {780, 85, 820, 105}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegendBoxRect(c.i, c.n, plot, client, c.leftLimit), c.box) << c.i << " of " << c.n;
    }
}

// SpacedLabels keeps every k-th label for the smallest k whose kept extents are at least gap
// apart, in either direction. For "overlapping two ways", k=2 pairs {0,60} with {40,100}, which
// overlap. k=3 pairs {0,60} with {64,124}, exactly 4 apart.
TEST(ViewText, SpacedLabelsKeepEveryNthThatDoesNotTouch) {
    struct Case {
        const char* what;
        std::vector<Extent> extents;
        int32_t gap;
        std::vector<bool> drawn;
    };
    const Case cases[] = {
        {"roomy", {{0, 30}, {54, 84}, {108, 138}}, 4, {true, true, true}},
        {"exactly the gap apart", {{0, 50}, {54, 104}, {108, 158}}, 4, {true, true, true}},
        {"touching: every second",
         {{0, 52}, {54, 106}, {108, 160}, {162, 214}, {216, 268}},
         4,
         {true, false, true, false, true}},
        {"overlapping two ways: every third",
         {{0, 60}, {20, 80}, {40, 100}, {64, 124}},
         4,
         {true, false, false, true}},
        {"bottom to top", {{414, 426}, {401, 413}, {389, 401}}, 4, {true, false, true}},
        {"one label", {{0, 1000}}, 4, {true}},
        {"none", {}, 4, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpacedLabels(c.extents, c.gap), c.drawn) << c.what;
    }
}

TEST(ViewText, FlowPiecesFillsLinesInOrder) {
    // Ten pixels a character; ">" stands for the mark that ends a line the rest does not fit after.
    const auto measure = [](const std::string& text) { return int32_t(text.size()) * 10; };
    // Each piece is a separator and a text. A line's first piece drops its separator, which is why
    // the second lines below start with "cc".
    const std::vector<TextPiece> pieces{{"", "aaaa"}, {"  ", "bbb"}, {"  ", "cc"}, {"   ", "dddddd"}};
    struct Case {
        const char* what;
        std::vector<int32_t> widths;
        std::vector<std::string> lines;
    };
    // Traced at 10 pixels a character: "aaaa  bbb" is 90 pixels, and adding "  cc" makes 130. In
    // the "pieces go back" case, "bbb  cc" fits 70 exactly, but the last line also needs the
    // separator and mark (110 pixels), so "cc" is dropped to leave "bbb  >" at 60. A first piece
    // of 40 pixels on a 30-pixel line is cut to "aa" plus the mark.
    const Case cases[] = {
        {"all on the first line", {300, 300}, {"aaaa  bbb  cc   dddddd", ""}},
        {"a second line, without the separator", {120, 300}, {"aaaa  bbb", "cc   dddddd"}},
        {"exactly full", {90, 70, 100}, {"aaaa  bbb", "cc", "dddddd"}},
        {"the rest does not fit: the mark after the last piece that does, with its separator",
         {120, 100},
         {"aaaa  bbb", "cc   >"}},
        {"pieces go back to make room for the mark", {40, 70}, {"aaaa", "bbb  >"}},
        {"a line too short for the next piece ends the flow: nothing goes on after it",
         {120, 15, 300},
         {"aaaa  bbb  >", "", ""}},
        {"the mark on the line before a line that takes nothing", {90, 15, 300}, {"aaaa  >", "", ""}},
        {"one line holding everything but the last piece", {190}, {"aaaa  bbb  cc   >"}},
        {"a first piece wider than its line is cut between characters", {30, 300}, {"aa>", ""}},
        {"a line too narrow even for the mark stays empty", {5, 300}, {"", ""}},
        {"no lines", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlowPieces(pieces, c.widths, measure, ">"), c.lines) << c.what;
    }
    // With no pieces, every line is present and empty.
    EXPECT_EQ(FlowPieces({}, {100, 100}, measure, ">"), (std::vector<std::string>{"", ""}));

    // A cut never splits a character: "é" and "…" are two and three bytes, one character each.
    const auto characters = [](const std::string& text) {
        int32_t count = 0;
        for (const char c : text) {
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        }
        return count * 10;
    };
    // "éééé" needs 40 of 30 pixels, so two characters and the one-character mark fill the 30.
    EXPECT_EQ(FlowPieces({{"", "éééé"}}, {30}, characters, "\u2026"), (std::vector<std::string>{"éé\u2026"}));
}

// The 100 by 15 box at the corner spans x 0 to 100 and y 0 to 15. A caption starting at x = 100
// only touches it, so the corner stays. Once moved to the fallback, each rectangle the box covers
// pushes it down to that rectangle's bottom at the same x: 27 becomes 35 under the first legend
// row, then 70 under the next.
TEST(ViewText, PlaceClearMovesBelowWhatItWouldCover) {
    const gdi::Size size{100, 15};
    const gdi::Point corner{0, 0};
    const gdi::Point fallback{67, 27};
    struct Case {
        const char* what;
        std::vector<gdi::Rect> occupied;
        gdi::Point at;
    };
    const Case cases[] = {
        {"nothing there", {}, corner},
        {"clear of a caption to the right", {{100, 3, 180, 20}}, corner},
        {"over a caption", {{60, 3, 140, 20}}, fallback},
        {"the fallback under a legend row", {{60, 3, 140, 20}, {65, 4, 105, 35}}, {67, 35}},
        {"and under the next one", {{60, 3, 140, 20}, {65, 4, 105, 35}, {65, 39, 105, 70}}, {67, 70}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceClear(size, corner, fallback, c.occupied), c.at) << c.what;
    }
}

// Fills one channel's settings with a name of "CH" plus the one-based index and a time per
// division of 1e9 ps, then installs them on a fresh WDChannel.
WDChannel MakeChannel(int32_t index, uint64_t voltsPerDiv, int32_t probeExponent, bool inverted) {
    WDChannelSetting setting;
    setting.index = index;
    setting.name = "CH" + std::to_string(index + 1);
    setting.voltsPerDiv = voltsPerDiv;
    setting.timePerDiv = 1000000000; // 1 ms
    setting.probeExponent = probeExponent;
    setting.inverted = inverted;
    WDChannel channel;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    return channel;
}

TEST(ViewText, SettingsLineListsEveryChannel) {
    const WDChannel ch1 = MakeChannel(0, 1000000, 1, true);
    const WDChannel ch2 = MakeChannel(1, 500000, 0, false);
    // 1000000 per division prints as 1.00V and 500000 as 500.00mV. A probe exponent of 1 prints
    // x10, an inverted channel gets "↓" before its name, and one time per division is shown for
    // all channels.
    EXPECT_EQ(SettingsLineText({&ch1, &ch2}),
              "Vol/div:    [↓CH1: 1.00V]   [CH2: 500.00mV]      Probe:    [CH1: x10]   [CH2: x1]        "
              "Time/div:   [1.00ms]");
}

TEST(ViewText, SettingsLinePiecesBreakBetweenBrackets) {
    const WDChannel ch1 = MakeChannel(0, 1000000, 1, true);
    const WDChannel ch2 = MakeChannel(1, 500000, 0, false);
    // Each group label stays joined to its first bracket, so a line can break only between
    // brackets. Three spaces separate brackets within a group; six and eight spaces come before
    // the next group labels.
    const std::vector<TextPiece> pieces = SettingsLinePieces({&ch1, &ch2});
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].separator, "");
    EXPECT_EQ(pieces[0].text, "Vol/div:    [↓CH1: 1.00V]");
    EXPECT_EQ(pieces[1].separator, "   ");
    EXPECT_EQ(pieces[1].text, "[CH2: 500.00mV]");
    EXPECT_EQ(pieces[2].separator, std::string(6, ' '));
    EXPECT_EQ(pieces[2].text, "Probe:    [CH1: x10]");
    EXPECT_EQ(pieces[3].text, "[CH2: x1]");
    EXPECT_EQ(pieces[4].separator, std::string(8, ' '));
    EXPECT_EQ(pieces[4].text, "Time/div:   [1.00ms]");
    // Joining separators and texts in order must give back the one-line text exactly.
    EXPECT_EQ(JoinPieces(pieces), SettingsLineText({&ch1, &ch2}));
    // Without channels only the labels stay.
    EXPECT_EQ(SettingsLineText({}),
              "Vol/div: " + std::string(6, ' ') + "Probe: " + std::string(8, ' ') + "Time/div:");
}

TEST(ViewText, CursorReadoutPrintsDifferencesWithoutSign) {
    // y1 = 2 V and y2 = 1 V: Δy is -1 V and reads 1.00V.
    const std::string text =
        CursorReadoutText("CH1", {1.0, "ms"}, {2.0, "V"}, {3.0, "ms"}, {1.0, "V"}, {2.0, "ms"}, {-1.0, "V"});
    // Every value prints with two decimals followed by its unit.
    EXPECT_EQ(text, "CH1:   x1(1.00ms), y1(2.00V)     x2(3.00ms), y2(1.00V)     Δx(2.00ms), Δy(1.00V)");
}

} // namespace
