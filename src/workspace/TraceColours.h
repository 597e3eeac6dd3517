#pragma once

#include "platform/Bitmap.h"

#include <cstdint>

// The colour of a channel's trace by its zero-based index: the instrument's own colours for CH1 to CH7, then
// a fixed table of further colours, distinct from those, from the filtered traces' colours and from each
// other, repeated after its end. A negative index gets CH7's colour.
gdi::ColorRef ChannelTraceColour(int32_t channelIndex);

// How many channels in a row, from CH8 on, get a colour of their own before the table repeats.
int32_t ExtraTraceColourCount();
