#pragma once

#include "platform/Bitmap.h"

#include <cstdint>

// The colour of a channel's trace by its zero-based index: the instrument's own colours for CH1 to CH6, and
// its light green for every other index (CH7 on, and any index outside the table). Channels that share the
// green are told apart by their zero-level markers and legend boxes, which name them.
gdi::ColorRef ChannelTraceColour(int32_t channelIndex);
