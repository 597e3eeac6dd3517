#include "workspace/TraceColours.h"

#include <gtest/gtest.h>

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

} // namespace
