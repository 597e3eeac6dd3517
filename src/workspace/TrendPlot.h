#pragma once

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "workspace/AxisLabels.h"
#include "workspace/PlotLayout.h"
#include "workspace/TraceColours.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gdi {
class DC;
}

// One measured parameter over the frames of a recording, as the trend plot draws it.
struct TrendSeries {
    // One value per position, in base units (Hz, s, V, %, ...); nullopt where the frame had no value. A
    // non-finite value counts as no value.
    std::vector<std::optional<double>> values;
    // The frame number (1-based) of each position, ascending; empty means 1, 2, 3, ... Positions beyond the
    // shorter of the two lists are left out.
    std::vector<uint32_t> frames;
    // The position (index into `values`) of the current frame; none, or one past the end, draws no marker.
    std::optional<size_t> current;
    // The parameter's name as the user reads it ("Freq", "频率") and its base unit ("Hz"; may be empty).
    std::string name;
    std::string unit;
    // The measured channel's name, put before the parameter in the caption; may be empty.
    std::string channel;
    gdi::ColorRef colour = ChannelTraceColour(0);
};

// The trend plot: a parameter against frame number on the views' graticule, in their fonts and colours.
// The value axis runs over the valid values with some room (a constant series around its value), the frame
// axis over the frames; both are labelled at every division line that has room for its text (values with
// one SI prefix and the unit beside the axis, frames as whole numbers). Valid values of neighbouring frames
// are joined by lines; a frame without a value breaks the line and gets a short tick on the bottom edge,
// never a point. When the frames stand kMarkerSpacing pixels apart or more, each value gets a point,
// as does every value with no valid neighbour. The current frame is a red vertical line with a ring around
// its value, and "Frame N: value" above the plot; a series without any value shows "No value" in an empty
// graticule. The layout is worked out once, for the client rectangle given; Draw paints it.
class TrendPlot {
public:
    // Frames at least this many pixels apart each get a point.
    static constexpr int32_t kMarkerSpacing = 8;
    // The smallest division, in pixels: the plot's width and height over these give the most divisions the
    // axes may use.
    static constexpr int32_t kMinColumnPixels = 64;
    static constexpr int32_t kMinRowPixels = 45;

    TrendPlot(TrendSeries series, const gdi::Rect& client);

    // Draws the whole picture into the client rectangle: black background, graticule, trace, markers,
    // axis labels and texts. Leaves the context's pen, brush, font, text colour and background mode as
    // they were.
    void Draw(gdi::DC& dc) const;

    const gdi::Rect& ClientRect() const { return m_layout.ClientRect(); }
    // The graticule's area; empty when the picture is too small to hold one.
    const gdi::Rect& PlotRect() const { return m_layout.PlotRect(); }
    // Division lines, left to right and bottom to top.
    const std::vector<int32_t>& VerticalLines() const { return m_layout.VerticalLines(); }
    const std::vector<int32_t>& HorizontalLines() const { return m_layout.HorizontalLines(); }
    const AxisSpan& FrameAxis() const { return m_frameAxis; }
    // The value axis; no lines when the series has no valid value.
    const AxisSpan& ValueAxis() const { return m_valueAxis; }

    bool HasValues() const { return m_validCount > 0; }
    bool ShowsPointMarkers() const { return m_pointMarkers; }
    // The frame number at each position and the value there (nullopt: none, non-finite values included).
    const std::vector<uint32_t>& Frames() const { return m_frames; }
    const std::vector<std::optional<double>>& Values() const { return m_values; }

    // Pixel column of a frame number and row of a value: linear between the division lines, so a value at
    // a division line's value lands exactly on that line.
    int32_t FrameToX(double frame) const;
    int32_t ValueToY(double value) const;

    // The texts: the caption ("CH1  Freq (Hz)"), the current frame's read-out ("Frame 17: 1.02346kHz"; empty
    // without a current frame), the axes' labels and the unit beside the value axis.
    const std::string& Caption() const { return m_caption; }
    const std::string& CurrentFrameText() const { return m_currentText; }
    const std::vector<std::string>& FrameLabels() const { return m_frameLabels; }
    const std::vector<std::string>& ValueLabels() const { return m_valueLabels; }

private:
    // Works out the margins, the axes and their texts; `textRows` rows of text stand above the plot.
    void Arrange(const gdi::Rect& client, int32_t textRows);
    void DrawTrace(gdi::DC& dc) const;
    void DrawPoint(gdi::DC& dc, gdi::Point at) const;
    void DrawInvalidTicks(gdi::DC& dc) const;
    // The current frame: a line across the plot under the trace, a ring around its value over it.
    void DrawCurrentFrame(gdi::DC& dc) const;
    void DrawCurrentValue(gdi::DC& dc) const;
    void DrawAxisLabels(gdi::DC& dc) const;
    void DrawTexts(gdi::DC& dc) const;

    std::vector<std::optional<double>> m_values;
    std::vector<uint32_t> m_frames;
    std::optional<size_t> m_current;
    std::string m_unit;
    gdi::ColorRef m_colour;
    size_t m_validCount = 0;
    double m_min = 0.0; // of the valid values
    double m_max = 0.0;

    std::string m_caption;
    std::string m_currentText;
    bool m_currentBelowCaption = false; // the read-out takes a row of its own under the caption
    std::vector<std::string> m_frameLabels;
    std::vector<std::string> m_valueLabels;

    PlotLayout m_layout;
    AxisSpan m_frameAxis;
    AxisSpan m_valueAxis;
    bool m_pointMarkers = false;
    bool m_drawable = false; // the plot has room for a graticule
};

// The trend plot as a picture of `size` pixels, for the CLI's PNG and the dialog alike; an empty bitmap for
// a size no bitmap can have.
gdi::Bitmap RenderTrendPicture(const TrendSeries& series, gdi::Size size);
