#pragma once

#include "platform/Geometry.h"

#include <cstdint>

// The result of probing a pixel of a trace: the physical value there, the sample under it and the pixel.
// The sample index is 32-bit so that records longer than 32767 samples probe without wrapping.
struct ValueProbe {
    float x = 0.0f;    // physical x (picoseconds for a time trace, microhertz for a spectrum)
    float y = 0.0f;    // physical y (microvolts)
    int32_t index = 0; // sample index
    int16_t code = 0;  // sample code at that index
    gdi::Point point;  // the probed pixel, in window coordinates
};
