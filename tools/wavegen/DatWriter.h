#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace wavegen {

// Everything a ".dat" file holds: the 142-byte header field by field and the channel's codes. Defaults
// describe a plausible one-channel acquisition; tests change single fields to build edge cases.
struct DatDescription {
    std::string tag = "DATW"; // first four bytes (cut or NUL-padded to 4)
    int16_t channelIndex = 0; // 0 is CH1
    int16_t hDivisions = 14;
    int16_t vDivisions = 8;
    int16_t hPointsPerDiv = 50;
    int16_t vPointsPerDiv = 25;
    uint64_t voltsPerDiv = 1000000; // microvolts per division, probe included
    int16_t probeSetting = 3;       // probe exponent + 3: 3 is 1X, 4 is 10X, 2 is 0.1X
    uint16_t zeroCode = 128;
    int16_t polarity = 0;          // 1 Invert
    uint64_t timePerDiv = 1000000; // picoseconds per division
    int32_t position = 0;
    float lengthFactor = 5.0f; // the record holds this many x 700 samples
    int16_t sampleRateCode = 0;
    std::string model = "QSD4417RT"; // 84-byte field; a name of 84 bytes or more fills it without a NUL
    std::vector<int16_t> codes;      // written after the header, 2 bytes each
    bool oddTrailingByte = false;    // one extra byte after the codes
};

// The bytes of the file the description gives.
std::string DatBytes(const DatDescription& description);

// Reads a description from JSON. Keys as the fields ("tag", "channelIndex", ..., "model", "codes",
// "oddTrailingByte"); "signal" (a signal spec, see Signals.h) generates the codes instead of "codes".
// Missing keys keep the values `description` holds. False with a reason naming the key for a value of the
// wrong type, one that does not fit its field or a "model" of more than 84 bytes; `description` is then left
// as it was.
bool DatFromJson(const nlohmann::json& json, DatDescription& description, std::string& error);

// JSON description to file bytes, for the command-line tool.
bool DatJsonToBytes(const nlohmann::json& json, std::string& bytes, std::string& error);

// A realistic acquisition: a 3500-code sine of the QSD4417RT at 1 V/div and 1 us/div.
DatDescription SampleDatDescription();
std::string SampleDatBytes();

} // namespace wavegen
