/*
 * Reads the option values of the command-line tool: small helpers split a text into fields, read a
 * whole integer within bounds, and read a decimal number followed by an SI prefix and an optional
 * unit. Each public parser builds on these, checks the value it reads, and writes its output only
 * when every check passes. On the first failure it returns false and leaves a message in `error`
 * that quotes the text. Two of the parsers read a frequency, ParseFrequency and ParseFilter, and
 * two read times, ParseSeconds and ParseTimeGate. In each pair the second one calls the first once
 * for each field.
 */
#include "ArgumentParsing.h"

#include "PathText.h"

#include "dsp/ALG.h"
#include "platform/StringPrintf.h"
#include "units/UnitRegistry.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>
#include <vector>

namespace {

// Unit codes of the frequency family.
constexpr int32_t kMicrohertz = 2;
// Each code is twice the one below it, one step of 1000 apart (2, 4, 8, 16, 32), and
// ParseFrequency's shift depends on that.
constexpr int32_t kMillihertz = 4;
constexpr int32_t kHertz = 8;
constexpr int32_t kKilohertz = 16;
constexpr int32_t kMegahertz = 32;

// The largest pixel coordinate a mouse message carries (a signed 16-bit half of lParam).
constexpr int32_t kMaxPixel = std::numeric_limits<int16_t>::max();

// What the user typed, quoted for a message (escaped by the tool's one rule for printed texts).
std::string Quoted(const std::string& text) {
    return QuotedText(text);
}

// Always gives at least one part: "" gives {""}, "a::b" gives {"a", "", "b"}, and a trailing
// separator adds a trailing empty part. So callers can take front() without a check, and they
// reject empty fields by counting parts or by parsing them.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// The whole text as an integer in [minimum, maximum].
bool ParseInteger(const std::string& text, int32_t minimum, int32_t maximum, int32_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    int32_t parsed = 0;
    // from_chars accepts no leading '+' or whitespace. A number too large for int32_t reports
    // result_out_of_range rather than wrapping.
    const auto [end, status] = std::from_chars(first, last, parsed);
    // end != last rejects a partial read such as "12ab". On any failure `value` keeps what it
    // held.
    if (status != std::errc() || end != last || text.empty() || parsed < minimum || parsed > maximum) {
        return false;
    }
    value = parsed;
    return true;
}

// An SI prefix as typed and its power of 1000.
struct Prefix {
    const char* text;
    int32_t thousands;
};

// The prefixes a frequency takes, and a time.
const Prefix kFrequencyPrefixes[] = {{"", 0},   {"u", -2}, {"\u03bc", -2}, {"\u00b5", -2},
                                     {"m", -1}, {"k", 1},  {"K", 1},       {"M", 2}};
const Prefix kTimePrefixes[] = {{"", 0},        {"p", -4},      {"n", -3}, {"u", -2},
                                {"\u03bc", -2}, {"\u00b5", -2}, {"m", -1}};

enum class SiParse { Ok, NotANumber, UnknownUnit };

// A number as the user types it with a unit: a decimal number ("500", "2.5", "1.5e3", "-1"), then one of
// `prefixes` and optionally `unit` (its letter case ignored): "2.5k", "20kHz", "250u", "1ms". Gives the
// number as typed and the prefix's power of 1000.
template <size_t N>
SiParse ParseSiNumber(const std::string& text, const char* unit, const Prefix (&prefixes)[N], double& value,
                      int32_t& thousands) {
    const char* first = text.data();
    const char* last = first + text.size();
    // The general format accepts exponents ("1.5e3") and also "inf" and "nan", so callers still
    // check for finite values. A number beyond a double's range, such as "1e400", fails here and
    // counts as NotANumber.
    const auto [end, status] = std::from_chars(first, last, value, std::chars_format::general);
    if (text.empty() || status != std::errc() || end == first) {
        return SiParse::NotANumber;
    }
    std::string rest(end, last);
    const size_t unitLength = std::strlen(unit);
    // The unit is stripped once, ignoring case, and the prefix left over is then matched with
    // case. So "20kHz" leaves "k", "1MHZ" leaves "M" (megahertz), "1mhz" leaves "m" (millihertz),
    // and "1ms" leaves "m".
    if (rest.size() >= unitLength && ::strcasecmp(rest.c_str() + rest.size() - unitLength, unit) == 0) {
        rest.resize(rest.size() - unitLength);
    }
    // The empty prefix stands for a bare number such as "500" or "500Hz" and gives power 0. Any
    // other remainder, such as "5 k" with its space, is UnknownUnit.
    for (const Prefix& prefix : prefixes) {
        if (rest == prefix.text) {
            thousands = prefix.thousands;
            return SiParse::Ok;
        }
    }
    return SiParse::UnknownUnit;
}

// Band edges may be typed in different units, so they are compared in one unit.
double ToHertz(const FilterCutoff& frequency) {
    return ConvertUnitCode(frequency.value, frequency.code, kHertz);
}

} // namespace

bool ParseFrequency(const std::string& text, FilterCutoff& frequency, std::string& error) {
    double value = 0.0;
    int32_t thousands = 0;
    // The checks run in a fixed order: not a number, then unknown unit, then not finite or too
    // large, then negative. The first that fails chooses the message.
    const SiParse parsed = ParseSiNumber(text, "hz", kFrequencyPrefixes, value, thousands);
    if (parsed == SiParse::NotANumber) {
        error = Quoted(text) + " is not a frequency (examples: 500, 2.5k, 10M, 1.5e3, 20kHz)";
        return false;
    }
    if (parsed == SiParse::UnknownUnit) {
        error = Quoted(text) + " has an unknown unit (use u, m, k or M, optionally followed by Hz)";
        return false;
    }
    // Unit codes of the frequency family double with each step of 1000 from "Hz" (code 8).
    const int32_t code = thousands >= 0 ? kHertz << thousands : kHertz >> -thousands;
    // The float bound applies to the number as typed, before any prefix factor.
    if (!std::isfinite(value) || value > std::numeric_limits<float>::max()) {
        error = Quoted(text) + " is not a finite frequency";
        return false;
    }
    if (value < 0.0) {
        error = Quoted(text) + " is negative";
        return false;
    }
    // The number and code stay as typed rather than converted, so a later caption can show "2.5
    // kHz".
    frequency.value = value;
    frequency.code = code;
    frequency.unit = TheUnitRegistry().TextOf(UnitFamily::frequency, code);
    return true;
}

std::string HertzText(double hertz) {
    const double magnitude = std::fabs(hertz);
    int32_t code = kHertz;
    // Only the magnitude chooses the unit, so the sign is kept in the text.
    if (magnitude >= 1e6) {
        code = kMegahertz;
    } else if (magnitude >= 1e3) {
        code = kKilohertz;
    } else if (magnitude > 0.0 && magnitude < 1e-3) {
        code = kMicrohertz;
    } else if (magnitude > 0.0 && magnitude < 1.0) {
        code = kMillihertz;
    }
    // %g gives at most six significant digits, without trailing zeros.
    return StringPrintf("%g%s", ConvertUnitCode(hertz, kHertz, code),
                        TheUnitRegistry().TextOf(UnitFamily::frequency, code).c_str());
}

bool ParseFilter(const std::string& text, FilterArgument& filter, std::string& error) {
    // Split always yields at least one part, so front() is always valid. The kind's letter case is
    // ignored.
    const std::vector<std::string> parts = Split(text, ':');
    const std::string& kind = parts.front();
    const bool band = ::strcasecmp(kind.c_str(), "band") == 0;
    const bool low = ::strcasecmp(kind.c_str(), "low") == 0;
    const bool high = ::strcasecmp(kind.c_str(), "high") == 0;
    // The field count must match the kind: "band:1k" and "low:1k:2k" both fail with the same
    // message.
    if (!(band || low || high) || parts.size() != (band ? 3u : 2u)) {
        error = Quoted(text) + " is not a filter (use low:HZ, high:HZ or band:HZ:HZ)";
        return false;
    }
    // Works on a copy so that `filter` is untouched on failure, while the cutoff this type does
    // not use keeps its earlier value.
    FilterArgument parsed = filter;
    if (low) {
        // A low-pass filter's cut-off is its upper edge, so it goes into `high`. A high-pass
        // filter's goes into `low`.
        parsed.type = FilterType::LowPass;
        if (!ParseFrequency(parts[1], parsed.high, error)) {
            return false;
        }
    } else if (high) {
        parsed.type = FilterType::HighPass;
        if (!ParseFrequency(parts[1], parsed.low, error)) {
            return false;
        }
    } else {
        parsed.type = FilterType::BandPass;
        if (!ParseFrequency(parts[1], parsed.low, error) || !ParseFrequency(parts[2], parsed.high, error)) {
            return false;
        }
        // Worked example: "band:1k:900" compares 1000 Hz with 900 Hz and fails. Equal edges fail
        // too, because the lower must be strictly below.
        if (!(ToHertz(parsed.low) < ToHertz(parsed.high))) {
            error = Quoted(text) + ": the pass band's lower edge (first) must lie below its upper edge";
            return false;
        }
    }
    filter = parsed;
    return true;
}

bool ParseZoom(const std::string& text, ZoomArgument& zoom, std::string& error) {
    // Unlike the filter kind, the axis is matched with case. Text with no colon takes the whole
    // text as the axis, and then parses no numbers.
    const size_t colon = text.find(':');
    const std::string axis = text.substr(0, colon);
    ZoomArgument parsed;
    if (axis == "x") {
        parsed.axis = ZoomAxis::X;
    } else if (axis == "y") {
        parsed.axis = ZoomAxis::Y;
    } else if (axis == "xy") {
        parsed.axis = ZoomAxis::XY;
    } else {
        error = Quoted(text) + " is not a zoom (use x:X0,Y0,X1,Y1, y:... or xy:...)";
        return false;
    }
    const std::vector<std::string> numbers =
        colon == std::string::npos ? std::vector<std::string>{} : Split(text.substr(colon + 1), ',');
    int32_t values[4] = {};
    // Exactly four fields are required before any is parsed. Each must lie in 0 … kMaxPixel. Start
    // and end may come in either order.
    bool ok = numbers.size() == 4;
    for (size_t i = 0; ok && i < numbers.size(); ++i) {
        ok = ParseInteger(numbers[i], 0, kMaxPixel, values[i]);
    }
    if (!ok) {
        error = Quoted(text) + ": the drag takes four pixel coordinates X0,Y0,X1,Y1";
        return false;
    }
    parsed.start = {values[0], values[1]};
    parsed.end = {values[2], values[3]};
    zoom = parsed;
    return true;
}

bool ParseCursors(const std::string& text, int32_t& x1, int32_t& x2, std::string& error) {
    const std::vector<std::string> numbers = Split(text, ',');
    int32_t a = 0;
    int32_t b = 0;
    if (numbers.size() != 2 || !ParseInteger(numbers[0], 0, kMaxPixel, a) ||
        !ParseInteger(numbers[1], 0, kMaxPixel, b)) {
        error = Quoted(text) + " is not two pixel columns X1,X2";
        return false;
    }
    // Equal columns are accepted. Only crossed cursors are refused.
    if (a > b) {
        error = Quoted(text) + ": cursor 1 cannot lie right of cursor 2 (the cursors never cross)";
        return false;
    }
    x1 = a;
    x2 = b;
    return true;
}

bool ParseSize(const std::string& text, gdi::Size& size, std::string& error) {
    // Only a lowercase 'x' separates the two sides, so "800X600" fails. "800x600x2" fails because
    // "600x2" is not a whole integer.
    const size_t x = text.find('x');
    int32_t width = 0;
    int32_t height = 0;
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), kMinWindowSide, kMaxWindowSide, width) ||
        !ParseInteger(text.substr(x + 1), kMinWindowSide, kMaxWindowSide, height)) {
        error = Quoted(text) + StringPrintf(" is not a size WxH with both sides from %d to %d pixels",
                                            kMinWindowSide, kMaxWindowSide);
        return false;
    }
    size = {width, height};
    return true;
}

bool ParseFrame(const std::string& text, int32_t& number, std::string& error) {
    if (!ParseInteger(text, 1, std::numeric_limits<int32_t>::max(), number)) {
        error = Quoted(text) + " is not a frame number (frames count from 1)";
        return false;
    }
    return true;
}

bool ParseChannel(const std::string& text, int32_t& position, std::string& error) {
    // Position 0 stands for "all", which is why numbered positions start at 1.
    if (::strcasecmp(text.c_str(), "all") == 0) {
        position = 0;
        return true;
    }
    if (!ParseInteger(text, 1, std::numeric_limits<int32_t>::max(), position)) {
        error = Quoted(text) + " is not a channel (use its position from 1, or all)";
        return false;
    }
    return true;
}

bool ParseWindow(const std::string& text, int32_t& code, std::string& error) {
    // An empty value is not an error: it gives Blackman.
    if (text.empty()) {
        code = kFftBlackman;
        return true;
    }
    // The names are compared ignoring case against FftWindowName of each code.
    for (const int32_t candidate : {kFftHamming, kFftBlackman, kFftRectangle, kFftHanning}) {
        if (::strcasecmp(text.c_str(), FftWindowName(candidate).c_str()) == 0) {
            code = candidate;
            return true;
        }
    }
    error = Quoted(text) + " is not a window (use rectangle, hanning, hamming or blackman)";
    return false;
}

bool ParseSeconds(const std::string& text, double& seconds, std::string& error) {
    double value = 0.0;
    int32_t thousands = 0;
    const SiParse parsed = ParseSiNumber(text, "s", kTimePrefixes, value, thousands);
    if (parsed == SiParse::NotANumber) {
        error = Quoted(text) + " is not a time (examples: 0, 1.5m, 250u, 2.5n, 1e-3, 20ms)";
        return false;
    }
    if (parsed == SiParse::UnknownUnit) {
        error = Quoted(text) + " has an unknown unit (use p, n, u, m, optionally followed by s)";
        return false;
    }
    // Every time prefix has a power of 0 or below, so scaling only shrinks the value: "250u" gives
    // 250 × 1000^-2 = 2.5e-4 s.
    const double scaled = value * std::pow(1000.0, thousands);
    // Catches "inf" and "nan" as typed, which ParseSiNumber accepts. Negative times pass.
    if (!std::isfinite(scaled)) {
        error = Quoted(text) + " is not a finite time";
        return false;
    }
    seconds = scaled;
    return true;
}

bool ParseTimeGate(const std::string& text, TimeGate& gate, std::string& error) {
    const std::vector<std::string> times = Split(text, ',');
    if (times.size() != 2) {
        error = Quoted(text) + " is not two times T1,T2 (examples: 0,1m or 250u,1.5ms)";
        return false;
    }
    TimeGate parsed;
    if (!ParseSeconds(times[0], parsed.start, error) || !ParseSeconds(times[1], parsed.end, error)) {
        return false;
    }
    // Equal times are accepted, giving a gate of zero length.
    if (parsed.start > parsed.end) {
        error = Quoted(text) + ": T1 must not lie after T2";
        return false;
    }
    gate = parsed;
    return true;
}

bool ParseJobs(const std::string& text, uint32_t& jobs, std::string& error) {
    int32_t value = 0;
    if (!ParseInteger(text, 1, kMaxJobs, value)) {
        error =
            Quoted(text) + StringPrintf(" is not a number of jobs (a whole number from 1 to %d)", kMaxJobs);
        return false;
    }
    // The range check above ensures a positive value, so the cast keeps it unchanged.
    jobs = static_cast<uint32_t>(value);
    return true;
}
