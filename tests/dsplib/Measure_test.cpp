// The 27 measurements checked against analytic signals. Every signal is sampled into int16 codes of 0.1 mV
// (1 V = 10000 codes), so a voltage carries at most half a code (5e-5 V) of quantisation error; each
// tolerance below says which sampling effect bounds it.

#include "dsplib/qsd_dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kMilliVoltsPerCode = 0.1f;
constexpr double kVoltsPerCode = 1e-4;
constexpr int32_t kInvalid = QSD_INVALID_VALUE;

enum Code {
    VMax = 0,
    VMin,
    VTop,
    VBase,
    VMid,
    PK2PK,
    VAmp,
    Average,
    RMS,
    PeriodMean,
    PeriodRMS,
    Area,
    PeriodArea,
    Freq,
    Period,
    RiseTime,
    FallTime,
    PPulse,
    NPulse,
    BurstPW,
    OverShoot,
    Preshoot,
    FallDelay,
    RiseDelay,
    Phase,
    PDuty,
    NDuty
};

// A sampled signal: codes, zero code and sample period.
struct Record {
    std::vector<int16_t> codes;
    float usPerSample = 1.0f;
    int32_t zeroCode = 0;
};

// Samples `volts(t)` (t in seconds) at `count` instants of `usPerSample` microseconds.
Record Sample(int32_t count, double usPerSample, const std::function<double(double)>& volts) {
    Record r;
    r.usPerSample = static_cast<float>(usPerSample);
    r.codes.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        r.codes[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(volts(i * usPerSample * 1e-6) / kVoltsPerCode));
    }
    return r;
}

struct Inputs {
    MeasureInput input{};
    MeasureScale scale{};
};

Inputs InputsOf(const Record& r) {
    Inputs in;
    in.input = MeasureInput{r.codes.data(), static_cast<int32_t>(r.codes.size()), nullptr, 0};
    in.scale = MeasureScale{r.usPerSample, r.usPerSample, kMilliVoltsPerCode, r.zeroCode, 255};
    return in;
}

void Init(const Record& a) {
    const Inputs in = InputsOf(a);
    fnMeasure_Init(&in.input, &in.scale, nullptr, nullptr);
}

void InitPair(const Record& a, const Record& b) {
    const Inputs ia = InputsOf(a);
    const Inputs ib = InputsOf(b);
    fnMeasure_Init(&ia.input, &ia.scale, &ib.input, &ib.scale);
}

struct Reading {
    bool valid = false;
    double value = 0.0; // in base units: V, s, Hz, V*s, %, degrees
    DspValue raw{};
};

Reading Read(int32_t code) {
    Reading r;
    const int32_t result = GetParaValue(code, &r.raw);
    r.valid = result != kInvalid;
    const bool unscaled = r.raw.unitKind == QSD_UNIT_PERCENT || r.raw.unitKind == QSD_UNIT_DEGREE;
    r.value = unscaled ? r.raw.value : r.raw.value * std::pow(1000.0, r.raw.prefix - QSD_PREFIX_NONE);
    return r;
}

// One expected value: code, value in base units, absolute tolerance and why that tolerance.
struct Expect {
    int32_t code;
    double value;
    double tolerance;
    const char* why;
};

void CheckAll(const std::vector<Expect>& table) {
    for (const Expect& e : table) {
        const Reading r = Read(e.code);
        SCOPED_TRACE(testing::Message() << "code " << e.code << ": " << e.why);
        ASSERT_TRUE(r.valid);
        EXPECT_NEAR(r.value, e.value, e.tolerance);
    }
}

void CheckInvalid(const std::vector<int32_t>& codes) {
    for (int32_t code : codes) {
        EXPECT_FALSE(Read(code).valid) << "code " << code;
    }
}

double Sine1k(double t) {
    return std::sin(2 * kPi * 1000.0 * t);
}

// A quantised voltage: half a code, plus float rounding of the returned value.
constexpr double kVoltTol = 1e-4;

TEST(MeasureTest, SineOfOneKilohertz) {
    // 1 V peak, 1 us per sample, 5 whole periods. Crossing times: half a code over the slope (at the 10/90 %
    // levels 0.6 * 2 pi * 1000 V/s, at 50 % 2 pi * 1000 V/s) is below 0.015 us; linear interpolation adds
    // (dt^2 / 8) * curvature / slope, about 1e-9 s.
    const Record sine = Sample(5000, 1.0, Sine1k);
    Init(sine);
    const double riseTime = 2.0 * std::asin(0.8) / (2 * kPi * 1000.0); // 295.167 us
    CheckAll({
        {VMax, 1.0, kVoltTol, "peak sample lies on the crest"},
        {VMin, -1.0, kVoltTol, "trough sample lies on the trough"},
        {VTop, 1.0, kVoltTol, "a sine has no flat top: Top = Max"},
        {VBase, -1.0, kVoltTol, "Base = Min"},
        {VMid, 0.0, kVoltTol, "middle of Top and Base"},
        {PK2PK, 2.0, 2 * kVoltTol, "two quantised extremes"},
        {VAmp, 2.0, 2 * kVoltTol, "two quantised levels"},
        {Average, 0.0, kVoltTol, "whole periods"},
        {RMS, 1.0 / std::sqrt(2.0), kVoltTol, "0.707107 V over whole periods"},
        {PeriodMean, 0.0, kVoltTol, "one period from a 50 % crossing"},
        {PeriodRMS, 1.0 / std::sqrt(2.0), kVoltTol, "one period from a 50 % crossing"},
        {PeriodArea, 0.0, 1e-9, "one period integrates to 0; 1e-4 V over 1 ms bounds it"},
        {Period, 1e-3, 2e-8, "mid crossings within 0.015 us"},
        {Freq, 1000.0, 0.02, "1 / Period"},
        {RiseTime, riseTime, 5e-8, "10/90 % crossings within 0.015 us each"},
        {FallTime, riseTime, 5e-8, "same as the rise"},
        {PPulse, 500e-6, 2e-8, "half a period"},
        {NPulse, 500e-6, 2e-8, "half a period"},
        {PDuty, 50.0, 0.01, "width over period"},
        {NDuty, 50.0, 0.01, "width over period"},
        {OverShoot, 0.0, 0.01, "Top = Max"},
        {Preshoot, 0.0, 0.01, "Base = Min"},
        // The record starts at 0 V going up, which completes no transition; the first complete one is the
        // fall at 500 us and the last the fall at 4500 us.
        {BurstPW, 4000e-6, 2e-8, "first to last complete 50 % crossing"},
    });
    const Reading rise = Read(RiseTime);
    EXPECT_EQ(rise.raw.unitKind, QSD_UNIT_S);
    EXPECT_EQ(rise.raw.prefix, 2) << "295 us is given in microseconds";
    EXPECT_EQ(Read(VTop).value, Read(VMax).value);
}

TEST(MeasureTest, SquareOfThirtyPercentDuty) {
    // 0/1 V, period 1000 samples of 1 us, high for 300 samples. A jump between two samples crosses every
    // level in that interval, so widths are whole samples and exact; the 10-90 % time of a jump is 0.8
    // sample.
    const Record square = Sample(
        5000, 1.0, [](double t) { return std::fmod(std::round(t * 1e6), 1000.0) < 300.0 ? 1.0 : 0.0; });
    Init(square);
    CheckAll({
        {VMax, 1.0, kVoltTol, "exact code"},
        {VTop, 1.0, kVoltTol, "flat top"},
        {VBase, 0.0, kVoltTol, "flat base"},
        {Average, 0.3, kVoltTol, "1500 of 5000 samples high"},
        {RMS, std::sqrt(0.3), kVoltTol, "0.547723 V"},
        {PPulse, 300e-6, 1e-9, "whole samples"},
        {NPulse, 700e-6, 1e-9, "whole samples"},
        {Period, 1e-3, 1e-9, "whole samples"},
        {Freq, 1000.0, 1e-3, "1 / Period"},
        {PDuty, 30.0, 1e-4, "300 / 1000"},
        {NDuty, 70.0, 1e-4, "700 / 1000"},
        {RiseTime, 0.8e-6, 1e-9, "a jump rises in 0.8 sample"},
        {FallTime, 0.8e-6, 1e-9, "a jump falls in 0.8 sample"},
        {PeriodMean, 0.3, kVoltTol, "a whole period of samples"},
        {PeriodRMS, std::sqrt(0.3), kVoltTol, "a whole period of samples"},
        {PeriodArea, 0.3e-3, 1e-9, "0.3 V over 1 ms"},
        {OverShoot, 0.0, 1e-4, "flat top"},
    });
}

TEST(MeasureTest, TrapezoidRisingInOneHundredAndFallingInFiftyMicroseconds) {
    // Period 1 ms at 1 us per sample: 0 -> 1 V in 100 us, 300 us high, 1 -> 0 V in 50 us, 550 us low. The
    // ramps are straight lines through whole codes, so interpolated crossings are exact up to float rounding.
    const auto trapezoid = [](double t) {
        const double u = std::fmod(std::round(t * 1e6), 1000.0); // microseconds into the period
        if (u < 100.0) {
            return u / 100.0;
        }
        if (u < 400.0) {
            return 1.0;
        }
        if (u < 450.0) {
            return 1.0 - (u - 400.0) / 50.0;
        }
        return 0.0;
    };
    Init(Sample(5000, 1.0, trapezoid));
    CheckAll({
        {VTop, 1.0, kVoltTol, "flat top"},
        {VBase, 0.0, kVoltTol, "flat base"},
        {RiseTime, 80e-6, 1e-9, "10 % at 10 us, 90 % at 90 us"},
        {FallTime, 40e-6, 1e-9, "90 % at 405 us, 10 % at 445 us"},
        {PPulse, 375e-6, 1e-9, "50 us to 425 us"},
        {NPulse, 625e-6, 1e-9, "the rest of the period"},
        {PDuty, 37.5, 1e-4, "375 / 1000"},
        {NDuty, 62.5, 1e-4, "625 / 1000"},
        {Average, 0.375, kVoltTol, "area of one period / period, whole periods"},
        {PeriodMean, 0.375, kVoltTol, "one whole period"},
        {Period, 1e-3, 1e-9, "exact crossings"},
    });
}

TEST(MeasureTest, StepThroughSecondOrderResponseOvershoots) {
    // y(t) = 1 - exp(-zeta wn t) / sqrt(1 - zeta^2) * sin(wd t + acos zeta), zeta = 0.5, fn = 1 kHz, after 1
    // ms at 0 V; 1 us per sample. The peak is sampled within (dt/2)^2 * |y''| / 2 < 1e-6 V, the settled level
    // is exact: the overshoot carries half a code on VMax, i.e. 0.005 %.
    const double zeta = 0.5;
    const double wn = 2 * kPi * 1000.0;
    const double wd = wn * std::sqrt(1 - zeta * zeta);
    const auto step = [&](double t) {
        const double s = t - 1e-3;
        if (s < 0) {
            return 0.0;
        }
        return 1.0 -
               std::exp(-zeta * wn * s) / std::sqrt(1 - zeta * zeta) * std::sin(wd * s + std::acos(zeta));
    };
    Init(Sample(10000, 1.0, step));
    const double overshoot = 100.0 * std::exp(-kPi * zeta / std::sqrt(1 - zeta * zeta)); // 16.3034 %
    CheckAll({
        {VTop, 1.0, kVoltTol, "the settled level, not the peak"},
        {VBase, 0.0, kVoltTol, "the level before the step"},
        {VMax, 1.0 + overshoot / 100.0, kVoltTol, "the sampled peak"},
        {OverShoot, overshoot, 0.01, "half a code on VMax"},
        {Preshoot, 0.0, 0.01, "the response never goes below 0"},
    });
}

TEST(MeasureTest, ADipBeforeEachRiseIsPreshoot) {
    // Preshoot is (Base - Min) / (Top - Base) x 100 %. A 0/1 V square of period 1000 samples, high for 400,
    // that drops to -0.25 V for the 20 samples before each rise and peaks at 1.1 V for the 10 after it: the
    // base and top stay the long flat levels (the modes of the halves), so Preshoot = 0.25 / 1 = 25 % and
    // OverShoot = 0.1 / 1 = 10 %, both on exact codes.
    const auto shape = [](double t) {
        const double u = std::fmod(std::round(t * 1e6), 1000.0);
        if (u < 10.0) {
            return 1.1;
        }
        if (u < 400.0) {
            return 1.0;
        }
        if (u >= 980.0) {
            return -0.25;
        }
        return 0.0;
    };
    Init(Sample(5000, 1.0, shape));
    CheckAll({
        {VTop, 1.0, kVoltTol, "the flat top, not the peak"},
        {VBase, 0.0, kVoltTol, "the flat base, not the dip"},
        {VMin, -0.25, kVoltTol, "the dip"},
        {VMax, 1.1, kVoltTol, "the peak"},
        {Preshoot, 25.0, 0.01, "0.25 V below a 1 V amplitude"},
        {OverShoot, 10.0, 0.01, "0.1 V above a 1 V amplitude"},
    });
}

TEST(MeasureTest, StepWithRingingBeforeItPreshoots) {
    // The response of the overshoot case turned around in time and level: 1 - y(T - t) rings below 0 before
    // it steps to 1 V, its deepest dip the mirror of the peak, so Preshoot is that case's overshoot,
    // 100 exp(-pi zeta / sqrt(1 - zeta^2)) = 16.3034 %, and OverShoot is 0. The record ends 1 ms after the
    // step; half a code on VMin is 0.005 %.
    const double zeta = 0.5;
    const double wn = 2 * kPi * 1000.0;
    const double wd = wn * std::sqrt(1 - zeta * zeta);
    const double end = 9999e-6; // the last sample
    const auto ringing = [&](double t) {
        const double s = (end - t) - 1e-3;
        if (s < 0) {
            return 1.0;
        }
        return std::exp(-zeta * wn * s) / std::sqrt(1 - zeta * zeta) * std::sin(wd * s + std::acos(zeta));
    };
    Init(Sample(10000, 1.0, ringing));
    const double preshoot = 100.0 * std::exp(-kPi * zeta / std::sqrt(1 - zeta * zeta)); // 16.3034 %
    CheckAll({
        {VTop, 1.0, kVoltTol, "the level after the step"},
        {VBase, 0.0, kVoltTol, "the settled level long before it"},
        {VMin, -preshoot / 100.0, kVoltTol, "the sampled dip"},
        {Preshoot, preshoot, 0.01, "half a code on VMin"},
        {OverShoot, 0.0, 0.01, "the record never goes above 1 V"},
    });
}

TEST(MeasureTest, NoisyLevelsAreTheModesNotTheExtremes) {
    // A 0/1 V square with Gaussian noise of 10 codes (1 mV): the extremes lie about 3.5 sigma out, while the
    // state levels are the modes of the two halves, refined to the mean of three bins around each mode. About
    // 400 samples fall in each central bin; the density drops by the Poisson scatter of that count (2 x 20)
    // only 4.5 codes from the centre, so the mode may land that far off: tolerance 1 sigma (10 codes).
    std::mt19937 random(12345);
    std::normal_distribution<double> noise(0.0, 1e-3);
    Init(Sample(20000, 1.0, [&](double t) {
        return (std::fmod(std::round(t * 1e6), 1000.0) < 500.0 ? 1.0 : 0.0) + noise(random);
    }));
    CheckAll({
        {VTop, 1.0, 1e-3, "mode of the upper half"},
        {VBase, 0.0, 1e-3, "mode of the lower half"},
        {Period, 1e-3, 1e-7, "hysteresis ignores the noise"},
        {PDuty, 50.0, 0.01, "hysteresis ignores the noise"},
    });
    EXPECT_GT(Read(VMax).value, Read(VTop).value + 2e-3);
    EXPECT_LT(Read(VMin).value, Read(VBase).value - 2e-3);
}

TEST(MeasureTest, HysteresisIgnoresGlitchesAndRestartsEdges) {
    // A 0/1 V square of period 1000 us whose low phase holds a glitch to 0.6 V: it crosses 50 % but never 90
    // %, so it is no transition. Each rise first climbs to 0.5 V and drops back below 10 % before a straight
    // 100 us ramp: the rise time is that of the ramp (80 us), the abandoned attempt restarts the edge.
    const auto shape = [](double t) {
        const double u = std::fmod(std::round(t * 1e6), 1000.0);
        if (u < 400.0) {
            return 1.0;
        }
        if (u >= 600.0 && u < 610.0) {
            return 0.6; // glitch
        }
        if (u >= 780.0 && u < 790.0) {
            return 0.5; // abandoned rise
        }
        if (u >= 900.0) {
            return (u - 900.0) / 100.0; // ramp up to 1 V at the next period
        }
        return 0.0;
    };
    Init(Sample(5000, 1.0, shape));
    CheckAll({
        {Period, 1e-3, 1e-9, "one cycle per period"},
        {RiseTime, 80e-6, 1e-9, "measured on the ramp only"},
        {PPulse, 449.5e-6, 1e-9, "50 % of the ramp (950 us) to the fall (1399.5 us)"},
    });
}

TEST(MeasureTest, TwoSinesFortyFiveDegreesApart) {
    // B = sin(wt - phi): B lags A by phi. Crossings within 0.015 us (see the sine test) give delays within
    // 0.03 us and phases within 0.011 degree.
    const Record a = Sample(5000, 1.0, Sine1k);
    struct Case {
        const char* what;
        double phaseDeg;
        double usPerSampleB;
        double riseDelay;
        double fallDelay;
        double phase;
    } cases[] = {
        {"B lags 45 degrees", 45.0, 1.0, 125e-6, 125e-6, 45.0},
        {"B leads 45 degrees", -45.0, 1.0, -125e-6, -125e-6, -45.0},
        // A rises at 1000 us and falls at 500 us. B's rising crossings are at 555.6 + k * 1000 us; its
        // falling one at 55.6 us ends no complete transition (the record starts between the levels), so the
        // nearest complete fall is at 1055.6 us.
        {"B lags 200 degrees: nearest rise leads, phase wrapped", 200.0, 1.0, -1000e-6 * 160 / 360,
         1000e-6 * 200 / 360, -160.0},
        {"B sampled at 2 us", 45.0, 2.0, 125e-6, 125e-6, 45.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Record b = Sample(static_cast<int32_t>(5000 / c.usPerSampleB), c.usPerSampleB, [&](double t) {
            return std::sin(2 * kPi * 1000.0 * t - c.phaseDeg * kPi / 180);
        });
        InitPair(a, b);
        CheckAll({
            {RiseDelay, c.riseDelay, 3e-8, "two crossings"},
            {FallDelay, c.fallDelay, 3e-8, "two crossings"},
            {Phase, c.phase, 0.011, "delay over period"},
        });
        // The single-channel values are those of A.
        CheckAll({{Period, 1e-3, 2e-8, "A's period"}});
    }
    const Reading phase = Read(Phase);
    EXPECT_EQ(phase.raw.unitKind, QSD_UNIT_DEGREE);
    EXPECT_EQ(phase.raw.prefix, QSD_PREFIX_NONE);
}

TEST(MeasureTest, BurstOfFiveCyclesOfOneHundredKilohertz) {
    // 0.01 us per sample, 20 us idle at 0 V, 5 cycles of 10 us, 30 us idle. A raised-cosine burst crosses
    // 50 % first at 2.5 us and last at 47.5 us (slope 3.1e5 V/s: half a code is 1.6e-4 ns); a burst of 50 %
    // pulses jumps between samples, so its crossings are half a sample early at both ends and their
    // difference is exact. The burst occupies samples 2000 to 6999.
    const auto sampleOf = [](double t) { return std::lround(t * 1e8); };
    const Record cosine = Sample(10000, 0.01, [&](double t) {
        const long i = sampleOf(t) - 2000;
        return i >= 0 && i < 5000 ? 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / 1000.0) : 0.0;
    });
    const Record pulses = Sample(10000, 0.01, [&](double t) {
        const long i = sampleOf(t) - 2000;
        return i >= 0 && i < 5000 && i % 1000 < 500 ? 1.0 : 0.0;
    });
    for (const Record* r : {&cosine, &pulses}) {
        Init(*r);
        CheckAll({{BurstPW, 45e-6, 1e-11, "first to last 50 % crossing"}});
    }
}

TEST(MeasureTest, AreasAreSignedIntegrals) {
    // Trapezoid rule: exact over whole periods of a sine; over half a period its relative error is
    // (w dt)^2 / 12 = 3.3e-6. Half a code of bias over the record bounds quantisation at 5e-5 V * duration.
    const double w = 2 * kPi * 1000.0;
    struct Case {
        const char* what;
        Record record;
        double area;
        double tolerance;
    } cases[] = {
        {"0.5 V + sine over 2 periods", Sample(2001, 1.0, [](double t) { return 0.5 + Sine1k(t); }),
         0.5 * 2e-3, 1e-7},
        {"positive half wave", Sample(501, 1.0, Sine1k), 2.0 / w, 3e-8},
        {"negative half wave", Sample(501, 1.0, [](double t) { return -Sine1k(t); }), -2.0 / w, 3e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Init(c.record);
        CheckAll({{Area, c.area, c.tolerance, "integral over the record"}});
        EXPECT_EQ(Read(Area).raw.unitKind, QSD_UNIT_VS);
    }
    // 0.5 V + sine: the first cycle starts at the 50 % crossing of 0.5 V.
    Init(cases[0].record);
    CheckAll({
        {PeriodMean, 0.5, kVoltTol, "offset of the sine"},
        {PeriodRMS, std::sqrt(0.25 + 0.5), kVoltTol, "sqrt(offset^2 + 1/2)"},
        {PeriodArea, 0.5e-3, 1e-9, "0.5 V over 1 ms"},
    });
}

TEST(MeasureTest, ZeroCodeAndScaleTurnCodesIntoVolts) {
    // Codes 1000 + 3000 sin: with 0.1 mV per code and zero code 1000 this is a 0.3 V sine around 0 V.
    Record r = Sample(5000, 1.0, [](double t) { return 0.1 + 0.3 * Sine1k(t); });
    r.zeroCode = 1000;
    Init(r);
    CheckAll({
        {VMax, 0.3, kVoltTol, "(4000 - 1000) * 0.1 mV"},
        {VMin, -0.3, kVoltTol, "(-2000 - 1000) * 0.1 mV"},
        {Average, 0.0, kVoltTol, "zero code removed"},
    });
}

TEST(MeasureTest, ValuesTheRecordCannotGiveAreInvalid) {
    const std::vector<int32_t> timeCodes = {PeriodMean, PeriodRMS, PeriodArea, Freq,   Period,
                                            RiseTime,   FallTime,  PPulse,     NPulse, BurstPW,
                                            OverShoot,  Preshoot,  PDuty,      NDuty};
    const std::vector<int32_t> dualCodes = {FallDelay, RiseDelay, Phase};

    // A DC level has values but no amplitude, so no transition and no period.
    const Record dc(Sample(1000, 1.0, [](double) { return 0.5; }));
    Init(dc);
    CheckAll({
        {VMax, 0.5, kVoltTol, "DC"},
        {VMin, 0.5, kVoltTol, "DC"},
        {Average, 0.5, kVoltTol, "DC"},
        {RMS, 0.5, kVoltTol, "DC"},
        {VAmp, 0.0, kVoltTol, "no amplitude"},
        {Area, 0.5 * 999e-6, 1e-9, "0.5 V over 999 us"},
    });
    CheckInvalid(timeCodes);
    CheckInvalid(dualCodes); // no second channel

    // One period of a sine starting at 0 V: only the fall completes (the rise starts mid-way and the last
    // rise ends at 0 V), so the fall time exists but no width, cycle or period does.
    Init(Sample(1000, 1.0, Sine1k));
    EXPECT_TRUE(Read(FallTime).valid);
    CheckInvalid({RiseTime, Period, Freq, PPulse, NPulse, BurstPW, PDuty, NDuty, PeriodMean});

    // A second channel without transitions gives no delay and no phase.
    InitPair(Sample(5000, 1.0, Sine1k), dc);
    CheckInvalid(dualCodes);
    EXPECT_TRUE(Read(Period).valid);

    // Null, empty and malformed input measures nothing and crashes nothing.
    const int16_t codes[] = {1, 2, 3};
    const MeasureScale scale{1.0f, 1.0f, 0.1f, 0, 255};
    const MeasureScale zeroTime{1.0f, 0.0f, 0.1f, 0, 255};
    const MeasureScale badVolts{1.0f, 1.0f, NAN, 0, 255};
    const MeasureInput empty{codes, 0, nullptr, 0};
    const MeasureInput negative{codes, -5, nullptr, 0};
    const MeasureInput nullSamples{nullptr, 3, nullptr, 0};
    const MeasureInput good{codes, 3, nullptr, 0};
    const struct {
        const char* what;
        const MeasureInput* input;
        const MeasureScale* scale;
    } bad[] = {{"all null", nullptr, nullptr},         {"null scale", &good, nullptr},
               {"no samples", &empty, &scale},         {"negative count", &negative, &scale},
               {"null samples", &nullSamples, &scale}, {"volts not a number", &good, &badVolts}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        fnMeasure_Init(b.input, b.scale, b.input, b.scale);
        for (int32_t code = 0; code < 27; ++code) {
            EXPECT_FALSE(Read(code).valid) << "code " << code;
        }
    }
    // Without a sample period the voltages stand, every time-based value is invalid.
    fnMeasure_Init(&good, &zeroTime, nullptr, nullptr);
    EXPECT_TRUE(Read(VMax).valid);
    CheckInvalid({Area, RiseTime, Period});

    // An absurd scale: volts fit a float at the largest prefix (G), the area in volt-seconds does not and has
    // no value instead of an infinite one.
    const int16_t level[] = {10000, 10000, 10000, 10000};
    const MeasureInput levelInput{level, 4, nullptr, 0};
    const MeasureScale huge{1.0f, 3e38f, 3e38f, 0, 255};
    fnMeasure_Init(&levelInput, &huge, nullptr, nullptr);
    CheckAll({{VMax, 3e39, 3e33, "10000 codes of 3e35 V"}}); // 3e39 V over 9e32 s: an area of 2.7e72 V s
    CheckInvalid({Area});
    DspValue area{1.0f, 0, 0};
    GetParaValue(Area, &area);
    EXPECT_EQ(area.value, 0.0f);
    EXPECT_EQ(area.unitKind, QSD_UNIT_VS);

    // Codes outside 0..26 and a null output are answered without a write.
    Init(dc);
    DspValue out{};
    EXPECT_EQ(GetParaValue(27, &out), kInvalid);
    EXPECT_EQ(GetParaValue(-1, &out), kInvalid);
    EXPECT_NE(GetParaValue(VMax, nullptr), kInvalid);
}

// A plain reference of the state levels and the transition walk: every step examined in double, the
// histogram in a std::map. The library skips blocks of steps that cross no level; both must agree.
struct Reference {
    double top = 0.0;
    double base = 0.0;
    std::vector<std::pair<double, bool>> edges; // 50 % instant (samples), rising
    double riseSum = 0.0, fallSum = 0.0;
    int riseCount = 0, fallCount = 0;
};

Reference ReferenceWalk(const std::vector<int16_t>& codes) {
    Reference r;
    std::map<int, int> counts;
    for (int16_t c : codes) {
        ++counts[c];
    }
    const int lo = counts.begin()->first;
    const int hi = counts.rbegin()->first;
    const int lowerEnd = static_cast<int>(std::floor((lo + hi) / 2.0));
    const auto count = [&](int c) { return counts.count(c) != 0 ? counts.at(c) : 0; };
    const auto level = [&](int from, int to, int extreme) {
        int mode = extreme;
        const int step = extreme == to ? -1 : 1;
        for (int c = extreme; c >= from && c <= to; c += step) {
            if (count(c) > count(mode)) {
                mode = c;
            }
        }
        if (count(mode) < 5.0 * count(extreme)) {
            return static_cast<double>(extreme);
        }
        double sum = 0.0, n = 0.0;
        for (int c = std::max(from, mode - 1); c <= std::min(to, mode + 1); ++c) {
            sum += static_cast<double>(count(c)) * c;
            n += count(c);
        }
        return sum / n;
    };
    r.top = hi == lo ? hi : level(lowerEnd + 1, hi, hi);
    r.base = level(lo, lowerEnd, lo);
    const double amp = r.top - r.base;
    if (amp <= 0) {
        return r;
    }
    const double low = r.base + 0.1 * amp, mid = r.base + 0.5 * amp, high = r.base + 0.9 * amp;
    int state = codes[0] < low ? -1 : (codes[0] >= high ? 1 : 0);
    double start = 0.0, middle = 0.0;
    const auto cross = [](size_t i, double a, double b, double l) { return (i - 1) + (l - a) / (b - a); };
    for (size_t i = 1; i < codes.size(); ++i) {
        const double a = codes[i - 1], b = codes[i];
        if (b > a && state == -1) {
            if (a < low && b >= low)
                start = cross(i, a, b, low);
            if (a < mid && b >= mid)
                middle = cross(i, a, b, mid);
            if (b >= high) {
                r.riseSum += cross(i, a, b, high) - start;
                ++r.riseCount;
                r.edges.push_back({middle, true});
                state = 1;
            }
        } else if (b < a && state == 1) {
            if (a >= high && b < high)
                start = cross(i, a, b, high);
            if (a >= mid && b < mid)
                middle = cross(i, a, b, mid);
            if (b < low) {
                r.fallSum += cross(i, a, b, low) - start;
                ++r.fallCount;
                r.edges.push_back({middle, false});
                state = -1;
            }
        } else if (state == 0 && (b >= high || b < low)) {
            state = b >= high ? 1 : -1;
        }
    }
    return r;
}

TEST(MeasureTest, AgreesWithAPlainReferenceOnIrregularSignals) {
    // Noisy pulses with random widths and levels near the reference levels, of lengths that are no multiple
    // of the walk's block. Values come back as floats: relative 1e-6.
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> width(1, 300);
        std::normal_distribution<double> noise(0.0, seed % 4 == 0 ? 0.0 : 30.0 * (seed % 4));
        Record r;
        r.codes.resize(20000 + seed * 37);
        int remaining = width(random);
        double level = 1000.0;
        for (size_t i = 0; i < r.codes.size(); ++i) {
            if (--remaining <= 0) {
                level = level > 0 ? -1000.0 + 200.0 * (seed % 3) : 1000.0;
                remaining = width(random);
            }
            r.codes[i] = static_cast<int16_t>(std::lround(level + noise(random)));
        }
        Init(r);
        const Reference ref = ReferenceWalk(r.codes);
        EXPECT_NEAR(Read(VTop).value, ref.top * kVoltsPerCode, 1e-6);
        EXPECT_NEAR(Read(VBase).value, ref.base * kVoltsPerCode, 1e-6);
        const auto expectNear = [](int32_t code, bool valid, double value) {
            const Reading got = Read(code);
            ASSERT_EQ(got.valid, valid) << "code " << code;
            if (valid) {
                EXPECT_NEAR(got.value, value, std::fabs(value) * 1e-6) << "code " << code;
            }
        };
        const double us = 1e-6;
        expectNear(RiseTime, ref.riseCount > 0, ref.riseSum / std::max(1, ref.riseCount) * us);
        expectNear(FallTime, ref.fallCount > 0, ref.fallSum / std::max(1, ref.fallCount) * us);
        const auto& e = ref.edges;
        const size_t m = e.size();
        expectNear(BurstPW, m >= 2, m >= 2 ? (e[m - 1].first - e[0].first) * us : 0.0);
        const double period =
            m >= 3 ? (e[m - 1].first + e[m - 2].first - e[1].first - e[0].first) / (m - 2) : 0.0;
        expectNear(Period, m >= 3, period * us);
        double positive = 0.0;
        int positives = 0;
        for (size_t j = 0; j + 1 < m; ++j) {
            if (e[j].second) {
                positive += e[j + 1].first - e[j].first;
                ++positives;
            }
        }
        expectNear(PPulse, positives > 0, positive / std::max(1, positives) * us);
        ASSERT_GT(m, 20u) << "the signal must have many transitions";
    }
}

TEST(MeasureTest, NothingIsValidBeforeTheFirstInit) {
    // The "threadsafe" death-test style runs the statement in a fresh run of this program that executes only
    // this test, so no fnMeasure_Init has happened there yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool anyValid = false;
            for (int32_t code = 0; code < 27; ++code) {
                DspValue v{};
                anyValid = anyValid || GetParaValue(code, &v) != kInvalid;
            }
            std::exit(anyValid ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MeasureTest, UnitKindsFollowTheParameter) {
    Init(Sample(5000, 1.0, Sine1k));
    const struct {
        int32_t code;
        uint16_t kind;
    } kinds[] = {{VMax, QSD_UNIT_V},        {PeriodRMS, QSD_UNIT_V},       {Area, QSD_UNIT_VS},
                 {PeriodArea, QSD_UNIT_VS}, {Freq, QSD_UNIT_HZ},           {Period, QSD_UNIT_S},
                 {BurstPW, QSD_UNIT_S},     {OverShoot, QSD_UNIT_PERCENT}, {PDuty, QSD_UNIT_PERCENT},
                 {Phase, QSD_UNIT_DEGREE},  {RiseDelay, QSD_UNIT_S}};
    for (const auto& k : kinds) {
        DspValue v{};
        GetParaValue(k.code, &v);
        EXPECT_EQ(v.unitKind, k.kind) << "code " << k.code;
    }
}

} // namespace
