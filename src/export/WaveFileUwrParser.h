#pragma once

#include "model/WDChannel.h"
#include "model/WDFrame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// How one channel's pixels on a screen image turn into values.
struct ImageChannelScale {
    double timePerPixel = 0.0;   // microseconds per image column
    double valuePerPixel = 0.0;  // volts per image row
    double verticalOffset = 0.0; // image rows from the bottom to the channel's zero level
};

// One traced point: microseconds and volts.
struct TracedPoint {
    double time = 0.0;
    double value = 0.0;
};

// The screen-image tracer: turns an instrument's screen picture back into points. Every lit pixel of the
// 700 × 200 display area becomes a point of the channel its colour bank names, at the time of its column and
// the value of its row.
class WaveFileUwrParser {
public:
    static constexpr int32_t kWidth = 700;
    static constexpr int32_t kHeight = 200;
    // Rows above the display area in the pictures of every model but one.
    static constexpr int32_t kSkippedRows = 28;
    static constexpr int32_t kChannels = 4;

    enum class TraceResult {
        Ok,
        TooShort,        // fewer than (skipped rows + 200) × 700 bytes
        UnscaledChannel, // a lit pixel of a channel without a scale record (the frame has no such channel)
    };

    // The scale of a channel's pixels: time per pixel = timePerDiv / (hPointsPerDiv × 10^6), value per pixel
    // = voltsPerDiv / (vPointsPerDiv × 10^6), offset = the signed zero code − 28. A field of 0 (a damaged
    // header) leaves a quotient that is no number (0, infinite or NaN): the channel is still traced, and
    // what would be computed from that quotient is never written (the export checks HasPixelScale first).
    static ImageChannelScale ScaleOf(const WDChannel& channel);

    // Whether a device model's pictures start with the first display row ("KQM5100RX", exactly).
    static bool StartsAtDisplay(const std::string& deviceModel);

    // `scales` by zero-based channel index; `startsAtDisplay` keeps the first 28 rows.
    WaveFileUwrParser(bool startsAtDisplay, bool timeZeroMiddle, std::map<int32_t, ImageChannelScale> scales);

    // Traces a decoded picture, one byte per pixel, row after row. Points of a channel come in ascending
    // time; points of equal time keep the order they were found in (rows top to bottom, then columns left
    // to right). A channel whose time per pixel is not a finite number has points without a time (NaN), in
    // the order of their columns, as a time axis would order them. On failure no points are kept.
    TraceResult Trace(const uint8_t* pixels, size_t length);

    // The points of channel number 1 … 4; empty for any other number.
    const std::vector<TracedPoint>& Points(int32_t channelNumber) const;
    bool HasPoints() const;

private:
    bool m_startsAtDisplay;
    bool m_timeZeroMiddle;
    std::map<int32_t, ImageChannelScale> m_scales;
    std::array<std::vector<TracedPoint>, kChannels> m_points;
};

// Decodes a frame's run-length coded screen image into `pixels` (resized to the frame's image size). False
// when the frame has no image or the block does not decode to exactly that size; a size the block cannot
// fill is refused before anything is allocated for it.
bool DecodeScreenImage(const WDFrame& frame, std::vector<uint8_t>& pixels);
