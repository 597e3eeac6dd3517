#pragma once

#include "dsp/FilterType.h"
#include "dsp/MeasureGate.h"
#include "platform/Geometry.h"
#include "workspace/FilterCutoff.h"
#include "workspace/ViewModes.h"

#include <cstdint>
#include <string>

// Parsers of the option values of scopeline-cli. Each reads the whole text or fails with a reason that
// quotes the text; none of them throws.

// A frequency as the user types it: a decimal number ("500", "2.5", "1.5e3") with an optional prefix "u" or
// "μ", "m", "k" or "K", "M" and an optional "Hz". The result keeps the number and the unit as typed (the
// filter caption shows them): "2.5k" is 2.5 "kHz" (code 16), "1.5e3" 1500 "Hz". Negative, infinite and
// not-a-number values and values beyond a float fail.
bool ParseFrequency(const std::string& text, FilterCutoff& frequency, std::string& error);

// A frequency in hertz as a short text with the unit that keeps its number between 1 and 1000 ("25kHz",
// "1.5MHz", "0Hz").
std::string HertzText(double hertz);

// A filter as `--filter` takes it: "low:F" (low-pass, cut-off F), "high:F" (high-pass) or "band:F1:F2"
// (band-pass from F1 up to F2). The cut-off a type does not use keeps its value.
struct FilterArgument {
    FilterType type = FilterType::LowPass;
    FilterCutoff low;  // the lower edge: high-pass and band-pass
    FilterCutoff high; // the upper edge: low-pass and band-pass
};
bool ParseFilter(const std::string& text, FilterArgument& filter, std::string& error);

// A zoom drag as `--zoom` takes it: "x:X0,Y0,X1,Y1", "y:..." or "xy:..." with pixel coordinates of the
// window.
struct ZoomArgument {
    ZoomAxis axis = ZoomAxis::X;
    gdi::Point start;
    gdi::Point end;
};
bool ParseZoom(const std::string& text, ZoomArgument& zoom, std::string& error);

// Two pixel columns "X1,X2".
bool ParseCursors(const std::string& text, int32_t& x1, int32_t& x2, std::string& error);

// A window size "WxH" within [kMinWindowSide, kMaxWindowSide] both ways: room for the view's margins
// (100 pixels each way) and a plot, and no larger than a picture the tool can hold several copies of.
constexpr int32_t kMinWindowSide = 120;
constexpr int32_t kMaxWindowSide = 4096;
bool ParseSize(const std::string& text, gdi::Size& size, std::string& error);

// A frame number as `--frame` takes it: a whole number from 1, as the replay's frame counter counts.
bool ParseFrame(const std::string& text, int32_t& number, std::string& error);

// A channel as `--channel` takes it: "all" (position 0) or its position N >= 1 among the frame's channels.
bool ParseChannel(const std::string& text, int32_t& position, std::string& error);

// A spectrum window by name, ignoring case: "hamming" (code 0), "blackman" (1), "rectangle" (2) or
// "hanning" (3). The empty text gives Blackman, the first choice of the FFT dialog.
bool ParseWindow(const std::string& text, int32_t& code, std::string& error);

// A time in seconds as `--between` takes each of its two: a decimal number ("0", "1.5e-3", "-1") with an
// optional prefix "p", "n", "u" (or "μ"), "m" and an optional "s": "250u" and "250us" are 250 microseconds.
// Infinite and not-a-number values fail.
bool ParseSeconds(const std::string& text, double& seconds, std::string& error);

// Two times "T1,T2" (each as ParseSeconds reads it), T1 not after T2. Whether they lie within a record is
// the file's matter.
bool ParseTimeGate(const std::string& text, TimeGate& gate, std::string& error);

// A number of worker threads as `--jobs` takes it: a whole number from 1 to kMaxJobs.
constexpr int32_t kMaxJobs = 1024;
bool ParseJobs(const std::string& text, uint32_t& jobs, std::string& error);
