// The whole-record spectrum against a direct DFT in double precision on small lengths of every kind, and
// against the view's 1024-point spectrum kernel on a record of its length: the same windows and the same
// amplitude scale.

#include "dsplib/math/AmplitudeFft.h"
#include "dsplib/math/FftPlanCache.h"
#include "dsplib/qsd_dsp.h"
#include "dsplib/wholerecord/WholeRecordFft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kWindows[] = {QSD_WINDOW_HAMMING, QSD_WINDOW_BLACKMAN, QSD_WINDOW_RECTANGLE,
                                QSD_WINDOW_HANNING};

// The textbook periodic windows over n samples, w(i) with p = 2 pi i / n: Hamming 0.54 - 0.46 cos p,
// Blackman 0.42 - 0.5 cos p + 0.08 cos 2p, Hanning 0.5 - 0.5 cos p, Rectangle 1. A single sample weighs 1.
std::vector<double> TextbookWindow(int32_t window, size_t n) {
    std::vector<double> w(n, 1.0);
    for (size_t i = 0; i < n && n > 1; ++i) {
        const double p = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
        switch (window) {
        case QSD_WINDOW_HAMMING:
            w[i] = 0.54 - 0.46 * std::cos(p);
            break;
        case QSD_WINDOW_BLACKMAN:
            w[i] = 0.42 - 0.5 * std::cos(p) + 0.08 * std::cos(2 * p);
            break;
        case QSD_WINDOW_HANNING:
            w[i] = 0.5 - 0.5 * std::cos(p);
            break;
        default:
            break;
        }
    }
    return w;
}

// The amplitudes by the definition: the periodic window over the N samples, the DFT summed term by term,
// bin 0 and bin N / 2 as |X| / sum(w), the others sqrt 2 |X| / sum(w).
std::vector<double> DirectSpectrum(const std::vector<int16_t>& codes, double zero, double voltsPerCode,
                                   int32_t window) {
    const size_t n = codes.size();
    const std::vector<double> w = TextbookWindow(window, n);
    double sum = 0.0;
    for (double x : w) {
        sum += x;
    }
    std::vector<double> out(n / 2 + 1);
    for (size_t k = 0; k < out.size(); ++k) {
        std::complex<double> x = 0.0;
        for (size_t m = 0; m < n; ++m) {
            const double angle = -2.0 * kPi * static_cast<double>((k * m) % n) / static_cast<double>(n);
            x += (codes[m] - zero) * w[m] * std::polar(1.0, angle);
        }
        const bool edge = k == 0 || 2 * k == n;
        out[k] = std::abs(x) * voltsPerCode / sum * (edge ? 1.0 : std::sqrt(2.0));
    }
    return out;
}

std::vector<int16_t> RandomCodes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> code(-30000, 30000);
    std::vector<int16_t> codes(n);
    for (int16_t& c : codes) {
        c = static_cast<int16_t>(code(random));
    }
    return codes;
}

TEST(WholeSpectrumTest, AgreesWithADirectDftOnEveryKindOfLength) {
    // Single precision: each bin within 1e-5 of the largest (the float transform's rounding grows with
    // log N and stays near 1e-6).
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 40; ++n) {
        lengths.push_back(n);
    }
    for (const size_t n : {64u, 97u, 243u, 1000u, 1021u, 1024u, 1030u}) {
        lengths.push_back(n);
    }
    qsd::WholeSpectrumTransform transform;
    for (const size_t n : lengths) {
        const std::vector<int16_t> codes = RandomCodes(n, static_cast<uint32_t>(n));
        for (const int32_t window : kWindows) {
            SCOPED_TRACE(testing::Message() << n << " samples, window " << window);
            qsd::WholeSpectrum spectrum;
            ASSERT_TRUE(transform.Compute(codes.data(), n, 77.0, 2e-3, window, spectrum));
            const std::vector<double> expected = DirectSpectrum(codes, 77.0, 2e-3, window);
            ASSERT_EQ(spectrum.BinCount(), expected.size());
            const double largest = *std::max_element(expected.begin(), expected.end());
            for (size_t k = 0; k < expected.size(); ++k) {
                ASSERT_NEAR(spectrum.RmsVolts()[k], expected[k], 1e-5 * largest) << "bin " << k;
            }
        }
    }
}

TEST(WholeSpectrumTest, ASineOnABinReadsItsRmsAmplitude) {
    // A sine of A volts that completes k periods in the record puts A / sqrt 2 into bin k whatever the
    // window (the amplitude scale divides by the window's sum, its coherent gain), and nothing into the
    // bins the window's main lobe does not reach. Codes carry half a code of rounding: 1e-4 of A.
    constexpr double kVoltsPerCode = 1e-3;
    constexpr double kAmplitude = 8.0; // 8000 codes
    const struct {
        size_t n;
        size_t k;
    } records[] = {{1000, 37}, {1024, 100}, {999, 5}, {4096, 1500}};
    qsd::WholeSpectrumTransform transform;
    for (const auto& r : records) {
        std::vector<int16_t> codes(r.n);
        for (size_t i = 0; i < r.n; ++i) {
            const double phase = 2.0 * kPi * static_cast<double>(r.k * i % r.n) / static_cast<double>(r.n);
            codes[i] = static_cast<int16_t>(std::lround(kAmplitude / kVoltsPerCode * std::sin(phase + 0.4)));
        }
        for (const int32_t window : kWindows) {
            SCOPED_TRACE(testing::Message() << r.n << " samples, bin " << r.k << ", window " << window);
            qsd::WholeSpectrum spectrum;
            ASSERT_TRUE(transform.Compute(codes.data(), r.n, 0.0, kVoltsPerCode, window, spectrum));
            ASSERT_EQ(spectrum.BinCount(), r.n / 2 + 1);
            EXPECT_NEAR(spectrum.RmsVolts()[r.k], kAmplitude / std::sqrt(2.0), 1e-4 * kAmplitude);
            // Blackman's main lobe is three bins wide on each side, the others' two at most.
            for (size_t b = 0; b < spectrum.BinCount(); ++b) {
                if (b + 3 < r.k || b > r.k + 3) {
                    ASSERT_LT(spectrum.RmsVolts()[b], 1e-3 * kAmplitude) << "bin " << b;
                }
            }
        }
    }
}

TEST(WholeSpectrumTest, ARecordOfTheViewsLengthGivesTheViewsSpectrum) {
    // The view's kernel works in the same single precision on the same weighted codes: the 512 points agree
    // to float rounding.
    const std::vector<int16_t> codes = RandomCodes(1024, 9);
    qsd::FftPlanCache plans;
    qsd::WholeSpectrumTransform transform;
    for (const int32_t window : kWindows) {
        SCOPED_TRACE(window);
        std::vector<double> view;
        ASSERT_TRUE(qsd::RmsSpectrum(codes.data(), 1024, -12, 0.04, TextbookWindow(window, 1024),
                                     *plans.Get(1024), view));
        qsd::WholeSpectrum whole;
        ASSERT_TRUE(transform.Compute(codes.data(), codes.size(), -12.0, 0.04, window, whole));
        ASSERT_EQ(whole.BinCount(), 513u);
        const double largest = *std::max_element(view.begin(), view.end());
        for (size_t k = 0; k < view.size(); ++k) {
            ASSERT_NEAR(whole.RmsVolts()[k], view[k], 1e-6 * largest) << "point " << k;
        }
    }
}

TEST(WholeSpectrumTest, PlansAndBuffersAreReusedOnlyForTheirLength) {
    // One transform and one result through lengths that come and go: each spectrum is the one a fresh
    // transform gives.
    qsd::WholeSpectrumTransform transform;
    qsd::WholeSpectrum reused;
    for (const size_t n : {1000u, 1000u, 999u, 4096u, 1000u, 1u, 2u, 1000u}) {
        SCOPED_TRACE(n);
        const std::vector<int16_t> codes = RandomCodes(n, static_cast<uint32_t>(n + 5));
        ASSERT_TRUE(transform.Compute(codes.data(), n, 0.0, 1e-3, QSD_WINDOW_HANNING, reused));
        qsd::WholeSpectrumTransform freshTransform;
        qsd::WholeSpectrum fresh;
        ASSERT_TRUE(freshTransform.Compute(codes.data(), n, 0.0, 1e-3, QSD_WINDOW_HANNING, fresh));
        ASSERT_EQ(reused.BinCount(), fresh.BinCount());
        for (size_t k = 0; k < fresh.BinCount(); ++k) {
            ASSERT_EQ(reused.RmsVolts()[k], fresh.RmsVolts()[k]) << "bin " << k;
        }
    }
}

TEST(WholeSpectrumTest, UnusableRecordsGiveNoBins) {
    const std::vector<int16_t> codes = RandomCodes(100, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        const int16_t* codes;
        size_t count;
        double zero;
        double voltsPerCode;
        int32_t window;
    } cases[] = {
        {"no samples", codes.data(), 0, 0.0, 1e-3, QSD_WINDOW_HANNING},
        {"null samples", nullptr, 100, 0.0, 1e-3, QSD_WINDOW_HANNING},
        {"longer than FFTW takes", codes.data(), qsd::WholeSpectrumTransform::kMaxLength + 1, 0.0, 1e-3,
         QSD_WINDOW_HANNING},
        {"zero volts per code", codes.data(), 100, 0.0, 0.0, QSD_WINDOW_HANNING},
        {"negative volts per code", codes.data(), 100, 0.0, -1e-3, QSD_WINDOW_HANNING},
        {"volts per code not a number", codes.data(), 100, 0.0, nan, QSD_WINDOW_HANNING},
        {"zero code not a number", codes.data(), 100, nan, 1e-3, QSD_WINDOW_HANNING},
        {"unknown window", codes.data(), 100, 0.0, 1e-3, 4},
    };
    qsd::WholeSpectrumTransform transform;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qsd::WholeSpectrum spectrum;
        // A result that held bins before holds none after a failure.
        ASSERT_TRUE(transform.Compute(codes.data(), codes.size(), 0.0, 1e-3, QSD_WINDOW_RECTANGLE, spectrum));
        EXPECT_FALSE(transform.Compute(c.codes, c.count, c.zero, c.voltsPerCode, c.window, spectrum));
        EXPECT_EQ(spectrum.BinCount(), 0u);
    }
}

} // namespace
