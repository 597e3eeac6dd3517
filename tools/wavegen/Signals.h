#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace wavegen {

// The shapes the generator can draw, in sample codes.
enum class Shape {
    Sine,   // offset + amplitude * sin(phase)
    Square, // offset + amplitude while the period is in its duty part, offset - amplitude otherwise
    Pulse,  // offset + amplitude while the period is in its duty part, offset otherwise
    Noise,  // uniform in [offset - amplitude, offset + amplitude], reproducible from the seed
};

// One generated record of sample codes. Amplitude and offset are in codes; the signal completes `periods`
// periods over `count` codes.
struct SignalSpec {
    Shape shape = Shape::Sine;
    uint32_t count = 0;          // codes to produce
    double periods = 1.0;        // periods across the record (sine, square, pulse)
    double amplitude = 50.0;     // codes
    double offset = 128.0;       // codes
    double phase = 0.0;          // radians at the first code
    double duty = 0.5;           // square and pulse: the fraction of each period at the high level
    uint32_t seed = 1;           // noise
    bool avoidEndMarkers = true; // steer codes off the end markers -1, 0, 255 and 2047
};

// The record a spec describes. Codes are rounded and clamped to int16; with avoidEndMarkers a code equal to
// an end marker moves one step towards the signal's offset, so a copied channel keeps every code.
std::vector<int16_t> Generate(const SignalSpec& spec);

// A multi-frame recording of one signal: frame k starts at phase + k * phaseStep (radians); noise takes the
// seed + k, so every frame differs.
std::vector<std::vector<int16_t>> GenerateFrames(const SignalSpec& spec, uint32_t frames, double phaseStep);

// Reads a spec from JSON: {"shape": "sine"|"square"|"pulse"|"noise", "count", "periods", "amplitude",
// "offset", "phase", "duty", "seed", "avoidEndMarkers"}; missing keys keep their defaults. False with a
// reason naming the key for an unknown shape, a value of the wrong type or one that does not fit its field
// ("count" and "seed" are 32-bit unsigned); `spec` is then left as it was.
bool SignalFromJson(const nlohmann::json& json, SignalSpec& spec, std::string& error);

} // namespace wavegen
