#pragma once

#include <cstdint>

// The sampling of the loaded document as the DSP library sees it, taken from the first channel of the first
// frame at each load. The workspace copies it whole for the filter dialog.
struct DspSampling {
    double samplePeriodUs = 0.0;  // microseconds per sample, as in DspWaveInfo
    int16_t constant255 = 255;    // always 255
    uint16_t samplesPerPoint = 0; // samples per display point
    uint64_t timePerDivPs = 0;    // picoseconds per horizontal division
};
