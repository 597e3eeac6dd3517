#include "workspace/TraceColours.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(TraceColours, TheInstrumentsColoursThenDistinctOnes) {
    const std::vector<gdi::ColorRef> instrument{
        gdi::Rgb(0, 255, 255),   gdi::Rgb(255, 255, 0),   gdi::Rgb(0, 128, 0),    gdi::Rgb(128, 0, 128),
        gdi::Rgb(255, 160, 122), gdi::Rgb(135, 206, 250), gdi::Rgb(144, 238, 144)};
    for (int32_t k = 0; k < int32_t(instrument.size()); ++k) {
        EXPECT_EQ(ChannelTraceColour(k), instrument[size_t(k)]) << k;
    }
    EXPECT_EQ(ChannelTraceColour(-1), instrument.back());

    // From CH8 on: colours of their own, none of the instrument's, the filtered traces', the grid's, the
    // cursors' or the rubber band's.
    std::set<gdi::ColorRef> taken(instrument.begin(), instrument.end());
    taken.insert({gdi::Rgb(233, 150, 122), gdi::Rgb(0, 100, 0), gdi::Rgb(0, 0, 139), gdi::Rgb(184, 134, 11),
                  gdi::Rgb(153, 50, 204), gdi::Rgb(255, 255, 240), gdi::Rgb(100, 100, 100),
                  gdi::Rgb(255, 0, 0), gdi::Rgb(0, 0, 0), gdi::Rgb(255, 255, 255)});
    const int32_t extra = ExtraTraceColourCount();
    ASSERT_GE(extra, 8);
    for (int32_t k = 7; k < 7 + extra; ++k) {
        EXPECT_TRUE(taken.insert(ChannelTraceColour(k)).second) << k;
    }
    // Then the table repeats.
    EXPECT_EQ(ChannelTraceColour(7 + extra), ChannelTraceColour(7));
    EXPECT_EQ(ChannelTraceColour(126), ChannelTraceColour(7 + (126 - 7) % extra));
}

} // namespace
