#pragma once

#include "platform/Bitmap.h"

#include <cstddef>
#include <cstdint>

class RenderChannel;

// The colour of a channel's trace by its zero-based index: the instrument's own colours for CH1 to CH6, and
// its light green for every other index (CH7 on, and any index outside the table). Channels that share the
// green are told apart by their zero-level markers and legend boxes, which name them.
gdi::ColorRef ChannelTraceColour(int32_t channelIndex);

// Draws the trace in lines of the colour.
void SetTraceColour(RenderChannel& trace, gdi::ColorRef colour);

// The colours of a view's filtered copies, handed out in turn as the copies are made: dark salmon, dark
// green, dark blue, dark goldenrod and dark orchid, then an ivory white for every further copy. Clearing
// the copies gives every colour back.
class FilterTracePalette {
public:
    gdi::ColorRef Take();
    void Clear() { m_taken = 0; }

private:
    size_t m_taken = 0; // colours handed out since the last Clear
};
