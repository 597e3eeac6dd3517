#pragma once

#include "model/WDChannelSetting.h"
#include "model/WFileInfo.h"

#include <string>

// The two scales that turn a channel's codes into physical values: volts per code (the value of a code) and
// the sample period (the time of a sample). A damaged file can give neither: a zero, infinite or NaN field
// makes the parser store a scale of 0 (or, from a negative field, a negative one). What would be computed
// from such a scale is not a value; callers refuse it or show it as missing, never as a number.
enum class ChannelScale { Voltage, Time };

// Sample frames: `voltsPerCode` (Voltage) or `samplePeriod` (Time) is a finite number above 0.
bool HasSampleScale(const WDChannelSetting& setting, ChannelScale scale);

// Why a channel of a sample frame lacks the scale, in the user-interface language, naming the field of the
// file it comes from as `info --json` and the file descriptions name it: "CH1 has no voltage scale:
// vPointsPerDiv is 0", "CH1 has no sample period: lengthFactor is not a positive finite number", "CH2 has no
// sample period: dataLength is less than 2" (a general wave channel without codes). The file information
// tells the format, and so which fields the scale is made of. Empty when the channel has it.
std::string MissingSampleScaleText(const WDChannelSetting& setting, const WFileInfo& info,
                                   ChannelScale scale);

// Screen-image frames, whose traces are measured in pixels: the value of a pixel row is voltsPerDiv /
// vPointsPerDiv (Voltage), the time of a pixel column timePerDiv / hPointsPerDiv (Time); both fields must be
// above 0.
bool HasPixelScale(const WDChannelSetting& setting, ChannelScale scale);

// Why a screen-image channel lacks the scale, as MissingSampleScaleText says it; empty when it has it.
std::string MissingPixelScaleText(const WDChannelSetting& setting, ChannelScale scale);
