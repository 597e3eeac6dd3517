/*
 * Checks the generator of sample codes against values worked out by hand: the sine against its
 * formula, square and pulse levels against the duty, noise against its band and seed, the steering
 * away from end-marker codes, the phase step between frames, and reading a spec from JSON. Each
 * test builds a SignalSpec, mostly through Spec, and compares what Generate or GenerateFrames
 * returns.
 */
#include "wavegen/Signals.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

using wavegen::Generate;
using wavegen::Shape;
using wavegen::SignalSpec;

// Sets the five fields the tests vary; duty, seed and avoidEndMarkers keep what SignalSpec starts
// with until a test sets them afterwards.
SignalSpec Spec(Shape shape, uint32_t count, double periods, double amplitude, double offset) {
    SignalSpec spec;
    spec.shape = shape;
    spec.count = count;
    spec.periods = periods;
    spec.amplitude = amplitude;
    spec.offset = offset;
    return spec;
}

TEST(SignalsTest, SineFollowsTheAnalyticCurve) {
    const SignalSpec spec = Spec(Shape::Sine, 400, 4.0, 100.0, 1000.0);
    const std::vector<int16_t> codes = Generate(spec);
    ASSERT_EQ(codes.size(), 400u);
    for (size_t i = 0; i < codes.size(); ++i) {
        // Sample i of 400 spread over 4 periods has phase 2π·4·i/400; half a code of tolerance
        // leaves room for rounding to whole codes.
        const double expected = 1000.0 + 100.0 * std::sin(2.0 * M_PI * 4.0 * static_cast<double>(i) / 400.0);
        EXPECT_LE(std::fabs(codes[i] - expected), 0.5) << i;
    }
    // i = 25 gives 2π·100/400 = π/2, so 1000 + 100 = 1100; i = 75 gives 3π/2 and 900.
    EXPECT_EQ(codes[25], 1100); // a quarter period
    EXPECT_EQ(codes[75], 900);
}

TEST(SignalsTest, SquareAndPulseLevelsFollowTheDuty) {
    SignalSpec square = Spec(Shape::Square, 100, 2.0, 30.0, 500.0);
    // Square levels sit at offset ± amplitude, 530 and 470; each period starts high, so code 10 is
    // the first low one and code 50 starts the second period high again.
    square.duty = 0.2;
    const std::vector<int16_t> s = Generate(square);
    EXPECT_EQ(std::count(s.begin(), s.end(), 530), 20); // 10 high codes in each 50-code period
    EXPECT_EQ(std::count(s.begin(), s.end(), 470), 80);
    EXPECT_EQ(s[0], 530);
    EXPECT_EQ(s[10], 470);
    EXPECT_EQ(s[50], 530);

    // The pulse's low level is the offset itself, 300, and its high is offset + amplitude, 360;
    // half of a 25-code period is 12.5 codes, and 13 high codes are expected.
    SignalSpec pulse = Spec(Shape::Pulse, 100, 4.0, 60.0, 300.0);
    pulse.duty = 0.5;
    const std::vector<int16_t> p = Generate(pulse);
    EXPECT_EQ(std::count(p.begin(), p.end(), 360), 52); // 4 periods of 25 codes, the first 13 of each high
    EXPECT_EQ(std::count(p.begin(), p.end(), 300), 48);
    EXPECT_EQ(p[12], 360);
    EXPECT_EQ(p[13], 300);
}

TEST(SignalsTest, NoiseStaysInItsBandAndRepeatsFromItsSeed) {
    SignalSpec spec = Spec(Shape::Noise, 2000, 0.0, 10.0, 400.0);
    const std::vector<int16_t> a = Generate(spec);
    // A second call with the same spec, seed included, must give the same codes; a new seed below
    // must not.
    EXPECT_EQ(a, Generate(spec));
    const auto [low, high] = std::minmax_element(a.begin(), a.end());
    // The band is offset ± amplitude, 390 to 410, and the two checks after the bounds make sure
    // the codes reach near both edges.
    EXPECT_GE(*low, 390);
    EXPECT_LE(*high, 410);
    EXPECT_LT(*low, 393) << "spread over the band";
    EXPECT_GT(*high, 407);
    spec.seed = 2;
    EXPECT_NE(a, Generate(spec));
}

TEST(SignalsTest, EndMarkersAreAvoidedUnlessAskedFor) {
    // A square wave between 255 and 0 would hit two end markers on every code.
    SignalSpec spec = Spec(Shape::Square, 10, 1.0, 127.5, 127.5);
    const std::vector<int16_t> steered = Generate(spec);
    for (int16_t code : steered) {
        EXPECT_TRUE(code != -1 && code != 0 && code != 255 && code != 2047) << code;
    }
    // Raw levels would be 255 and 0; steered, the high one steps down to 254 and the low one up to
    // 1.
    EXPECT_EQ(steered.front(), 254);
    EXPECT_EQ(steered.back(), 1);
    spec.avoidEndMarkers = false;
    const std::vector<int16_t> raw = Generate(spec);
    EXPECT_EQ(raw.front(), 255);
    EXPECT_EQ(raw.back(), 0);

    // -1 can not step towards an offset above it onto 0.
    SignalSpec low = Spec(Shape::Square, 2, 1.0, 1.0, 0.0);
    low.duty = 0.0;
    EXPECT_EQ(Generate(low), (std::vector<int16_t>{-2, -2}));
}

TEST(SignalsTest, FramesAdvanceThePhase) {
    const SignalSpec spec = Spec(Shape::Sine, 100, 1.0, 100.0, 1000.0);
    // Each frame starts π/2 further along: frame 1 begins at sin(π/2), 1100, frame 2 at sin(π),
    // 1000, and frame 2's sample 25 is at sin(3π/2), 900.
    const auto frames = wavegen::GenerateFrames(spec, 3, M_PI / 2.0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0][0], 1000);
    EXPECT_EQ(frames[1][0], 1100); // a quarter period further
    EXPECT_EQ(frames[2][0], 1000);
    EXPECT_EQ(frames[2][25], 900);
}

TEST(SignalsTest, SignalFromJson) {
    SignalSpec spec;
    std::string error;
    ASSERT_TRUE(wavegen::SignalFromJson(
        nlohmann::json::parse(R"({"shape": "pulse", "count": 9, "duty": 0.25, "seed": 4})"), spec, error));
    EXPECT_EQ(spec.shape, Shape::Pulse);
    EXPECT_EQ(spec.count, 9u);
    EXPECT_DOUBLE_EQ(spec.duty, 0.25);
    EXPECT_EQ(spec.seed, 4u);
    EXPECT_DOUBLE_EQ(spec.offset, 128.0) << "missing keys keep their defaults";

    // An unknown shape fails with an error that quotes it; a count of the wrong type and a
    // document that is not an object fail too.
    EXPECT_FALSE(wavegen::SignalFromJson(nlohmann::json::parse(R"({"shape": "saw"})"), spec, error));
    EXPECT_NE(error.find("saw"), std::string::npos);
    EXPECT_FALSE(wavegen::SignalFromJson(nlohmann::json::parse(R"({"count": "many"})"), spec, error));
    EXPECT_FALSE(wavegen::SignalFromJson(nlohmann::json::parse("[1, 2]"), spec, error));
}

} // namespace
