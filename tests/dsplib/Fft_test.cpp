#include "dsplib/qsd_dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kCanary = -12345; // below every code the spectrum can write for a zero code of 0 or more

const int32_t kWindows[] = {QSD_WINDOW_HAMMING, QSD_WINDOW_BLACKMAN, QSD_WINDOW_RECTANGLE,
                            QSD_WINDOW_HANNING};

DspWaveInfo MakeInfo(std::vector<int16_t>& codes, double mVPerCode, double usPerSample, int16_t zeroCode) {
    DspWaveInfo info{};
    info.samples = codes.empty() ? nullptr : codes.data();
    info.count = static_cast<int32_t>(codes.size());
    info.mVPerCode = mVPerCode;
    info.usPerSample = usPerSample;
    info.samplesPerPoint = 1;
    info.zeroCode = zeroCode;
    info.constant255 = 255;
    return info;
}

// A sine of `peakVolts` completing `cycles` periods every `period` samples, on top of `offsetVolts`.
std::vector<int16_t> SineCodes(size_t count, double peakVolts, double cycles, double period,
                               double offsetVolts, double mVPerCode, int16_t zeroCode) {
    std::vector<int16_t> codes(count);
    for (size_t n = 0; n < count; ++n) {
        const double volts = offsetVolts + peakVolts * std::sin(2.0 * kPi * cycles * n / period + 0.3);
        codes[n] = static_cast<int16_t>(std::lround(zeroCode + volts * 1000.0 / mVPerCode));
    }
    return codes;
}

// The code the spectrum view shows: the workspace divides the written codes by 10, truncating.
int ShownCode(int16_t written) {
    return written / 10;
}

struct Spectrum {
    DspValue frequency;
    std::vector<int16_t> codes; // n / 2 written codes, then the guard
};

// Runs the spectrum of `codes` into a buffer of n / 2 codes followed by `guard` canaries; the result record
// is a copy of the source record, as the caller builds it (its count is the source's count).
Spectrum RunSpectrum(std::vector<int16_t>& codes, int32_t n, int32_t window, double mVPerCode = 0.5,
                     double usPerSample = 1.0, int16_t zeroCode = 100, size_t guard = 16) {
    Spectrum out;
    out.codes.assign(static_cast<size_t>(n / 2) + guard, kCanary);
    const DspWaveInfo source = MakeInfo(codes, mVPerCode, usPerSample, zeroCode);
    DspWaveInfo result = source;
    result.samples = out.codes.data();
    out.frequency = fnQSD_FFT(&source, &result, n, window, 0);
    return out;
}

TEST(FftTest, SineOnABinReadsItsRmsValueForEveryWindow) {
    // 1 V peak reads 1 / sqrt 2 V; with 0.5 mV per code that is 1414.2 codes above the zero code.
    const double expectedShown = 100 + 1000.0 / std::sqrt(2.0) / 0.5;
    const struct {
        const char* what;
        size_t count;  // samples in the record
        double cycles; // sine periods per `period` samples, on a bin of the 1024-point grid
        double period;
        size_t bin;
    } cases[] = {
        {"full record, bin 64", 1024, 64, 1024, 64},
        {"full record, bin 3", 1024, 3, 1024, 3},
        {"longer record uses the first 1024 samples", 4096, 100, 1024, 100},
        {"half record zero-padded, bin 64", 512, 64, 1024, 64},
    };
    for (const auto& c : cases) {
        for (const int32_t window : kWindows) {
            SCOPED_TRACE(::testing::Message() << c.what << ", window " << window);
            std::vector<int16_t> codes = SineCodes(c.count, 1.0, c.cycles, c.period, 0.0, 0.5, 100);
            const Spectrum s = RunSpectrum(codes, 1024, window);
            ASSERT_GT(s.frequency.value, 0.0f);
            EXPECT_NEAR(ShownCode(s.codes[c.bin]), expectedShown, 1.0);
        }
    }
}

TEST(FftTest, DcLevelReadsOnBinZeroForEveryWindow) {
    for (const int32_t window : kWindows) {
        SCOPED_TRACE(window);
        // 0.3 V is 600 codes of 0.5 mV above the zero code 100.
        std::vector<int16_t> codes(1024, 700);
        const Spectrum s = RunSpectrum(codes, 1024, window);
        EXPECT_EQ(ShownCode(s.codes[0]), 700);
        // A windowed constant is the window's own spectrum: beyond its cosine terms (bins 1 and 2) nothing.
        for (size_t k = 3; k < 512; ++k) {
            ASSERT_NEAR(ShownCode(s.codes[k]), 100, 1) << "bin " << k;
        }
    }
}

TEST(FftTest, RectangleWindowKeepsASineOnItsBin) {
    std::vector<int16_t> codes = SineCodes(1024, 1.0, 64, 1024, 0.0, 0.5, 100);
    const Spectrum s = RunSpectrum(codes, 1024, QSD_WINDOW_RECTANGLE);
    for (size_t k = 0; k < 512; ++k) {
        if (k != 64) {
            ASSERT_NEAR(ShownCode(s.codes[k]), 100, 1) << "bin " << k;
        }
    }
}

TEST(FftTest, ReturnsTheNyquistFrequency) {
    const struct {
        double usPerSample;
        double hertz;
    } cases[] = {
        {1.0, 500e3}, {0.001, 500e6}, {0.0004, 1.25e9}, {1000.0, 500.0}, {1e6, 0.5}, {3.0, 1e6 / 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usPerSample);
        std::vector<int16_t> codes(1024, 100);
        const Spectrum s = RunSpectrum(codes, 1024, QSD_WINDOW_HAMMING, 0.5, c.usPerSample);
        EXPECT_EQ(s.frequency.unitKind, QSD_UNIT_HZ);
        EXPECT_GE(std::fabs(s.frequency.value), 1.0f);
        EXPECT_LT(std::fabs(s.frequency.value), 1000.0f);
        const double hertz = s.frequency.value * std::pow(1000.0, s.frequency.prefix - QSD_PREFIX_NONE);
        EXPECT_NEAR(hertz / c.hertz, 1.0, 1e-6);
    }
}

TEST(FftTest, FailuresReturnZeroAndWriteNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        size_t count;
        double usPerSample;
        double mVPerCode;
        int32_t n;
        int32_t window;
    } cases[] = {
        {"no samples", 0, 1.0, 0.5, 1024, QSD_WINDOW_HAMMING},
        {"zero sample period", 1024, 0.0, 0.5, 1024, QSD_WINDOW_HAMMING},
        {"negative sample period", 1024, -1.0, 0.5, 1024, QSD_WINDOW_HAMMING},
        {"sample period not a number", 1024, nan, 0.5, 1024, QSD_WINDOW_HAMMING},
        {"Nyquist frequency beyond a float of GHz", 1024, 1e-45, 0.5, 1024, QSD_WINDOW_HAMMING},
        {"zero volts per code", 1024, 1.0, 0.0, 1024, QSD_WINDOW_HAMMING},
        {"unknown window", 1024, 1.0, 0.5, 1024, 7},
        {"no transform length", 1024, 1.0, 0.5, 0, QSD_WINDOW_HAMMING},
        {"negative transform length", 1024, 1.0, 0.5, -1024, QSD_WINDOW_HAMMING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> codes(c.count, 300);
        std::vector<int16_t> buffer(16, kCanary);
        const DspWaveInfo source = MakeInfo(codes, c.mVPerCode, c.usPerSample, 100);
        DspWaveInfo result = source;
        result.samples = buffer.data();
        const DspValue r = fnQSD_FFT(&source, &result, c.n, c.window, 0);
        EXPECT_EQ(r.value, 0.0f);
        EXPECT_EQ(buffer, std::vector<int16_t>(16, kCanary));
    }
    // Null records.
    std::vector<int16_t> codes(1024, 300);
    std::vector<int16_t> buffer(512, kCanary);
    const DspWaveInfo source = MakeInfo(codes, 0.5, 1.0, 100);
    DspWaveInfo result = source;
    result.samples = buffer.data();
    EXPECT_EQ(fnQSD_FFT(nullptr, &result, 1024, 0, 0).value, 0.0f);
    EXPECT_EQ(fnQSD_FFT(&source, nullptr, 1024, 0, 0).value, 0.0f);
    result.samples = nullptr;
    EXPECT_EQ(fnQSD_FFT(&source, &result, 1024, 0, 0).value, 0.0f);
}

TEST(FftTest, WritesExactlyHalfTheTransformLength) {
    const struct {
        int32_t n;
        size_t count;
    } cases[] = {{1024, 1024}, {1024, 10}, {1024, 5000}, {16, 100}, {15, 15}, {3, 1}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n " << c.n << ", count " << c.count);
        std::vector<int16_t> codes = SineCodes(c.count, 0.2, 1, 7, 0.1, 0.5, 100);
        const Spectrum s = RunSpectrum(codes, c.n, QSD_WINDOW_HANNING, 0.5, 1.0, 100, 64);
        ASSERT_GT(s.frequency.value, 0.0f);
        const size_t half = static_cast<size_t>(c.n / 2);
        for (size_t k = 0; k < s.codes.size(); ++k) {
            ASSERT_EQ(s.codes[k] == kCanary, k >= half) << "index " << k;
        }
    }
}

TEST(FftTest, ClampsCodesToTheInt16Range) {
    // 0.707 V at 0.01 mV per code is 70711 codes: the shown code stops at the largest whose tenfold fits.
    std::vector<int16_t> codes = SineCodes(1024, 0.1, 64, 1024, 0.0, 0.01, 0);
    std::vector<int16_t> buffer(512, kCanary);
    const DspWaveInfo source = MakeInfo(codes, 0.01, 1.0, 0);
    DspWaveInfo result = source;
    result.samples = buffer.data();
    result.mVPerCode = 0.0001;
    ASSERT_GT(fnQSD_FFT(&source, &result, 1024, QSD_WINDOW_RECTANGLE, 0).value, 0.0f);
    EXPECT_EQ(buffer[64], 32760);
    EXPECT_EQ(ShownCode(buffer[64]), 3276);
}

TEST(FftTest, AnyVoltsPerCodeGivesTheSameShownCodes) {
    // The shown codes are the amplitude in the record's own codes, whatever volts a code stands for: a scale
    // whose volts overflow single precision (a damaged file) must not turn the spectrum into garbage.
    std::vector<int16_t> codes = SineCodes(1024, 1.0, 64, 1024, 0.2, 0.5, 100);
    const Spectrum reference = RunSpectrum(codes, 1024, QSD_WINDOW_HANNING, 0.5);
    for (const double mVPerCode : {1e-30, 3.4e38, 1e300}) {
        SCOPED_TRACE(mVPerCode);
        const Spectrum s = RunSpectrum(codes, 1024, QSD_WINDOW_HANNING, mVPerCode);
        ASSERT_GT(s.frequency.value, 0.0f);
        for (size_t k = 0; k < 512; ++k) {
            ASSERT_NEAR(s.codes[k], reference.codes[k], 10) << "bin " << k; // one shown code
        }
    }
}

// Amplitude in volts RMS by the definition, with a direct DFT in double precision.
std::vector<double> NaiveRmsSpectrum(const std::vector<int16_t>& codes, int n, int32_t window,
                                     double voltsPerCode, int zeroCode) {
    const int present = std::min(static_cast<int>(codes.size()), n);
    std::vector<double> w(static_cast<size_t>(present), 1.0);
    for (int i = 0; i < present && present > 1; ++i) {
        const double p = 2.0 * kPi * i / present;
        switch (window) {
        case QSD_WINDOW_HAMMING:
            w[static_cast<size_t>(i)] = 0.54 - 0.46 * std::cos(p);
            break;
        case QSD_WINDOW_BLACKMAN:
            w[static_cast<size_t>(i)] = 0.42 - 0.5 * std::cos(p) + 0.08 * std::cos(2 * p);
            break;
        case QSD_WINDOW_HANNING:
            w[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(p);
            break;
        default:
            break;
        }
    }
    double sum = 0.0;
    for (double v : w) {
        sum += v;
    }
    std::vector<double> rms(static_cast<size_t>(n / 2));
    for (int k = 0; k < n / 2; ++k) {
        std::complex<double> x = 0.0;
        for (int i = 0; i < present; ++i) {
            const double volts = (codes[static_cast<size_t>(i)] - zeroCode) * voltsPerCode;
            x += volts * w[static_cast<size_t>(i)] * std::polar(1.0, -2.0 * kPi * k * i / n);
        }
        rms[static_cast<size_t>(k)] = (k == 0 ? 1.0 : std::sqrt(2.0)) * std::abs(x) / sum;
    }
    return rms;
}

TEST(FftTest, AgreesWithADirectDftOnSmallSizes) {
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int16_t>(static_cast<int>(seed >> 20) - 2048);
    };
    const struct {
        int32_t n;
        size_t count;
    } cases[] = {{8, 8}, {15, 15}, {16, 16}, {30, 30}, {64, 64}, {64, 40}, {33, 100}};
    for (const auto& c : cases) {
        std::vector<int16_t> codes(c.count);
        for (auto& code : codes) {
            code = next();
        }
        for (const int32_t window : kWindows) {
            SCOPED_TRACE(::testing::Message()
                         << "n " << c.n << ", count " << c.count << ", window " << window);
            const Spectrum s = RunSpectrum(codes, c.n, window, 0.5, 1.0, 100);
            const std::vector<double> rms = NaiveRmsSpectrum(codes, c.n, window, 0.0005, 100);
            for (size_t k = 0; k < rms.size(); ++k) {
                // Float transform against double: equal up to a rounding boundary, so one code at most.
                ASSERT_NEAR(ShownCode(s.codes[k]), 100 + rms[k] / 0.0005, 0.5 + 1e-2) << "bin " << k;
            }
        }
    }
}

} // namespace
