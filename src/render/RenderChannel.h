#pragma once

#include "model/CodeSummary.h"
#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "render/PositionalSystem.h"
#include "render/TraceValues.h"
#include "render/ValueProbe.h"
#include "render/WaveRender.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class WDChannel;
class WndDrawMemoryDC;

// A complete window of a trace: physical ranges and the index and code ranges they cover.
struct TraceWindow {
    ValueRange x;
    ValueRange y;
    IndexRange indices;
    CodeRange codes;
};

// A coordinate system bound to the data of one channel: its sample codes, their physical values, the home
// window a zoom reset returns to, and the computation of the initial window from the data. The values are
// not stored: they are computed from the codes when asked for, and a minimum/maximum summary of the codes
// (about 0.07 bytes per code, shared by copies) lets a drawing read a long record per pixel column.
class PositionalSystemByPhysicalData : public PositionalSystem {
public:
    const TraceWindow& HomeWindow() const { return m_home; }
    // The last y range computed for the initial window.
    ValueRange ComputedYRange() const { return m_computedY; }
    const int16_t* Samples() const { return m_samples; }
    int64_t SampleCount() const { return m_sampleCount; }
    // One physical value per sample (zeros for a channel that carries a device image), computed from the
    // codes on demand; valid while the channel's codes and this object live. Without the codes' summary:
    // asking for values does not build it.
    TraceValues Values() const;
    // The same values with the codes' summary, for drawing a long record per pixel column.
    TraceValues SummarisedValues() const;
    // The summary of the bound codes, taken from their channel on first use (a replay load binds every
    // frame's channels but draws one frame at a time, and only drawing needs it); null without codes.
    const CodeSummary* Summary() const;

protected:
    // The current window becomes the home window.
    void KeepAsHome();
    TraceValues ValuesWith(const CodeSummary* summary) const;

    TraceWindow m_home;
    ValueRange m_computedY;
    const int16_t* m_samples = nullptr; // borrowed from the channel
    int64_t m_sampleCount = 0;
    const WDChannel* m_codesOwner = nullptr; // the channel whose codes are bound, for their summary
    mutable std::shared_ptr<const CodeSummary>
        m_summary;             // of the bound codes once asked for; shared by copies
    bool m_zeroValues = false; // a device image: m_zeroCount zero values instead of one per code
    int64_t m_zeroCount = 0;
};

// One trace of a view: a coordinate system bound to a channel, with the renderer that draws it and its
// colour and style. A value type: copies share the channel, the surface and the summary of the codes.
class RenderChannel : public PositionalSystemByPhysicalData {
public:
    // Modes.
    static constexpr int32_t kModeTime = 0;   // one value per sample
    static constexpr int32_t kModeReplay = 1; // lower and upper envelope halves of display columns
    // Flag bit: the channel carries a device screen image instead of samples.
    static constexpr int32_t kFlagDeviceImage = 2;

    // Display codes 28 … 228 span the eight divisions (25 codes each) of a replay frame.
    static constexpr int32_t kReplayLowCode = 28;
    static constexpr int32_t kReplayHighCode = 228;

    RenderChannel() = default;
    ~RenderChannel() override = default;
    RenderChannel(const RenderChannel&) = default;
    RenderChannel& operator=(const RenderChannel&) = default;
    RenderChannel(RenderChannel&&) = default;
    RenderChannel& operator=(RenderChannel&&) = default;

    // pixelsPerIndex, pixelsPerCode and indexPerPixel; xPerPixel and yPerPixel come from Layout.
    void UpdateFactors() override;
    // Shows the physical ranges, stored as given (x0 may exceed x1); refuses an empty y range.
    virtual bool SetValueWindow(ValueRange x, ValueRange y);

    // Binds to a channel (null unbinds): its codes, scales (yScale = scaleFactor × voltsPerCode) and one
    // physical value per sample; builds the summary of the codes (one pass over them). A device-image
    // channel's values stand for the display points of the instrument's screen: its x scale is the time per
    // display point and its window spans the screen's rows (codes 28 … 228), as the screen image shows them.
    void Bind(const WDChannel* channel, int32_t mode, float scaleFactor, int32_t flags);
    void SetTraceStyle(int32_t style, int32_t red, int32_t green, int32_t blue);
    // Sets the grid shape, plot rectangle (window coordinates) and surface, then shows the whole record
    // with the y range snapped to whole divisions; that window becomes the home window.
    void AttachPlot(int32_t rows, int32_t columns, const gdi::Rect& plotRect, WndDrawMemoryDC* surface);
    // Shows the whole record (with the given y range, if any); it becomes the home window.
    void ResetToFull(std::optional<ValueRange> yRange = std::nullopt);
    // Shows the home window again.
    void RestoreHome();
    bool ZoomAndLayout(const ValueProbe& a, const ValueProbe& b);
    // Hands the current window and the plot rectangle (in surface coordinates) to the renderer.
    void Layout();
    // Draws the trace from the codes (DrawTrace or DrawEnvelopeTrace): the pixels of a polyline through every
    // value of the window, or of the replay envelope, at a cost that follows the pixel columns rather than
    // the samples. False when the window's scale is undefined ("Error param") and nothing was drawn.
    bool Draw();
    // The physical value, sample index and sample code under a pixel.
    ValueProbe ProbePoint(gdi::Point point) const;

    // The initial window's x and y ranges; none for a trace without values.
    std::optional<std::pair<ValueRange, ValueRange>> InitialRanges() const;
    // Whether the trace has something to place on the plot: values, a time (or frequency) per sample and a
    // value per code. An empty channel, or one whose settings give 0 per sample or per code, has no window
    // of its own to draw in, to label axes or to measure with.
    bool HasScale() const;
    // The factor the channel's volts per code were multiplied by (its scale ratio, or 1 at true scale).
    float ScaleFactor() const { return m_scaleFactor; }

    // Physical units per division: ((xMax − xMin) / columns, (yMax − yMin) / rows), in single precision.
    std::pair<double, double> DivisionSize() const;
    gdi::ColorRef TraceColour() const;
    int32_t Red() const { return m_red; }
    int32_t Green() const { return m_green; }
    int32_t Blue() const { return m_blue; }
    int32_t Style() const { return m_style; }
    int32_t Mode() const { return m_mode; }
    int32_t Flags() const { return m_flags; }
    const WDChannel* Channel() const { return m_channel; }
    // The bound channel's index, 0 without a channel.
    int32_t ChannelIndex() const;
    // The pixel row of physical zero.
    int32_t ZeroLevelPixel() const;
    WndDrawMemoryDC* Surface() const { return m_surface; }
    const DSOWaveformRender<float>& Renderer() const { return m_renderer; }
    DSOWaveformRender<float>& Renderer() { return m_renderer; }

private:
    WndDrawMemoryDC* m_surface = nullptr; // not owned
    DSOWaveformRender<float> m_renderer;
    int32_t m_mode = kModeTime;
    const WDChannel* m_channel = nullptr; // not owned
    int32_t m_style = tb::kTraceLines;
    int32_t m_red = 0;
    int32_t m_green = 255;
    int32_t m_blue = 255;
    int32_t m_flags = 0;
    float m_scaleFactor = 1.0f;
};
