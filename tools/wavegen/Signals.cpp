/*
 * Turns a SignalSpec into int16 sample codes and reads specs from JSON. Periodic shapes are
 * evaluated in position units where one period spans count units, noise comes from a Mersenne
 * Twister seeded from the spec, and ToCode rounds each level and steers it off the end markers.
 * GenerateFrames reruns Generate on copies of the spec with a shifted phase and seed.
 */
#include "wavegen/Signals.h"

#include "wavegen/JsonFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace wavegen {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

bool IsEndMarker(long code) {
    return code == -1 || code == 0 || code == 255 || code == 2047;
}

// The level of the shape, relative to the offset, at `position` of a record of `count` codes, where one
// period spans `count` position units (position = code index * periods, plus the phase). Kept in these units
// so that duty boundaries at whole codes are exact.
double PeriodicLevel(const SignalSpec& spec, double position) {
    // Wraps into one period; fmod keeps the sign of its input, so a negative phase needs the added
    // count.
    const double count = static_cast<double>(spec.count);
    double wrapped = std::fmod(position, count);
    if (wrapped < 0.0) {
        wrapped += count;
    }
    const double fraction = wrapped / count;
    switch (spec.shape) {
    case Shape::Sine:
        return spec.amplitude * std::sin(kTwoPi * position / count);
    case Shape::Square:
        // With count 100, periods 2 and duty 0.5, codes 0-24 have positions below 50 and sit high,
        // and codes 25-49 sit low.
        return fraction < spec.duty ? spec.amplitude : -spec.amplitude;
    case Shape::Pulse:
        return fraction < spec.duty ? spec.amplitude : 0.0;
    case Shape::Noise:
        // Noise levels are drawn in Generate, not here.
        break;
    }
    return 0.0;
}

int16_t ToCode(double value, double offset, bool avoidEndMarkers) {
    // Clamping before lround keeps the rounded value inside the int16 range.
    long code = std::lround(std::clamp(value, -32768.0, 32767.0));
    if (avoidEndMarkers && IsEndMarker(code)) {
        // Steps towards the offset: with an offset of 128, a level of 0 becomes 1 and a level of
        // 255 becomes 254.
        code += value < offset ? 1 : -1;
        if (IsEndMarker(code)) { // -1 stepping up reaches 0: step away instead
            // Also reached when 0 at or above a negative offset steps down to -1, which gives -3.
            code -= 2;
        }
    }
    return static_cast<int16_t>(code);
}

} // namespace

std::vector<int16_t> Generate(const SignalSpec& spec) {
    std::vector<int16_t> codes;
    codes.reserve(spec.count);
    std::mt19937 random(spec.seed);
    // Converts radians to position units: a phase of pi with 100 codes starts at position 50.
    const double phasePosition = spec.phase / kTwoPi * static_cast<double>(spec.count);
    for (uint32_t i = 0; i < spec.count; ++i) {
        double level = 0.0;
        if (spec.shape == Shape::Noise) {
            // Drawn from the generator's raw output so the values are the same with every standard library.
            const double unit = static_cast<double>(random()) / 4294967295.0;
            // unit lies in [0, 1], so the level covers [-amplitude, amplitude] inclusive and
            // ignores phase and periods.
            level = spec.amplitude * (2.0 * unit - 1.0);
        } else {
            level = PeriodicLevel(spec, phasePosition + spec.periods * static_cast<double>(i));
        }
        codes.push_back(ToCode(spec.offset + level, spec.offset, spec.avoidEndMarkers));
    }
    return codes;
}

std::vector<std::vector<int16_t>> GenerateFrames(const SignalSpec& spec, uint32_t frames, double phaseStep) {
    std::vector<std::vector<int16_t>> result;
    result.reserve(frames);
    for (uint32_t k = 0; k < frames; ++k) {
        SignalSpec frame = spec;
        frame.phase = spec.phase + phaseStep * static_cast<double>(k);
        // Unsigned addition, so a seed near the top of the range wraps around.
        frame.seed = spec.seed + k;
        result.push_back(Generate(frame));
    }
    return result;
}

bool SignalFromJson(const nlohmann::json& json, SignalSpec& spec, std::string& error) {
    if (!json.is_object()) {
        error = "\"signal\" must be a JSON object";
        return false;
    }
    // Fields are read into a copy that is assigned only when every key succeeds, so any failure
    // leaves spec unchanged; the shape is checked first, then the other keys in order, stopping at
    // the first that fails.
    SignalSpec read = spec;
    const auto shape = json.find("shape");
    if (shape != json.end()) {
        if (!shape->is_string()) {
            error = "\"shape\" must be a string";
            return false;
        }
        const std::string& name = shape->get_ref<const std::string&>();
        if (name == "sine") {
            read.shape = Shape::Sine;
        } else if (name == "square") {
            read.shape = Shape::Square;
        } else if (name == "pulse") {
            read.shape = Shape::Pulse;
        } else if (name == "noise") {
            read.shape = Shape::Noise;
        } else {
            error = "\"shape\" must be sine, square, pulse or noise, not \"" + name + "\"";
            return false;
        }
    }
    if (!IntField(json, "count", read.count, error) || !NumberField(json, "periods", read.periods, error) ||
        !NumberField(json, "amplitude", read.amplitude, error) ||
        !NumberField(json, "offset", read.offset, error) || !NumberField(json, "phase", read.phase, error) ||
        !NumberField(json, "duty", read.duty, error) || !IntField(json, "seed", read.seed, error) ||
        !BoolField(json, "avoidEndMarkers", read.avoidEndMarkers, error)) {
        return false;
    }
    spec = read;
    return true;
}

} // namespace wavegen
