#include "workspace/TraceColours.h"

#include "render/RenderChannel.h"

#include <iterator>

namespace {

constexpr gdi::ColorRef kChannelColours[] = {
    gdi::Rgb(0, 255, 255),   // CH1
    gdi::Rgb(255, 255, 0),   // CH2
    gdi::Rgb(0, 128, 0),     // CH3
    gdi::Rgb(128, 0, 128),   // CH4
    gdi::Rgb(255, 160, 122), // CH5
    gdi::Rgb(135, 206, 250), // CH6
};

constexpr gdi::ColorRef kOtherChannelColour = gdi::Rgb(144, 238, 144);

constexpr gdi::ColorRef kFilterColours[] = {
    gdi::Rgb(233, 150, 122), gdi::Rgb(0, 100, 0),    gdi::Rgb(0, 0, 139),
    gdi::Rgb(184, 134, 11),  gdi::Rgb(153, 50, 204),
};
// The colour of a filtered trace once all five palette colours are taken.
constexpr gdi::ColorRef kSpareFilterColour = gdi::Rgb(255, 255, 240);

} // namespace

gdi::ColorRef ChannelTraceColour(int32_t channelIndex) {
    if (channelIndex < 0 || channelIndex >= int32_t(std::size(kChannelColours))) {
        return kOtherChannelColour;
    }
    return kChannelColours[channelIndex];
}

void SetTraceColour(RenderChannel& trace, gdi::ColorRef colour) {
    trace.SetTraceStyle(tb::kTraceLines, gdi::RedOf(colour), gdi::GreenOf(colour), gdi::BlueOf(colour));
}

gdi::ColorRef FilterTracePalette::Take() {
    if (m_taken >= std::size(kFilterColours)) {
        return kSpareFilterColour;
    }
    return kFilterColours[m_taken++];
}
