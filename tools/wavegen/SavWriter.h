#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavegen {

// One channel record of a SAV/REC frame and the codes that follow it. Codes are written as given (the
// writer does not double them when the file's doubled-codes flag is set).
struct SavChannel {
    uint8_t index = 0;                // 0 is CH1
    uint8_t coupling = 0;             // 0 DC, 1 AC, 2 GND
    uint8_t bandLimit = 0;            // 0 Full, 1 20 MHz
    uint8_t probe = 0;                // probe exponent: 0 1X, 1 10X, 2 100X, 3 1000X
    uint8_t polarity = 0;             // 0 Normal, 1 Invert
    uint16_t zeroCode = 128;          // code of the zero-volt level
    uint64_t voltsPerDiv = 1000000;   // microvolts per division, probe factor included
    uint64_t timePerDiv = 1000000000; // picoseconds per division
    uint64_t samplePeriod = 20000000; // picoseconds between samples
    std::optional<uint32_t> count;    // announced code count; the number of codes when not given
    int32_t position = 0;             // stored as is
    std::vector<int16_t> codes;
};

// One frame: the 64-byte frame header's fields and its channels.
struct SavFrame {
    uint8_t acquireType = 0;             // 0 Normal, 1 Peak, 2 Average, 3 High resolution
    uint8_t triggerMode = 0;             // 0 AUTO, 1 Normal, 2 Single, 0xFF not recorded
    uint8_t triggerSource = 0;           // 0..3 CH1..CH4, 4 Alter, 5 EXT, 6 EXT/5, 7 AC Line
    uint8_t triggerType = 0;             // 0 Edge, 1 Video, 2 PulseWidth, 3 Slope
    uint8_t triggerCoupling = 1;         // 0 AC, 1 DC, 2 H Restrain, 3 L Restrain, 0xFF not recorded
    uint8_t edgePolarity = 0;            // 0 Rise, 1 Fall, 2 Rise-fall
    uint8_t pulsePolarity = 0;           // 0 Positive, 1 Negative
    uint8_t pulseCondition = 0;          // 0 "=", 1 "<", 2 ">", 3 "!="
    uint8_t videoStandard = 0;           // 0 PAL, 1 NTSC
    uint8_t videoSync = 0;               // 0 Odd, 1 Even, 2 All, 3 Specified
    int64_t triggerVoltage = 0;          // microvolts
    std::optional<uint8_t> channelCount; // announced channel count; the number of channels when not given
    std::vector<SavChannel> channels;
};

// A whole SAV or REC file (both share the layout): the 60-byte file header's fields and the frames.
struct SavDescription {
    uint16_t magic = 0x55AA;
    std::string model = "QSD4417RT"; // at most 10 bytes are stored; a 10-byte name has no NUL
    int16_t hPointsPerDiv = 50;
    uint16_t vPointsPerDiv = 25;
    int16_t hDivisions = 14;
    int16_t vDivisions = 8;
    std::optional<uint16_t> frameCount; // announced frame count; the number of frames when not given
    uint8_t originalData = 1;           // 1 original data, anything else screen data
    uint8_t doubledCodes = 0;           // header byte 58: 1 means the codes are stored at twice their scale
    std::vector<SavFrame> frames;
};

// The file's bytes: file header, then each frame header followed by its channel records and codes.
std::string SavBytes(const SavDescription& description);

// Writes the file; false with a reason on failure.
bool WriteSavFile(const SavDescription& description, const std::string& path, std::string& error);

// Writes a file of `frameCount` copies of `frame` after the header of `description` (whose own frames are
// ignored), one frame at a time, so that a file of any size costs the memory of one frame to write. The
// header announces `frameCount` frames unless the description gives a count. False with a reason on failure.
bool WriteRepeatedSavFile(const SavDescription& description, const SavFrame& frame, uint16_t frameCount,
                          const std::string& path, std::string& error);

// A frame of `channelCount` channels (CH1, CH2, ...) of `codesPerChannel` codes each: channel i holds a sine
// of i + 1 periods around its zero code 128, no code an end marker. The shape of the many-channel files that
// show how memory follows a file's size (every channel empty, or one code each).
SavFrame UniformSavFrame(uint8_t channelCount, uint32_t codesPerChannel);

// A realistic 4-channel, 2-frame sample: a 1 kHz sine through a 10X probe, a square wave, a pulse train and
// noise, at 1 ms/div with 200 samples per division.
SavDescription SampleSavDescription();
std::string SampleSavBytes();

// Reads a description from JSON (keys as the record's fields; see README.md). Each channel takes either
// "codes" (an array of integers) or "signal" (see SignalFromJson); a frame with "repeat": N is written N
// times, its signals advancing by "phaseStep" radians per copy. False with a reason for bad input.
bool SavFromJson(const nlohmann::json& json, SavDescription& description, std::string& error);

// SavFromJson followed by SavBytes, for the command-line tool's format table.
bool SavJsonToBytes(const nlohmann::json& json, std::string& bytes, std::string& error);

} // namespace wavegen
