#include "workspace/TraceColours.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

namespace {

TEST(TraceColours, SixColoursThenLightGreenForEveryOtherChannel) {
    const gdi::ColorRef lightGreen = gdi::Rgb(144, 238, 144);
    const struct {
        int32_t index;
        gdi::ColorRef colour;
    } cases[] = {
        {0, gdi::Rgb(0, 255, 255)},
        {1, gdi::Rgb(255, 255, 0)},
        {2, gdi::Rgb(0, 128, 0)},
        {3, gdi::Rgb(128, 0, 128)},
        {4, gdi::Rgb(255, 160, 122)},
        {5, gdi::Rgb(135, 206, 250)},
        // CH7 on, however many channels a file has, and an index outside the table.
        {6, lightGreen},
        {7, lightGreen},
        {8, lightGreen},
        {15, lightGreen},
        {126, lightGreen},
        {255, lightGreen},
        {-1, lightGreen},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelTraceColour(c.index), c.colour) << c.index;
    }
}

TEST(TraceColours, FilteredCopiesTakeFiveColoursInTurnThenIvoryUntilCleared) {
    const gdi::ColorRef expected[] = {
        gdi::Rgb(233, 150, 122), // dark salmon
        gdi::Rgb(0, 100, 0),     // dark green
        gdi::Rgb(0, 0, 139),     // dark blue
        gdi::Rgb(184, 134, 11),  // dark goldenrod
        gdi::Rgb(153, 50, 204),  // dark orchid
        gdi::Rgb(255, 255, 240), // ivory, for the sixth copy
        gdi::Rgb(255, 255, 240), // and every one after it
    };
    FilterTracePalette palette;
    for (size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(palette.Take(), expected[k]) << k;
    }
    palette.Clear();
    EXPECT_EQ(palette.Take(), expected[0]);
    EXPECT_EQ(palette.Take(), expected[1]);
}

} // namespace
