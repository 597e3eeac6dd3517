#include "dsplib/qsd_dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

ExtractSegment Segment(std::vector<int16_t>& codes, int32_t reserved = QSD_EXTRACT_SAMPLES,
                       uint16_t samplesPerPoint = 0) {
    ExtractSegment s{};
    s.points = codes.empty() ? nullptr : codes.data();
    s.count = static_cast<int32_t>(codes.size());
    s.constant300 = 300;
    s.reserved = reserved;
    s.nsPerDiv = 1000;
    s.samplesPerPoint = samplesPerPoint;
    return s;
}

// Extracts `source` onto `points` display points as the caller does: Data_X_Process, then InterpolateWave.
std::vector<int16_t> Extract(std::vector<int16_t> source, size_t points, int32_t mode = QSD_EXTRACT_SAMPLES) {
    std::vector<int16_t> out(points, -1);
    Data_X_Process(Segment(source, 0, 1), Segment(out, mode));
    InterpolateWave(Segment(out, mode), 0);
    return out;
}

std::vector<int16_t> Ramp(size_t count) {
    std::vector<int16_t> codes(count);
    for (size_t n = 0; n < count; ++n) {
        codes[n] = static_cast<int16_t>(n * 10);
    }
    return codes;
}

TEST(ExtractTest, EveryPointTakesTheSampleAtOrBeforeItsPosition) {
    // Point i takes sample floor(i x samples / points), for ratios whole and not, above and below 1 (below,
    // before the refinement): a ramp's codes name the sample taken.
    for (const size_t samples : {1u, 7u, 700u, 1399u, 1400u, 1401u, 7000u, 29999u}) {
        for (const size_t points : {1u, 3u, 700u, 1400u, 4096u}) {
            std::vector<int16_t> source(samples);
            for (size_t n = 0; n < samples; ++n) {
                source[n] = static_cast<int16_t>(n);
            }
            std::vector<int16_t> out(points, -1);
            Data_X_Process(Segment(source, 0, 1), Segment(out));
            for (size_t i = 0; i < points; ++i) {
                ASSERT_EQ(out[i], static_cast<int16_t>(i * samples / points)) << samples << " / " << points;
            }
        }
    }
}

TEST(ExtractTest, MoreSamplesThanPointsPicksTheSampleAtEachPosition) {
    const struct {
        const char* what;
        size_t sourceCount;
        size_t points;
        std::vector<int16_t> expected; // ramp codes are ten times the sample index
    } cases[] = {
        {"every second sample", 10, 5, {0, 20, 40, 60, 80}},
        {"uneven ratio floors the position", 10, 3, {0, 30, 60}},
        {"as many samples as points copies", 4, 4, {0, 10, 20, 30}},
        {"one point takes the first sample", 7, 1, {0}},
        {"ratio 1.5", 6, 4, {0, 10, 30, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Extract(Ramp(c.sourceCount), c.points), c.expected);
    }
}

TEST(ExtractTest, EnvelopeKeepsMinimumAndMaximumInTheirOrder) {
    // Pairs of points cover 2 * 12 / 6 = 4 samples each.
    const std::vector<int16_t> source{5, 9, 1, 6, /**/ 3, 0, 8, 4, /**/ 7, 7, 7, 7};
    EXPECT_EQ(Extract(source, 6, QSD_EXTRACT_ENVELOPE), (std::vector<int16_t>{9, 1, 0, 8, 7, 7}));
    // Five points: pairs over samples [0, 4) and [4, 9); the odd last point takes the sample at its position
    // (4 * 12 / 5 = 9.6 -> sample 9).
    EXPECT_EQ(Extract(source, 5, QSD_EXTRACT_ENVELOPE), (std::vector<int16_t>{9, 1, 0, 8, 7}));
    // A one-sample spike survives the envelope but not the plain reduction.
    std::vector<int16_t> spiky(1000, 0);
    spiky[503] = 1000;
    const std::vector<int16_t> envelope = Extract(spiky, 100, QSD_EXTRACT_ENVELOPE);
    EXPECT_EQ(*std::max_element(envelope.begin(), envelope.end()), 1000);
    const std::vector<int16_t> plain = Extract(spiky, 100);
    EXPECT_EQ(*std::max_element(plain.begin(), plain.end()), 0);
}

TEST(ExtractTest, FewerSamplesThanPointsAreHeldThenInterpolated) {
    std::vector<int16_t> source{0, 1000, -1000, 500};
    std::vector<int16_t> out(8, -1);
    Data_X_Process(Segment(source), Segment(out));
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 1000, 1000, -1000, -1000, 500, 500}));
    InterpolateWave(Segment(out), 0);
    // Points on a sample keep it; the points between change.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 1000);
    EXPECT_EQ(out[4], -1000);
    EXPECT_EQ(out[6], 500);
    EXPECT_NE(out[3], 1000);
    // A second refinement, or one of another buffer, changes nothing.
    const std::vector<int16_t> refined = out;
    InterpolateWave(Segment(out), 0);
    EXPECT_EQ(out, refined);
}

TEST(ExtractTest, InterpolationOnlyRefinesTheLastFilledDestination) {
    std::vector<int16_t> source{0, 1000, -1000, 500};
    std::vector<int16_t> first(8, -1);
    std::vector<int16_t> second(8, -1);
    Data_X_Process(Segment(source), Segment(first));
    const std::vector<int16_t> held = first;
    InterpolateWave(Segment(second), 0); // another buffer: nothing
    EXPECT_EQ(second, std::vector<int16_t>(8, -1));
    Data_X_Process(Segment(source), Segment(second));
    InterpolateWave(Segment(first), 0); // no longer the last one filled
    EXPECT_EQ(first, held);
    // A reduction leaves nothing to refine.
    std::vector<int16_t> many = Ramp(20);
    std::vector<int16_t> few(5, -1);
    Data_X_Process(Segment(many), Segment(few));
    InterpolateWave(Segment(few), 0);
    EXPECT_EQ(few, (std::vector<int16_t>{0, 40, 80, 120, 160}));
}

TEST(ExtractTest, SineAtOneFifthOfTheSampleRateUpsampledTenTimes) {
    // Input and output rounding add at most about 1.5 codes on 30000; the kernel must stay within 2e-4 of the
    // amplitude (6 codes) away from the ends, where it reaches past the record.
    constexpr double kAmplitude = 30000.0;
    for (const double phase : {0.0, 0.4, 1.3}) {
        SCOPED_TRACE(phase);
        const size_t count = 200;
        std::vector<int16_t> source(count);
        for (size_t n = 0; n < count; ++n) {
            source[n] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2.0 * kPi * 0.2 * n + phase)));
        }
        const std::vector<int16_t> out = Extract(source, count * 10);
        double worst = 0.0;
        for (size_t i = 16 * 10; i < (count - 16) * 10; ++i) {
            const double truth = kAmplitude * std::sin(2.0 * kPi * 0.2 * (i / 10.0) + phase);
            worst = std::max(worst, std::fabs(out[i] - truth));
        }
        EXPECT_LE(worst / kAmplitude, 2e-4);
    }
}

TEST(ExtractTest, InterpolationAtAnUnevenRatioFollowsASlowSine) {
    constexpr double kAmplitude = 20000.0;
    const size_t count = 100;
    const size_t points = 730;
    std::vector<int16_t> source(count);
    for (size_t n = 0; n < count; ++n) {
        source[n] = static_cast<int16_t>(std::lround(kAmplitude * std::cos(2.0 * kPi * 0.05 * n)));
    }
    const std::vector<int16_t> out = Extract(source, points);
    for (size_t i = 0; i < points; ++i) {
        const double position = static_cast<double>(i) * count / points;
        if (position < 16 || position > count - 17) {
            continue;
        }
        ASSERT_NEAR(out[i], kAmplitude * std::cos(2.0 * kPi * 0.05 * position), 4.0) << "point " << i;
    }
}

TEST(ExtractTest, ConstantStaysConstantUpToTheEnds) {
    EXPECT_EQ(Extract(std::vector<int16_t>(37, -123), 500), std::vector<int16_t>(500, -123));
    EXPECT_EQ(Extract(std::vector<int16_t>(1, 77), 9), std::vector<int16_t>(9, 77));
}

TEST(ExtractTest, FullScaleInterpolationClampsInsteadOfWrapping) {
    // A full-scale square wave rings past its levels between samples.
    std::vector<int16_t> source(64);
    for (size_t n = 0; n < source.size(); ++n) {
        source[n] = (n / 8) % 2 == 0 ? 32767 : -32768;
    }
    const std::vector<int16_t> out = Extract(source, 640);
    for (size_t i = 0; i < out.size(); ++i) {
        const int16_t held = source[i / 10];
        if (i % 80 > 20 && i % 80 < 60) {
            ASSERT_EQ(out[i] > 0, held > 0) << "point " << i;
        }
    }
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
}

TEST(ExtractTest, SourceAndDestinationMayShareTheirBuffer) {
    // Reduction in place: each point reads at or after the point it writes.
    std::vector<int16_t> buffer = Ramp(10);
    ExtractSegment whole = Segment(buffer);
    ExtractSegment half = whole;
    half.count = 5;
    Data_X_Process(whole, half);
    EXPECT_EQ(std::vector<int16_t>(buffer.begin(), buffer.begin() + 5),
              (std::vector<int16_t>{0, 20, 40, 60, 80}));
    // Expansion in place: the first four codes spread over eight points.
    buffer = {0, 1000, -1000, 500, 0, 0, 0, 0};
    ExtractSegment four = Segment(buffer);
    four.count = 4;
    Data_X_Process(four, Segment(buffer));
    EXPECT_EQ(buffer, (std::vector<int16_t>{0, 0, 1000, 1000, -1000, -1000, 500, 500}));
}

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a test that limits the
// address space cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
#define SCOPELINE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCOPELINE_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef SCOPELINE_ADDRESS_SANITIZER
// Extracts 999 samples onto 1,000,000 points, then refines them with only 64 MB of address space to spare.
// The counts are coprime, so every point lies at a fraction of its own: one set of 32 weights per fraction
// would take 256 MB. Returns 0 when the points were refined to within 2 codes of the ramp, 1 when they were
// not, 2 when no limit could be set.
int InterpolateCoprimeCountsInLittleMemory() {
    std::vector<int16_t> source = Ramp(999);
    std::vector<int16_t> out(1000000, -1);
    Data_X_Process(Segment(source), Segment(out));
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit addressSpace{};
    addressSpace.rlim_cur =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
    addressSpace.rlim_max = addressSpace.rlim_cur;
    if (pages <= 0 || setrlimit(RLIMIT_AS, &addressSpace) != 0) {
        return 2;
    }
    InterpolateWave(Segment(out), 0);
    // Away from the ends (where the kernel reaches past the record) a ramp interpolates to the ramp.
    for (size_t i = 0; i < out.size(); ++i) {
        const double position = static_cast<double>(i) * 999 / 1000000;
        if (position >= 16 && position <= 999 - 17 && std::fabs(out[i] - 10.0 * position) > 2.0) {
            return 1;
        }
    }
    return 0;
}

TEST(ExtractTest, CoprimeCountsInterpolateInLittleMemory) {
    // Runs in a fresh run of this program (the "threadsafe" death-test style), whose address space is then
    // limited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(InterpolateCoprimeCountsInLittleMemory()), testing::ExitedWithCode(0), "");
}
#endif

// Point i of `points` interpolated from `source` as the kernel defines it, evaluated directly: a Kaiser
// window (beta 10, reaching 16 samples to each side) times sin(x)/x over the 32 nearest samples (the
// record's end samples standing in beyond its ends), the weights normalised to sum 1, rounded to a code.
int16_t KernelPoint(const std::vector<int16_t>& source, size_t points, size_t i) {
    const auto besselI0 = [](double x) {
        double term = 1.0;
        double sum = 1.0;
        for (int k = 1; k < 200; ++k) {
            term *= (x / 2.0) * (x / 2.0) / (static_cast<double>(k) * k);
            sum += term;
        }
        return sum;
    };
    const auto count = static_cast<int64_t>(source.size());
    const int64_t numerator = static_cast<int64_t>(i) * count;
    const int64_t base = numerator / static_cast<int64_t>(points);
    const double fraction = static_cast<double>(numerator % static_cast<int64_t>(points)) / points;
    if (fraction == 0.0) {
        return source[static_cast<size_t>(base)];
    }
    double weighted = 0.0;
    double weights = 0.0;
    for (int64_t n = base - 15; n <= base + 16; ++n) {
        const double distance = fraction + static_cast<double>(base - n);
        const double ratio = distance / 16.0;
        const double window = besselI0(10.0 * std::sqrt(1.0 - ratio * ratio)) / besselI0(10.0);
        const double weight = std::sin(kPi * distance) / (kPi * distance) * window;
        weighted += weight * source[static_cast<size_t>(std::clamp<int64_t>(n, 0, count - 1))];
        weights += weight;
    }
    return static_cast<int16_t>(std::lround(weighted / weights));
}

TEST(ExtractTest, ScreensOfEveryRatioAreInterpolatedWithTheKernelItself) {
    // The display lengths of the screens in use (14 x 50, 10 x 100, and the longest the measurements ask
    // for) against record lengths that meet them in few fractions and in as many fractions as points.
    const struct {
        size_t count;
        size_t points;
    } cases[] = {{700, 1400}, {333, 1400}, {1399, 1400}, {999, 2000}, {1001, 2000}, {12007, 16384}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " samples onto " + std::to_string(c.points) + " points");
        std::vector<int16_t> source(c.count);
        for (size_t n = 0; n < c.count; ++n) {
            source[n] = static_cast<int16_t>(std::lround(1000.0 * std::sin(2.0 * kPi * 0.37 * n)));
        }
        const std::vector<int16_t> out = Extract(source, c.points);
        int mismatches = 0;
        for (size_t i = 0; i < c.points; ++i) {
            mismatches += out[i] != KernelPoint(source, c.points, i) ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ExtractTest, ManyDistinctFractionsFollowASlowSine) {
    // Coprime counts put every point at its own fraction of a sample: up to a screen's worth of fractions get
    // weights of their own, more share the fine kernel, which must follow the sine as closely as exact
    // weights do (also at points a tiny fraction past a sample, where the kernel is taken at a whole sample).
    constexpr double kAmplitude = 20000.0;
    const size_t count = 101;
    for (const size_t points : {size_t{256}, size_t{257}, size_t{4099}, size_t{65521}}) {
        SCOPED_TRACE(points);
        std::vector<int16_t> source(count);
        for (size_t n = 0; n < count; ++n) {
            source[n] = static_cast<int16_t>(std::lround(kAmplitude * std::cos(2.0 * kPi * 0.05 * n)));
        }
        const std::vector<int16_t> out = Extract(source, points);
        for (size_t i = 0; i < points; ++i) {
            const double position = static_cast<double>(i) * count / points;
            if (position < 16 || position > count - 17) {
                continue;
            }
            ASSERT_NEAR(out[i], kAmplitude * std::cos(2.0 * kPi * 0.05 * position), 4.0) << "point " << i;
        }
    }
}

TEST(ExtractTest, InvalidSegmentsDoNothing) {
    std::vector<int16_t> source = Ramp(10);
    std::vector<int16_t> out(5, -1);
    std::vector<int16_t> none;
    const struct {
        const char* what;
        ExtractSegment source;
        ExtractSegment destination;
    } cases[] = {
        {"null source", Segment(none), Segment(out)},
        {"null destination", Segment(source), Segment(none)},
        {"negative source count",
         [&] {
             ExtractSegment s = Segment(source);
             s.count = -3;
             return s;
         }(),
         Segment(out)},
        {"zero destination count", Segment(source),
         [&] {
             ExtractSegment s = Segment(out);
             s.count = 0;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Data_X_Process(c.source, c.destination);
        InterpolateWave(c.destination, 0);
        EXPECT_EQ(out, std::vector<int16_t>(5, -1));
    }
}

} // namespace
