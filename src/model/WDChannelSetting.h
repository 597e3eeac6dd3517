#pragma once

#include <cstdint>
#include <string>

// The acquisition settings of one channel. Time in picoseconds, voltage in microvolts.
struct WDChannelSetting {
    int32_t index = 0;          // channel number from 0 (0 is CH1)
    std::string name;           // "CH%d" with index + 1
    double samplePeriod = 0.0;  // picoseconds between two samples
    double voltsPerCode = 0.0;  // microvolts per sample code: voltsPerDiv / vPointsPerDiv
    uint64_t timePerDiv = 0;    // picoseconds per horizontal division
    uint16_t hPointsPerDiv = 0; // display points per horizontal division
    uint16_t vPointsPerDiv = 0; // sample codes per vertical division
    uint16_t zeroCode = 0;      // code of the zero-volt level
    int32_t position = 0;       // copied from the file, not interpreted
    uint64_t voltsPerDiv = 0;   // microvolts per division, probe factor included
    float scaleRatio = 1.0f;    // set by NormaliseChannelScales
    bool inverted = false;      // displayed inverted by the instrument
    int32_t probeExponent = 0;  // probe attenuation as a power of ten (0 is 1X)
};

// Every field equal (a new field must be added here too): parsers share one settings block between channels
// whose settings are equal.
inline bool operator==(const WDChannelSetting& a, const WDChannelSetting& b) {
    return a.index == b.index && a.name == b.name && a.samplePeriod == b.samplePeriod &&
           a.voltsPerCode == b.voltsPerCode && a.timePerDiv == b.timePerDiv &&
           a.hPointsPerDiv == b.hPointsPerDiv && a.vPointsPerDiv == b.vPointsPerDiv &&
           a.zeroCode == b.zeroCode && a.position == b.position && a.voltsPerDiv == b.voltsPerDiv &&
           a.scaleRatio == b.scaleRatio && a.inverted == b.inverted && a.probeExponent == b.probeExponent;
}
