#include "workspace/TrendAxes.h"

#include "dsp/DspFormat.h"
#include "platform/StringPrintf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// The unit kinds of the measurement library that have a text (1 "s" .. 10 "%").
constexpr uint16_t kFirstUnitKind = 1;
constexpr uint16_t kLastUnitKind = 10;
// Prefix indices as the measurement library counts them: 0 "p" .. 4 none .. 7 "G".
constexpr int32_t kLowestPrefix = 0;
constexpr int32_t kHighestPrefix = kDspPrefixGiga;
constexpr int32_t kNoPrefix = kDspPrefixNone;

// A label may stand this far (as a fraction of one division) from the value of its line: closer than any
// pixel shows, so a shorter text is never a wrong one.
constexpr double kLabelTolerance = 1e-3;
// A constant series' labels get at most this many decimals beyond what the step needs.
constexpr int32_t kMaxExtraDecimals = 6;

// The smallest of 1, 2 or 5 times a power of ten that is at least `x` (> 0).
double NiceStepAtLeast(double x) {
    const double base = std::pow(10.0, std::floor(std::log10(x)));
    for (const double mantissa : {1.0, 2.0, 5.0}) {
        const double step = mantissa * base;
        if (step >= x * (1.0 - 1e-12)) {
            return step;
        }
    }
    return 10.0 * base;
}

// The nice step after `step`: 1 -> 2 -> 5 -> 10.
double NextNiceStep(double step) {
    const double base = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = std::round(step / base);
    return mantissa < 1.5 ? 2.0 * base : mantissa < 3.5 ? 5.0 * base : 10.0 * base;
}

// The nice step before `step`: 10 -> 5 -> 2 -> 1.
double PreviousNiceStep(double step) {
    const double base = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = std::round(step / base);
    return mantissa > 3.5 ? 2.0 * base : mantissa > 1.5 ? base : 0.5 * base;
}

int32_t ClampDivisions(int32_t divisions) {
    return std::clamp(divisions, kTrendMinDivisions, kTrendMaxDivisions);
}

// The prefix index that brings a magnitude into 1 .. 1000 (as far as the prefixes reach); none for 0.
int32_t EngineeringPrefix(double magnitude) {
    if (!(magnitude > 0.0) || !std::isfinite(magnitude)) {
        return kNoPrefix;
    }
    const int32_t thousands = int32_t(std::floor(std::log10(magnitude) / 3.0 + 1e-12));
    return std::clamp(kNoPrefix + thousands, kLowestPrefix, kHighestPrefix);
}

double PrefixFactor(int32_t prefix) {
    return std::pow(1000.0, double(prefix - kNoPrefix));
}

bool TakesPrefix(const std::string& unit) {
    return TrendPrefixedUnit(kDspPrefixMicro, unit) != unit;
}

size_t CharacterCount(const std::string& text) {
    return size_t(std::count_if(text.begin(), text.end(),
                                [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

double RoundTo(double value, int32_t decimals) {
    const double scale = std::pow(10.0, double(decimals));
    return std::round(value * scale) / scale;
}

// The division lines' values; a line within a billionth of a step of zero is zero (no "-0.00").
std::vector<double> LineValues(const AxisSpan& span) {
    std::vector<double> values(span.lines);
    for (size_t k = 0; k < span.lines; ++k) {
        const double value = span.first + double(k) * span.step;
        values[k] = std::fabs(value) < std::fabs(span.step) * 1e-9 ? 0.0 : value;
    }
    return values;
}

// The lines' texts at one prefix: the decimals of the step, and more while some line's value would be
// rounded by more than the tolerance (only a constant series' lines are not multiples of the step).
std::vector<std::string> TextsAtPrefix(const std::vector<double>& values, double step, int32_t prefix) {
    const double factor = PrefixFactor(prefix);
    const double scaledStep = std::fabs(step) / factor;
    const int32_t stepDecimals = std::max(0, int32_t(std::ceil(-std::log10(scaledStep) - 1e-9)));
    int32_t decimals = stepDecimals;
    for (; decimals < stepDecimals + kMaxExtraDecimals; ++decimals) {
        const bool exact = std::all_of(values.begin(), values.end(), [&](double value) {
            const double scaled = value / factor;
            return std::fabs(RoundTo(scaled, decimals) - scaled) <= kLabelTolerance * scaledStep;
        });
        if (exact) {
            break;
        }
    }
    const std::string prefixText = DspPrefixText(int16_t(prefix));
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const double value : values) {
        double scaled = RoundTo(value / factor, decimals);
        if (scaled == 0.0) {
            scaled = 0.0; // a negative value rounded to zero prints without its sign
        }
        texts.push_back(StringPrintf("%.*f%s", decimals, scaled, prefixText.c_str()));
    }
    return texts;
}

size_t LongestText(const std::vector<std::string>& texts) {
    size_t longest = 0;
    for (const std::string& text : texts) {
        longest = std::max(longest, CharacterCount(text));
    }
    return longest;
}

} // namespace

AxisSpan TrendValueAxis(double min, double max, int32_t maxDivisions) {
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(max - min)) {
        return TrendValueAxis(0.0, 1.0, maxDivisions);
    }
    if (min > max) {
        std::swap(min, max);
    }
    const int32_t divisions = ClampDivisions(maxDivisions);
    const double spread = max - min;
    const double middle = min / 2.0 + max / 2.0;
    // Below the smallest normal double, steps underflow to 0 (subnormal values): such a series is flat.
    constexpr double kTiny = std::numeric_limits<double>::min();
    if (spread < kTiny || spread <= kTrendFlatSpread * std::fabs(middle)) {
        int32_t rows = std::min(kTrendConstantDivisions, divisions);
        rows = std::max(2, rows - rows % 2);
        const int32_t halfRows = rows / 2; // rows is even
        const double around = std::fabs(middle) * kTrendConstantSpread;
        const double half = around >= kTiny * 1e3 ? around : 1.0;
        double step = NiceStepAtLeast(half / double(halfRows));
        // Round lines where the value allows: a step down to a tenth as large of which the value is a
        // multiple (12.5 % in steps of 0.1, not 12.5 +- 0.2 at 11.7, 11.9, ...). The nice steps go 1, 2, 5,
        // so a tenth is at most three steps down.
        const double smallest = step / 10.0 * (1.0 - 1e-9);
        double smaller = step;
        for (int32_t tries = 0; tries < 4 && smaller >= smallest;
             ++tries, smaller = PreviousNiceStep(smaller)) {
            const double multiple = middle / smaller;
            if (std::fabs(multiple - std::round(multiple)) <= kLabelTolerance) {
                step = smaller;
                break;
            }
        }
        return {middle - double(halfRows) * step, step, size_t(rows) + 1};
    }
    const double margin = spread * kTrendValueMargin;
    const double low = min - margin;
    const double high = max + margin;
    double step = NiceStepAtLeast((high - low) / double(divisions));
    for (;;) {
        const double first = std::floor(low / step) * step;
        const double last = std::ceil(high / step) * step;
        const auto count = int64_t(std::llround((last - first) / step));
        if (count <= divisions) {
            return {first, step, size_t(std::max<int64_t>(count, kTrendMinDivisions)) + 1};
        }
        step = NextNiceStep(step);
    }
}

AxisSpan TrendFrameAxis(uint32_t first, uint32_t last, double pad, int32_t maxDivisions) {
    if (first > last) {
        std::swap(first, last);
    }
    const int32_t divisions = ClampDivisions(maxDivisions);
    pad = std::clamp(std::isfinite(pad) ? pad : 0.0, 0.0, 1.0);
    const double low = double(first) - pad;
    const double high = double(last) + pad;
    // Steps of whole frames: integers, exact in double arithmetic for every 32-bit frame number.
    double step = NiceStepAtLeast(std::max(1.0, (high - low) / double(divisions)));
    for (;;) {
        const double begin = std::floor(low / step) * step;
        double end = std::ceil(high / step) * step;
        while (end - begin < double(kTrendMinDivisions) * step) {
            end += step;
        }
        const auto count = int64_t(std::llround((end - begin) / step));
        if (count <= divisions) {
            return {begin, step, size_t(count) + 1};
        }
        step = NextNiceStep(step);
    }
}

std::vector<std::string> TrendFrameLabelTexts(const AxisSpan& span) {
    std::vector<std::string> texts;
    texts.reserve(span.lines);
    for (size_t k = 0; k < span.lines; ++k) {
        texts.push_back(
            StringPrintf("%lld", static_cast<long long>(std::llround(span.first + double(k) * span.step))));
    }
    return texts;
}

std::vector<std::string> TrendValueLabelTexts(const AxisSpan& span, const std::string& unit) {
    if (span.lines == 0 || !(std::fabs(span.step) > 0.0) || !std::isfinite(span.step)) {
        return {};
    }
    const std::vector<double> values = LineValues(span);
    if (!TakesPrefix(unit)) {
        return TextsAtPrefix(values, span.step, kNoPrefix);
    }
    double largest = 0.0;
    for (const double value : values) {
        largest = std::max(largest, std::fabs(value));
    }
    // The engineering prefix of the largest line, or the next smaller one when its numbers stay below 10000
    // and read no longer that way ("990" .. "1010" rather than "0.990k" .. "1.010k"; "1000.010μ" with three
    // decimals rather than "1.000010m" with six).
    const int32_t prefix = EngineeringPrefix(largest);
    std::vector<std::string> texts = TextsAtPrefix(values, span.step, prefix);
    if (prefix > kLowestPrefix && largest / PrefixFactor(prefix - 1) < 10000.0) {
        std::vector<std::string> smaller = TextsAtPrefix(values, span.step, prefix - 1);
        if (LongestText(smaller) <= LongestText(texts)) {
            texts = std::move(smaller);
        }
    }
    return texts;
}

std::string TrendValueText(double value, const std::string& unit) {
    if (!std::isfinite(value)) {
        return "--";
    }
    const int32_t prefix = TakesPrefix(unit) ? EngineeringPrefix(std::fabs(value)) : kNoPrefix;
    return StringPrintf("%g", value / PrefixFactor(prefix)) + TrendPrefixedUnit(prefix, unit);
}

std::string TrendPrefixedUnit(int32_t prefixIndex, const std::string& unit) {
    for (uint16_t kind = kFirstUnitKind; kind <= kLastUnitKind; ++kind) {
        if (DspUnitKindText(kind) == unit) {
            return DspUnitText(int16_t(prefixIndex), kind);
        }
    }
    return DspPrefixText(int16_t(prefixIndex)) + unit;
}
