#include "dsplib/qsd_dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

DspWaveInfo MakeInfo(std::vector<int16_t>& codes, int16_t zeroCode, double usPerSample = 1.0) {
    DspWaveInfo info{};
    info.samples = codes.empty() ? nullptr : codes.data();
    info.count = static_cast<int32_t>(codes.size());
    info.mVPerCode = 1.0;
    info.usPerSample = usPerSample;
    info.samplesPerPoint = 1;
    info.zeroCode = zeroCode;
    info.constant255 = 255;
    return info;
}

// Filters `codes` into a buffer as long as the source, as the caller sets it up.
std::vector<int16_t> RunFilter(std::vector<int16_t> codes, int32_t type, float highFactor, float lowFactor,
                               int16_t zeroCode = 0) {
    std::vector<int16_t> out(codes.size(), 0);
    const DspWaveInfo source = MakeInfo(codes, zeroCode);
    DspWaveInfo result = source;
    result.samples = out.empty() ? nullptr : out.data();
    fnQSD_AdjFilterCoeff(highFactor, lowFactor);
    fnQSD_Filter(&source, &result, type);
    return out;
}

// sin(pi W n + phase) of `amplitude` codes around `zeroCode`; W is a fraction of the Nyquist frequency.
std::vector<int16_t> Sine(size_t count, double w, double amplitude, double phase = 0.0,
                          int16_t zeroCode = 0) {
    std::vector<int16_t> codes(count);
    for (size_t n = 0; n < count; ++n) {
        codes[n] = static_cast<int16_t>(std::lround(zeroCode + amplitude * std::sin(kPi * w * n + phase)));
    }
    return codes;
}

struct SineFit {
    double amplitude;
    double phase; // of sin(pi W n + phase)
};

// Least-squares fit of a sine of known frequency W to codes[begin, end) (taken relative to `zeroCode`).
SineFit FitSine(const std::vector<int16_t>& codes, double w, size_t begin, size_t end, int16_t zeroCode = 0) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t n = begin; n < end; ++n) {
        const double s = std::sin(kPi * w * n);
        const double c = std::cos(kPi * w * n);
        const double y = codes[n] - zeroCode;
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y * s;
        yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det; // sin coefficient
    const double b = (yc * ss - ys * sc) / det; // cos coefficient
    return {std::hypot(a, b), std::atan2(b, a)};
}

// The forward-backward amplitude response: the squared magnitude 1 / (1 + (tan(pi W/2) / tan(pi Wd/2))^8) of
// one pass of the 4th-order Butterworth design, whose own cut-off Wd is placed so that the product is
// 1 / sqrt 2 at the requested cut-off Wc: tan(pi Wd/2) = tan(pi Wc/2) / (sqrt 2 - 1)^(1/8).
double DesignCutoffTan(double wc, bool lowPass) {
    const double scale = std::pow(std::sqrt(2.0) - 1.0, 1.0 / 8.0);
    return lowPass ? std::tan(kPi * wc / 2) / scale : std::tan(kPi * wc / 2) * scale;
}

double ExpectedGain(double w, double wc, bool lowPass) {
    const double ratio = std::tan(kPi * w / 2) / DesignCutoffTan(wc, lowPass);
    return 1.0 / (1.0 + std::pow(lowPass ? ratio : 1.0 / ratio, 8.0));
}

TEST(FilterTest, DesignResponseIsMinusThreeDecibelsAtTheCutoff) {
    // The model the other cases use gives 1 / sqrt 2 at the cut-off ...
    for (const double wc : {0.001, 0.1, 0.5, 0.9}) {
        EXPECT_NEAR(ExpectedGain(wc, wc, true), 1.0 / std::sqrt(2.0), 1e-12);
        EXPECT_NEAR(ExpectedGain(wc, wc, false), 1.0 / std::sqrt(2.0), 1e-12);
    }
    // ... and so does the filter itself: a 10000-code sine at the cut-off comes out with 1 / sqrt 2 of its
    // amplitude, whatever the model says. At least 20 periods, fitted over the middle half, away from the
    // ends; rounding to codes keeps the fit within about 2e-5.
    constexpr double kAmplitude = 10000.0;
    const struct {
        int32_t type;
        float highFactor;
        float lowFactor;
        double wc; // the cut-off in use, fraction of Nyquist
    } cases[] = {
        {QSD_FILTER_LOW, 0.1f, 0, 0.001},    {QSD_FILTER_LOW, 10, 0, 0.1},
        {QSD_FILTER_LOW, 50, 0, 0.5},        {QSD_FILTER_LOW, 90, 0, 0.9},
        {QSD_FILTER_HIGH, 100, 0.1f, 0.001}, {QSD_FILTER_HIGH, 100, 10, 0.1},
        {QSD_FILTER_HIGH, 100, 50, 0.5},     {QSD_FILTER_HIGH, 100, 90, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.type == QSD_FILTER_LOW ? "low" : "high") << "-pass at " << c.wc);
        const size_t count = std::max<size_t>(20000, static_cast<size_t>(std::lround(40.0 / c.wc)));
        const std::vector<int16_t> out =
            RunFilter(Sine(count, c.wc, kAmplitude, 0.3), c.type, c.highFactor, c.lowFactor);
        const SineFit fit = FitSine(out, c.wc, count / 4, count - count / 4);
        EXPECT_NEAR(fit.amplitude / kAmplitude, 1.0 / std::sqrt(2.0), 1e-4);
    }
}

TEST(FilterTest, GainAtHalfCutoffAndDoubleFollowsTheDesign) {
    // Steady-state amplitude of a 10000-code sine, fitted away from the ends. Output rounding (half a code)
    // and input rounding limit the measured gain to about 1e-4; 3e-4 leaves room for the fit.
    constexpr double kAmplitude = 10000.0;
    constexpr double kTolerance = 3e-4;
    const struct {
        const char* what;
        int32_t type;
        float highFactor;
        float lowFactor;
        double w; // test frequency, fraction of Nyquist
    } cases[] = {
        {"low-pass 10, at cut-off", QSD_FILTER_LOW, 10, 0, 0.10},
        {"low-pass 10, at half", QSD_FILTER_LOW, 10, 0, 0.05},
        {"low-pass 10, at double", QSD_FILTER_LOW, 10, 0, 0.20},
        {"low-pass 40, at cut-off", QSD_FILTER_LOW, 40, 0, 0.40},
        {"low-pass 40, at half", QSD_FILTER_LOW, 40, 0, 0.20},
        {"low-pass 40, at double", QSD_FILTER_LOW, 40, 0, 0.80},
        {"low-pass 0.5, at cut-off", QSD_FILTER_LOW, 0.5, 0, 0.005},
        {"high-pass 20, at cut-off", QSD_FILTER_HIGH, 100, 20, 0.20},
        {"high-pass 20, at half", QSD_FILTER_HIGH, 100, 20, 0.10},
        {"high-pass 20, at double", QSD_FILTER_HIGH, 100, 20, 0.40},
        {"high-pass 2, at cut-off", QSD_FILTER_HIGH, 100, 2, 0.02},
        {"band-pass 10..40, centre", QSD_FILTER_BAND, 40, 10, 0.20},
        {"band-pass 10..40, low edge", QSD_FILTER_BAND, 40, 10, 0.10},
        {"band-pass 10..40, high edge", QSD_FILTER_BAND, 40, 10, 0.40},
        {"band-pass 10..40, below", QSD_FILTER_BAND, 40, 10, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t count = 20000;
        const std::vector<int16_t> out =
            RunFilter(Sine(count, c.w, kAmplitude, 0.7), c.type, c.highFactor, c.lowFactor);
        double expected = 1.0;
        if (c.type != QSD_FILTER_HIGH) {
            expected *= ExpectedGain(c.w, c.highFactor / 100.0, true);
        }
        if (c.type != QSD_FILTER_LOW) {
            expected *= ExpectedGain(c.w, c.lowFactor / 100.0, false);
        }
        const SineFit fit = FitSine(out, c.w, 5000, count - 5000);
        EXPECT_NEAR(fit.amplitude / kAmplitude, expected, kTolerance);
        if (expected > 0.1) {
            // Zero phase: the filtered sine keeps the input's phase (1e-3 rad is far below one sample).
            EXPECT_NEAR(fit.phase, 0.7, 1e-3);
        }
    }
}

TEST(FilterTest, CutoffIsMinusThreeDecibelsForLowCutoffs) {
    // A cut-off of 1 / 1000 of the Nyquist frequency: a period of 2000 samples.
    const size_t count = 60000;
    const std::vector<int16_t> out = RunFilter(Sine(count, 0.001, 20000.0), QSD_FILTER_LOW, 0.1f, 0);
    EXPECT_NEAR(FitSine(out, 0.001, 10000, count - 10000).amplitude / 20000.0, 1.0 / std::sqrt(2.0), 2e-4);
}

TEST(FilterTest, SymmetricPulseStaysSymmetric) {
    // A rectangular pulse in the middle of an odd-length record, low-passed: a filter with a time shift would
    // move its centre and make its two edges differ.
    const size_t count = 4001;
    const size_t centre = count / 2;
    std::vector<int16_t> codes(count, 100);
    for (size_t n = centre - 150; n <= centre + 150; ++n) {
        codes[n] = 20100;
    }
    const std::vector<int16_t> out = RunFilter(codes, QSD_FILTER_LOW, 5, 0, 100);
    for (size_t k = 1; k < 1500; ++k) {
        ASSERT_NEAR(out[centre - k], out[centre + k], 1) << "offset " << k;
    }
    double moment = 0.0;
    double mass = 0.0;
    for (size_t n = 0; n < count; ++n) {
        moment += static_cast<double>(n) * (out[n] - 100);
        mass += out[n] - 100;
    }
    EXPECT_NEAR(moment / mass, static_cast<double>(centre), 0.01);
}

TEST(FilterTest, RampPassesTheLowPassUpToTheEnds) {
    // A zero-phase low-pass keeps a straight line, also at the ends when the odd extension is long enough for
    // the filter to settle before the record begins (a cut-off of 1 % settles in about a thousand samples).
    const size_t count = 5000;
    std::vector<int16_t> codes(count);
    for (size_t n = 0; n < count; ++n) {
        codes[n] = static_cast<int16_t>(-20000 + static_cast<int>(n) * 8);
    }
    const std::vector<int16_t> out = RunFilter(codes, QSD_FILTER_LOW, 1, 0);
    for (size_t n = 0; n < count; ++n) {
        ASSERT_NEAR(out[n], codes[n], 1) << "sample " << n;
    }
}

TEST(FilterTest, ConstantPassesLowPassAndVanishesInHighPassAtAnyCutoff) {
    // From 1e-7 of the Nyquist frequency (cut-offs below 1e-8 count as 0) to near Nyquist.
    const float factors[] = {0.00001f, 0.001f, 0.05f, 1.0f, 30.0f, 99.0f};
    for (const float factor : factors) {
        SCOPED_TRACE(factor);
        const std::vector<int16_t> codes(100000, 1234);
        EXPECT_EQ(RunFilter(codes, QSD_FILTER_LOW, factor, 0, 34), codes);
        EXPECT_EQ(RunFilter(codes, QSD_FILTER_HIGH, 100, factor, 34), std::vector<int16_t>(codes.size(), 34));
    }
}

TEST(FilterTest, LimitFactorsPassOrRemoveEverything) {
    std::vector<int16_t> codes = Sine(3000, 0.37, 5000.0, 0.0, 50);
    codes[1000] = 30000; // a spike
    long sum = 0;
    for (int16_t code : codes) {
        sum += code;
    }
    const auto mean = static_cast<int16_t>(std::lround(static_cast<double>(sum) / codes.size()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        int32_t type;
        float highFactor;
        float lowFactor;
        std::vector<int16_t> expected;
    } cases[] = {
        {"low-pass at 100 passes", QSD_FILTER_LOW, 100, 50, codes},
        {"low-pass above 100 passes", QSD_FILTER_LOW, 150, 50, codes},
        {"low-pass not a number passes", QSD_FILTER_LOW, nan, 50, codes},
        {"high-pass at 0 passes", QSD_FILTER_HIGH, 50, 0, codes},
        {"high-pass below 0 passes", QSD_FILTER_HIGH, 50, -5, codes},
        {"high-pass not a number passes", QSD_FILTER_HIGH, 50, nan, codes},
        {"band-pass 0..100 passes", QSD_FILTER_BAND, 100, 0, codes},
        {"unknown type passes", 7, 10, 5, codes},
        {"low-pass at 0 keeps the mean", QSD_FILTER_LOW, 0, 0, std::vector<int16_t>(codes.size(), mean)},
        {"high-pass at 100 removes all", QSD_FILTER_HIGH, 100, 100, std::vector<int16_t>(codes.size(), 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunFilter(codes, c.type, c.highFactor, c.lowFactor, 50), c.expected);
    }
}

TEST(FilterTest, ResultsClampToTheInt16Range) {
    // A full-scale square wave rings past its plateaus after a low-pass; the overshoot must clamp, not wrap.
    std::vector<int16_t> codes(8000);
    for (size_t n = 0; n < codes.size(); ++n) {
        codes[n] = (n / 1000) % 2 == 0 ? 32000 : -32000;
    }
    const std::vector<int16_t> out = RunFilter(codes, QSD_FILTER_LOW, 5, 0);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), std::numeric_limits<int16_t>::max());
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), std::numeric_limits<int16_t>::min());
    for (size_t n = 0; n < codes.size(); ++n) {
        if (n % 1000 > 100 && n % 1000 < 900) {
            ASSERT_EQ(out[n] > 0, codes[n] > 0) << "sample " << n;
        }
    }
}

TEST(FilterTest, ShortRecordsAreDcLevels) {
    for (const size_t count : {1u, 2u, 3u, 5u, 16u, 17u}) {
        SCOPED_TRACE(count);
        const std::vector<int16_t> constant(count, -700);
        for (const int32_t type : {QSD_FILTER_LOW, QSD_FILTER_BAND}) {
            // A band-pass of a constant removes it like the high-pass.
            const int16_t expected = type == QSD_FILTER_LOW ? -700 : 20;
            EXPECT_EQ(RunFilter(constant, type, 30, 10, 20), std::vector<int16_t>(count, expected));
        }
        EXPECT_EQ(RunFilter(constant, QSD_FILTER_HIGH, 30, 10, 20), std::vector<int16_t>(count, 20));
        // Any short record gives finite codes within the input's swing.
        std::vector<int16_t> varying(count);
        for (size_t n = 0; n < count; ++n) {
            varying[n] = static_cast<int16_t>(n % 2 == 0 ? 1000 : -1000);
        }
        for (const int16_t code : RunFilter(varying, QSD_FILTER_BAND, 60, 5)) {
            EXPECT_LE(std::abs(code), 2000);
        }
    }
}

TEST(FilterTest, InvalidRecordsLeaveTheResultAlone) {
    std::vector<int16_t> codes(100, 5);
    std::vector<int16_t> out(100, 77);
    DspWaveInfo source = MakeInfo(codes, 0);
    DspWaveInfo result = source;
    result.samples = out.data();
    fnQSD_AdjFilterCoeff(50, 10);
    fnQSD_Filter(nullptr, &result, QSD_FILTER_LOW);
    fnQSD_Filter(&source, nullptr, QSD_FILTER_LOW);
    source.count = 0;
    fnQSD_Filter(&source, &result, QSD_FILTER_LOW);
    source.count = 100;
    source.samples = nullptr;
    fnQSD_Filter(&source, &result, QSD_FILTER_LOW);
    EXPECT_EQ(out, std::vector<int16_t>(100, 77));

    // A result shorter than the source receives only its own count.
    source.samples = codes.data();
    result.count = 40;
    fnQSD_Filter(&source, &result, QSD_FILTER_LOW);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 40), std::vector<int16_t>(40, 5));
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 40, out.end()), std::vector<int16_t>(60, 77));
}

TEST(FilterTest, FilteringInPlaceWorks) {
    std::vector<int16_t> codes = Sine(5000, 0.05, 8000.0);
    const std::vector<int16_t> expected = RunFilter(codes, QSD_FILTER_HIGH, 100, 10);
    DspWaveInfo info = MakeInfo(codes, 0);
    fnQSD_AdjFilterCoeff(100, 10);
    fnQSD_Filter(&info, &info, QSD_FILTER_HIGH);
    EXPECT_EQ(codes, expected);
}

DspWaveInfo SamplingInfo(double usPerSample) {
    DspWaveInfo info{};
    info.usPerSample = usPerSample;
    info.samplesPerPoint = 10;
    return info;
}

double ToHertz(const DspValue& v) {
    return v.value * std::pow(1000.0, v.prefix - QSD_PREFIX_NONE);
}

TEST(FilterFactorTest, FactorHundredIsTheNyquistFrequency) {
    const struct {
        double usPerSample;
        double nyquistHertz;
    } cases[] = {{1.0, 500e3}, {0.001, 500e6}, {0.25, 2e6}, {1000.0, 500.0}, {4e6, 0.125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usPerSample);
        const DspWaveInfo info = SamplingInfo(c.usPerSample);
        EXPECT_FLOAT_EQ(fnQSD_Frq2Factor(&info, static_cast<float>(c.nyquistHertz)), 100.0f);
        EXPECT_FLOAT_EQ(fnQSD_Frq2Factor(&info, static_cast<float>(c.nyquistHertz / 4)), 25.0f);
        const DspValue nyquist = fnQSD_Factor2Frq(&info, 100.0f);
        EXPECT_EQ(nyquist.unitKind, QSD_UNIT_HZ);
        EXPECT_NEAR(ToHertz(nyquist) / c.nyquistHertz, 1.0, 1e-6);
        EXPECT_GE(std::fabs(nyquist.value), 1.0f);
        EXPECT_LT(std::fabs(nyquist.value), 1000.0f);
    }
}

TEST(FilterFactorTest, ConversionsAreInverses) {
    const float factors[] = {0.001f, 0.37f, 1.0f, 12.5f, 37.3f, 50.0f, 99.9f, 100.0f};
    for (const double us : {1.0, 0.001, 0.04, 320.0}) {
        const DspWaveInfo info = SamplingInfo(us);
        for (const float factor : factors) {
            SCOPED_TRACE(::testing::Message() << us << " us, factor " << factor);
            const DspValue v = fnQSD_Factor2Frq(&info, factor);
            EXPECT_EQ(v.unitKind, QSD_UNIT_HZ);
            EXPECT_GE(v.prefix, 0);
            EXPECT_LE(v.prefix, 7);
            const float back = fnQSD_Frq2Factor(&info, static_cast<float>(ToHertz(v)));
            // Both directions are one multiplication by the same constant; only float rounding remains.
            EXPECT_NEAR(back / factor, 1.0f, 3e-7f);
        }
    }
}

TEST(FilterFactorTest, UndefinedSamplingGivesZero) {
    // 1e-45 us per sample has a Nyquist frequency of 5e41 GHz, beyond a float.
    for (const double us : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e-45}) {
        SCOPED_TRACE(us);
        const DspWaveInfo info = SamplingInfo(us);
        EXPECT_EQ(fnQSD_Frq2Factor(&info, 1000.0f), 0.0f);
        const DspValue v = fnQSD_Factor2Frq(&info, 50.0f);
        EXPECT_EQ(v.value, 0.0f);
        EXPECT_EQ(v.unitKind, QSD_UNIT_HZ);
    }
    EXPECT_EQ(fnQSD_Frq2Factor(nullptr, 1000.0f), 0.0f);
    EXPECT_EQ(fnQSD_Factor2Frq(nullptr, 50.0f).value, 0.0f);
}

} // namespace
