/*
 * Table-driven checks of the DSP value formatting helpers. FormatDspValue steps a value's prefix
 * by factors of 1000 until its magnitude lies between 1 and 1000. DspUnitText joins a prefix index
 * and a unit kind into display text. Two converters turn a library frequency into microhertz or
 * into a value with a unit code. Each case carries a label that SCOPED_TRACE attaches to any
 * failure.
 */
#include "dsp/DspFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Judging by the expected units, prefix index 0 is p and 7 is G, and 4 is no prefix. Rescaling
// stops at either end: 1e-30 V at prefix 4 drops four steps to prefix 0, multiplying by 1e12 to
// give 1e-18. A prefix outside 0..7, such as -1, is left as it is. Percent and degree values keep
// their number and prefix whatever their size.
TEST(DspFormatTest, FormatDspValueRescalesWithinThePrefixTable) {
    const struct {
        const char* what;
        DspValue in;
        float value;
        int16_t prefix;
        const char* unit;
    } cases[] = {
        // 0.0005 V is 500 uV: two steps down (0.5 mV is still below 1).
        {"0.0005 V -> 500 uV", {0.0005f, QSD_UNIT_V, 4}, 500.0f, 2, "\u03bcV"},
        {"0.5 V -> 500 mV", {0.5f, QSD_UNIT_V, 4}, 500.0f, 3, "mV"},
        {"percent is never rescaled", {12.0f, QSD_UNIT_PERCENT, 4}, 12.0f, 4, "%"},
        {"degrees are never rescaled", {5000.0f, QSD_UNIT_DEGREE, 4}, 5000.0f, 4, "\u00b0"},
        {"the prefix cannot pass G", {1500.0f, QSD_UNIT_V, 7}, 1500.0f, 7, "GV"},
        {"2500 MHz -> 2.5 GHz", {2500.0f, QSD_UNIT_HZ, 6}, 2.5f, 7, "GHz"},
        {"500 kHz stays", {500.0f, QSD_UNIT_HZ, 5}, 500.0f, 5, "kHz"},
        {"1500 s -> 1.5 ks", {1500.0f, QSD_UNIT_S, 4}, 1.5f, 5, "ks"},
        {"two steps down", {2.5e-7f, QSD_UNIT_S, 4}, 250.0f, 1, "ns"},
        {"negative values by magnitude", {-0.002f, QSD_UNIT_V, 4}, -2.0f, 3, "mV"},
        {"the prefix cannot pass p", {1e-30f, QSD_UNIT_V, 4}, 1e-18f, 0, "pV"},
        {"zero stays", {0.0f, QSD_UNIT_V, 4}, 0.0f, 4, "V"},
        {"a large value with a negative prefix stays", {1500.0f, QSD_UNIT_V, -1}, 1500.0f, -1, "V"},
        {"a small value at prefix p stays", {0.5f, QSD_UNIT_V, 0}, 0.5f, 0, "pV"},
        {"in range stays", {999.0f, QSD_UNIT_VS, 3}, 999.0f, 3, "mVS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FormattedDspValue f = FormatDspValue(c.in);
        EXPECT_FLOAT_EQ(f.value, c.value);
        EXPECT_EQ(f.prefix, c.prefix);
        EXPECT_EQ(f.unit, c.unit);
    }
    // NaN compares unequal to itself, so it cannot go through EXPECT_FLOAT_EQ. It is checked with
    // isnan, and its prefix must come back unchanged.
    const FormattedDspValue nan = FormatDspValue({NAN, QSD_UNIT_V, 4});
    EXPECT_TRUE(std::isnan(nan.value));
    EXPECT_EQ(nan.prefix, 4);
}

// A prefix index outside 0..7 (8 or -1) yields the bare unit, and unknown kinds 0 and 11 yield an
// empty string. Percent and degree drop the prefix even when it is valid.
TEST(DspFormatTest, DspUnitTextJoinsPrefixAndKind) {
    const struct {
        int16_t prefix;
        uint16_t kind;
        const char* text;
    } cases[] = {
        {0, QSD_UNIT_S, "ps"},
        {1, QSD_UNIT_DB, "nDB"},
        {2, QSD_UNIT_HZ, "\u03bcHz"},
        {3, QSD_UNIT_V, "mV"},
        {4, QSD_UNIT_VV, "VV"},
        {4, QSD_UNIT_V_PER_V, "V/V"},
        {5, QSD_UNIT_VS, "kVS"},
        {6, QSD_UNIT_V_PER_S, "MV/S"},
        {7, QSD_UNIT_HZ, "GHz"},
        {0, QSD_UNIT_DEGREE, "\u00b0"},
        {7, QSD_UNIT_PERCENT, "%"},
        {8, QSD_UNIT_V, "V"},
        {-1, QSD_UNIT_S, "s"},
        {3, 0, ""},
        {3, 11, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DspUnitText(c.prefix, c.kind), c.text) << "prefix " << c.prefix << " kind " << c.kind;
    }
}

// Example: 500 at prefix 5 is 5e5 Hz, which times 1e6 gives 5e11 µHz. Likewise 0.5 at prefix 4 is
// 0.5 Hz, or 5e5 µHz.
TEST(DspFormatTest, LibraryFrequenciesInMicrohertz) {
    const struct {
        const char* what;
        DspValue in;
        double microhertz;
    } cases[] = {
        {"500 kHz", {500.0f, QSD_UNIT_HZ, 5}, 500e9},
        {"2500 MHz, rescaled to 2.5 GHz", {2500.0f, QSD_UNIT_HZ, 6}, 2.5e15},
        {"4 mHz", {4.0f, QSD_UNIT_HZ, 3}, 4000.0},
        {"0.5 Hz -> 500 mHz", {0.5f, QSD_UNIT_HZ, 4}, 5e5},
        {"failure", {0.0f, QSD_UNIT_HZ, 4}, 0.0},
    };
    // The tolerance scales with the expected value, so the zero case must match exactly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The float value carries 24 bits: relative 6e-8.
        EXPECT_NEAR(DspFrequencyToMicrohertz(c.in), c.microhertz, c.microhertz * 1e-7);
    }
}

// Per the case labels, codes 2, 4, 8, 16 and 32 go with µHz, mHz, Hz, kHz and MHz. There is no
// code above MHz, so 2.5 GHz becomes 2500 MHz. Values below a microhertz keep a fraction at code
// 2, and zero falls through to that smallest unit.
TEST(DspFormatTest, LibraryFrequenciesAsFrequencyValues) {
    const struct {
        const char* what;
        DspValue in;
        float value;
        int32_t code;
    } cases[] = {
        {"0.004 Hz -> 4 mHz", {0.004f, QSD_UNIT_HZ, 4}, 4.0f, 4},
        {"4 mHz", {4.0f, QSD_UNIT_HZ, 3}, 4.0f, 4},
        {"0 ends at the smallest unit", {0.0f, QSD_UNIT_HZ, 4}, 0.0f, 2},
        {"0.5 kHz -> 500 Hz", {0.5f, QSD_UNIT_HZ, 5}, 500.0f, 8},
        {"1500 Hz -> 1.5 kHz", {1500.0f, QSD_UNIT_HZ, 4}, 1.5f, 16},
        {"2000 MHz stays in the largest unit", {2000.0f, QSD_UNIT_HZ, 6}, 2000.0f, 32},
        {"2.5 GHz -> 2500 MHz", {2.5f, QSD_UNIT_HZ, 7}, 2500.0f, 32},
        {"3 nHz -> 0.003 uHz", {3.0f, QSD_UNIT_HZ, 1}, 0.003f, 2},
        {"7 pHz -> 7e-6 uHz", {7.0f, QSD_UNIT_HZ, 0}, 7e-6f, 2},
        {"800 nHz -> 0.8 uHz", {800.0f, QSD_UNIT_HZ, 1}, 0.8f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrequencyValue f = DspFrequencyToValue(c.in);
        EXPECT_FLOAT_EQ(f.value, c.value);
        EXPECT_EQ(f.code, c.code);
    }
}

} // namespace
