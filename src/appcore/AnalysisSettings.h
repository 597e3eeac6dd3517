#pragma once

#include "dsp/FilterType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The last accepted filter and FFT choices, shared by the FFT and filter dialogs and kept between runs in the
// state file "sl_state.bin": a 40-byte little-endian record without header or padding, in field order.
// Filter factors are on the DSP library's 0..100 scale.
struct AnalysisSettings {
    // A filter's two factors: upper cut-off first, as the state file stores them.
    struct FactorPair {
        float high = 95.0f;
        float low = 5.0f;
    };

    static constexpr size_t kByteSize = 40;
    using Bytes = std::array<uint8_t, kByteSize>;

    int32_t filterTypeIndex = 0; // list position of the last accepted filter type
    FactorPair bandFactors;      // type 2, band-pass
    FactorPair highPassFactors;  // type 1
    FactorPair lowPassFactors;   // type 0
    float minFactor = 0.0f;      // smallest allowed factor
    float maxFactor = 101.0f;    // factors must stay below this
    int32_t fftWindowIndex = 0;  // list position of the last FFT window

    // The stored factors of a filter type, each brought into [minFactor, maxFactor): a low factor outside
    // becomes minFactor, a high one maxFactor - 1. Returns false and leaves the outputs unchanged for a value
    // outside the enumeration.
    bool GetFactors(FilterType type, float& low, float& high) const;

    // Stores the factors of a filter type; a value outside the enumeration changes nothing (and returns
    // false).
    bool SetFactors(FilterType type, float low, float high);

    // The state-file record.
    Bytes ToBytes() const;

    // Replaces the fields covered by the first `size` bytes of a record (at most 40); a shorter record
    // replaces only what it covers, to the byte.
    void OverwriteFromBytes(const uint8_t* data, size_t size);
};

bool operator==(const AnalysisSettings& a, const AnalysisSettings& b);
inline bool operator!=(const AnalysisSettings& a, const AnalysisSettings& b) {
    return !(a == b);
}

// The state file's name.
inline constexpr const char* kStateFileName = "sl_state.bin";

// Reads "sl_state.bin" in `directory` (the working directory by default) over `settings`: up to 40 bytes, a
// shorter file replacing only its length. A missing or unreadable file leaves the settings as they are and
// says nothing. Returns whether a file was read. Values that would make the dialogs unusable (a list position
// outside its list, a factor range that is not finite or empty) go back to their defaults.
bool LoadState(AnalysisSettings& settings, const std::string& directory = ".");

// Writes the 40-byte record to "sl_state.bin" in `directory`. The record goes to a temporary file in the same
// folder that then replaces the state file, so a failed write leaves the previous file whole. Silent; returns
// whether the file was replaced.
bool SaveState(const AnalysisSettings& settings, const std::string& directory = ".");
