#pragma once

#include "dsp/FrameMeasurement.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One parameter of one channel over every frame. Frames without a value (the library's "no value", a
// missing channel, a gate the record does not fit) are left out of every figure and counted in `invalid`.
struct ParameterStatistics {
    int32_t channel = 0;           // channel index (WDChannel::Index)
    size_t position = 0;           // the channel's position in the table's channels (an index may recur)
    int32_t code = 0;              // parameter code
    std::string unit;              // base unit of every figure
    std::optional<double> current; // the value in the frame the caller calls current
    // Over the frames with a value; nothing when there is none.
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> mean;
    // Population standard deviation (divided by the count, not count - 1): the frames are the whole
    // recording the user asks about, not a sample of a larger set, and one frame gives 0, not no value.
    std::optional<double> std;
    size_t count = 0;    // frames with a value
    size_t invalid = 0;  // frames without one
    size_t minFrame = 0; // frame number (from 1, as the frame counter shows it) of the first minimum; 0 none
    size_t maxFrame = 0; // likewise of the first maximum
};

// The statistics of every channel and parameter of a complete table, channel by channel in the table's
// channel order, each in its code order; `currentFrame` is the position (from 0) of the frame on screen
// (beyond the frames: no current value). Nothing for a table that is not complete (cancelled or failed):
// figures over some frames must never pass for figures over all of them. Mean and deviation are taken by
// Welford's running update, which stays exact where a sum of squares would cancel (frequencies of MHz
// varying by Hz).
std::optional<std::vector<ParameterStatistics>> ComputeFrameStatistics(const FrameMeasureTable& table,
                                                                       size_t currentFrame);
