#include "workspace/TraceColours.h"

#include <iterator>

namespace {

constexpr gdi::ColorRef kInstrumentColours[] = {
    gdi::Rgb(0, 255, 255),   // CH1
    gdi::Rgb(255, 255, 0),   // CH2
    gdi::Rgb(0, 128, 0),     // CH3
    gdi::Rgb(128, 0, 128),   // CH4
    gdi::Rgb(255, 160, 122), // CH5
    gdi::Rgb(135, 206, 250), // CH6
    gdi::Rgb(144, 238, 144), // CH7
};

// Light and saturated enough to read on black, and away from the grid grey, the red cursors and the yellow
// rubber band.
constexpr gdi::ColorRef kExtraColours[] = {
    gdi::Rgb(255, 105, 180), // hot pink
    gdi::Rgb(255, 165, 0),   // orange
    gdi::Rgb(30, 144, 255),  // dodger blue
    gdi::Rgb(240, 230, 140), // khaki
    gdi::Rgb(218, 112, 214), // orchid
    gdi::Rgb(64, 224, 208),  // turquoise
    gdi::Rgb(255, 99, 71),   // tomato
    gdi::Rgb(127, 255, 0),   // chartreuse
    gdi::Rgb(221, 160, 221), // plum
    gdi::Rgb(100, 149, 237), // cornflower blue
    gdi::Rgb(245, 222, 179), // wheat
    gdi::Rgb(0, 250, 154),   // medium spring green
};

constexpr int32_t kInstrumentCount = int32_t(std::size(kInstrumentColours));
constexpr int32_t kExtraCount = int32_t(std::size(kExtraColours));

} // namespace

gdi::ColorRef ChannelTraceColour(int32_t channelIndex) {
    if (channelIndex < 0) {
        return kInstrumentColours[kInstrumentCount - 1];
    }
    if (channelIndex < kInstrumentCount) {
        return kInstrumentColours[channelIndex];
    }
    return kExtraColours[(channelIndex - kInstrumentCount) % kExtraCount];
}

int32_t ExtraTraceColourCount() {
    return kExtraCount;
}
