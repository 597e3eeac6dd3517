#pragma once

#include "platform/DC.h"
#include "platform/Geometry.h"
#include "render/GridRender.h"
#include "render/KQMWFRender.h"
#include "render/RenderChannel.h"
#include "render/ValueProbe.h"
#include "workspace/ChannelChoice.h"
#include "workspace/EventArgs.h"
#include "workspace/FilteredCopies.h"
#include "workspace/IWindowMessage.h"
#include "workspace/PlotLayout.h"
#include "workspace/ReplayClock.h"
#include "workspace/TraceSet.h"
#include "workspace/ViewModes.h"
#include "workspace/ViewText.h"
#include "workspace/WaveSelect.h"
#include "workspace/ZoomDrag.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class WindowHost;
class WndDrawMemoryDC;
struct WDDocument;
struct WDFrame;

// The time-domain view: the channels of one frame as traces on an oscilloscope graticule, with axis labels,
// legend, settings line, measurement cursors and their read-out; zoom by dragging a rectangle; replay of
// multi-frame recordings under a window timer. Everything is drawn into the window surface, whole, on
// every change, then presented in one copy.
//
// The view coordinates parts that each do one job: PlotLayout (rectangles and division lines), TraceSet
// (frame records, displayed traces, reference trace, common y range), FilteredCopies, ZoomDrag (the rubber
// band), ReplayClock (timer and frame index) and the label functions of AxisLabels. WaveView.cpp holds the
// coordination, WaveViewDraw.cpp the painting steps and WaveViewMouse.cpp the mouse.
//
// The parts are owned here; the document, the surface and the window are not.
class WaveView : public IWindowMessage {
public:
    using FrameCallback = std::function<void(const RECTimerEventArgs&)>;

    // The replay's window timer.
    static constexpr uintptr_t kReplayTimerId = ReplayClock::kTimerId;
    static constexpr uint32_t kReplayPeriodMs = 50;
    // The view font: "Arial", 15 pixels cell height.
    static constexpr int32_t kFontHeight = 15;

    WaveView();
    ~WaveView() override;
    WaveView(const WaveView&) = delete;
    WaveView& operator=(const WaveView&) = delete;

    // Window messages.
    void OnLButtonDown(uint32_t flags, gdi::Point& point) override;
    void OnLButtonUp(uint32_t flags, gdi::Point& point) override;
    void OnMouseMove(uint32_t flags, gdi::Point& point) override;
    // Steps the replay on ticks of timer 1000 while it plays.
    void OnTimer(uintptr_t id) override;

    // One legend box: a line in the trace colour through the middle, a white frame and the channel name
    // above it.
    virtual void DrawLabelBox(const gdi::Rect& rect, gdi::ColorRef colour, const std::string& text);
    virtual gdi::ColorRef GridLineColour() const;
    // Values of the y axis (microvolts) and the x axis (picoseconds; microhertz in the spectrum view),
    // scaled to a readable unit.
    virtual ScaledValue FormatY(double value) const;
    virtual void FormatYSplit(double value, double& scaled, std::string& unit) const;
    virtual ScaledValue FormatX(double value) const;
    virtual void FormatXSplit(double value, double& scaled, std::string& unit) const;
    // The unit text without the base unit: ("ms", "s") -> "m".
    virtual std::string UnitPrefix(const std::string& unit, const std::string& base) const;
    // The x unit centred in the bottom margin; the y unit in the left margin.
    virtual void DrawXUnit(gdi::DC& context);
    virtual void DrawYUnit(gdi::DC& context);
    // Called with every new trace's values (computed from its codes on demand); nothing here.
    virtual void OnTraceValues(const TraceValues& values);

    // Binds the view to the window surface with the margins and the graticule shape, and draws.
    void Initialise(WndDrawMemoryDC* surface, const ViewMargins& margins, int32_t columns, int32_t rows);
    // Follows a new window surface of the given size; every trace shows its whole record again.
    void Resize(WndDrawMemoryDC* surface, int32_t width, int32_t height);
    // A new graticule shape: division lines and the plot rectangle snapped to them.
    void SetDivisions(int32_t columns, int32_t rows);
    // A new document (replay data or a normal one); ResetView builds its traces.
    void SetData(const WDDocument* document, DataMode mode);
    // Rebuilds the traces, shows all channels of the current frame with the whole record, presents.
    void ResetView();
    // Shows the channels again with the whole record; without a document only redraws.
    void Refresh(ChannelChoice channels, bool redraw);
    // Chooses the displayed traces (all of the current frame, or one channel alone) and redraws.
    void ShowChannels(ChannelChoice channels, bool redraw);
    // Makes the frame at position `index` current (unless it has no channels) and shows it.
    void ShowFrame(size_t index);
    // Adds the filtered copy `channel` of the channel with index `sourceIndex` (an existing entry stays).
    void AddFilteredTrace(const WDChannel* channel, int32_t sourceIndex);
    void ClearFilteredTraces();
    // How the left button acts on the view: the mouse mode (measure mode moves the cursors, zoom mode drags a
    // rectangle) and the axis a zoom rectangle spans.
    struct PointerMode {
        MouseMode mouseMode = MouseMode::Zoom;
        ZoomAxis zoomAxis = ZoomAxis::X;
    };
    // Acts in `shared` (null: the view's own) from now on. The workspace gives both its views its own
    // record, so the mode the user chose holds in whichever view is shown.
    void SharePointerMode(PointerMode* shared);
    // Zoom mode with the given axis.
    void SetZoomAxis(ZoomAxis axis);
    void SetMouseMode(MouseMode mode);
    // Back to zoom mode with every trace's home window.
    void ZoomReset();
    // Copies the surface into `context` at the client rectangle's top-left; without a context presents it.
    void PaintTo(gdi::DC* context);
    // Draws the whole picture into the surface (not presenting it).
    void Redraw();
    // Draws the view into `surface`, a surface of its own of the given size, as it would look laid out
    // there: the same frame, channels, captions and status text, each zoomed trace with its zoom window and
    // the others with their whole record as that size lays them out, the cursors at the same places
    // relative to the plot. Then the view is laid out on its own surface again exactly as it was; the own
    // surface's pixels are not touched and nothing is presented.
    void DrawOn(WndDrawMemoryDC* surface, int32_t width, int32_t height);

    // Replay.
    void Play(uint32_t periodMs);
    void Pause();
    void Stop();
    void GoToFrame(uint32_t index);
    void SetFrameCallback(FrameCallback callback) { m_frameCallback = std::move(callback); }
    // The number of frame records (the replay's frame count).
    uint32_t FrameCount() const;
    bool IsPlaying() const { return m_clock.IsPlaying(); }
    uint32_t CurrentFrameIndex() const { return m_clock.FrameIndex(); }

    // Getters.
    MouseMode GetMouseMode() const { return m_pointerMode->mouseMode; }
    ZoomAxis GetZoomAxis() const { return m_pointerMode->zoomAxis; }
    const std::vector<RenderChannel*>& DisplayedTraces() const { return m_traces.Displayed(); }
    const std::vector<RenderChannel*>& MeasurementSelection() const {
        return m_traces.MeasurementSelection();
    }
    // The frame record on screen; null without one.
    const FrameTraces* CurrentFrameRecord() const;
    const std::vector<FrameTraces>& FrameRecords() const { return m_traces.Records(); }
    RenderChannel* ReferenceTrace() const { return m_traces.Reference(); }
    const WDDocument* Document() const { return m_document; }
    DataMode Mode() const { return m_mode; }
    DocumentKind Kind() const { return m_kind; }
    // The channels the view shows now; after ResetView all of them, whichever the workspace has selected.
    ChannelChoice ShownChannels() const { return m_shownChannels; }
    // The filtered copies by source channel index.
    const std::map<int32_t, RenderChannel>& FilteredTraces() const { return m_filtered.Traces(); }
    using FilterSource = ::FilterSource;
    // By filtered channel index.
    const std::map<int32_t, FilterSource>& FilterSources() const { return m_filtered.Sources(); }
    const WaveSelect& Cursors() const { return m_select; }
    const std::string& StatusText() const { return m_statusText; }
    const std::string& Caption() const { return m_caption; }
    const std::string& FilterCaption() const { return m_filterCaption; }
    const gdi::Rect& PlotRect() const { return m_layout.PlotRect(); }
    const gdi::Rect& ClientRect() const { return m_layout.ClientRect(); }
    const std::vector<int32_t>& VerticalLines() const { return m_layout.VerticalLines(); }
    const std::vector<int32_t>& HorizontalLines() const { return m_layout.HorizontalLines(); }
    int32_t Columns() const { return m_layout.Columns(); }
    int32_t Rows() const { return m_layout.Rows(); }
    bool ShowFiltered() const { return m_showFiltered; }
    bool KeepOriginals() const { return m_keepOriginals; }
    bool CursorsVisible() const { return m_select.IsEnabled(); }
    // Whether the cursor read-out is shown: cursors visible on the reference trace of time traces (not
    // replay data). Their values are then the read-out's.
    bool CursorsReadable() const;
    const std::string& XUnit() const { return m_xUnit; }
    const std::string& YUnit() const { return m_yUnit; }
    const tb::dso::GridRender& Graticule() const { return m_grid; }
    // The texts at the division lines of the x axis (left to right) and the y axis (bottom to top) of the
    // reference trace's window; empty without a reference trace.
    std::vector<std::string> XAxisLabels() const;
    std::vector<std::string> YAxisLabels() const;

    // Setters.
    void SetShowFiltered(bool show) { m_showFiltered = show; }
    void SetKeepOriginals(bool keep) { m_keepOriginals = keep; }
    void SetCursorsVisible(bool visible) { m_select.SetEnabled(visible); }
    void SetCaption(const std::string& caption) { m_caption = caption; }
    void SetFilterCaption(const std::string& caption) { m_filterCaption = caption; }
    void SetXUnit(const std::string& unit) { m_xUnit = unit; }
    void SetYUnit(const std::string& unit) { m_yUnit = unit; }

protected:
    // Whether a document with at least one frame is set.
    bool HasFrames() const;

private:
    // Binds the context of the surface: transparent text, the view font.
    void BindContext(WndDrawMemoryDC* surface);
    // The client rectangle from the surface and the plot rectangle inside the margins.
    void LayoutRects();
    // Discards the frame records, makes one per frame and the traces of the current one (with scale ratios
    // or at true scale; the other frames' traces are made the same way when they are shown).
    void Rebuild(bool useScaleRatio);
    // The trace of a frame's channel in the view's mode and kind, in the channel's colour, on the plot.
    RenderChannel MakeTrace(const WDChannel& channel, bool useScaleRatio);
    // Makes the frame record at `index` current with its traces; the previous one gives its traces back
    // (unless a replay keeps them for their zoom), and then nothing points at any trace until the caller
    // shows the channels again.
    void SetCurrentRecord(size_t index);
    void ApplyCommonYRange();
    void ResetCursors();
    void RestoreZoom();
    void ZoomTraces(const ValueProbe& start, const ValueProbe& end);
    // The axes a zoom band follows the mouse along in the current zoom axis.
    ZoomDrag::BandAxes BandAxes() const;
    void EraseClient();
    void Present();
    // Forgets every pointer into the frame records (they are about to be rebuilt).
    void DropTracePointers();
    // Points the filter sources at the traces of the current frame record.
    void ResolveFilterSources();

    // Binds the view to a surface of the given size and lays out the graticule and the traces of the frame
    // on screen there, each with its whole record; the cursors wait for the refresh that follows.
    void LayOut(WndDrawMemoryDC* surface, int32_t width, int32_t height);

    // Steps of Redraw.
    void DrawGrid(gdi::DC& dc);
    void DrawTraces(gdi::DC& dc);
    void DrawScreenImage(gdi::DC& dc);
    void DrawZeroTick(gdi::DC& dc, const RenderChannel& trace);
    void DrawLevelMarker(gdi::DC& dc, const RenderChannel& trace);
    void EraseMargins();
    // The legend boxes right of `leftLimit`; the boxes with their names are added to `occupied`.
    void DrawLegend(int32_t leftLimit, std::vector<gdi::Rect>& occupied);
    // A single line of text with its bottom-left corner at (left, the plot's top).
    void DrawAbovePlot(gdi::DC& dc, const std::string& text, int32_t left, gdi::ColorRef colour);
    void DrawAxisLabels(gdi::DC& dc);
    // The cursor read-out's text; empty when no read-out is drawn.
    std::string CursorReadoutLine() const;
    void DrawCursorReadout(gdi::DC& dc);
    void DrawSettingsLine(gdi::DC& dc);
    // The status text, clear of the texts in `occupied`.
    void DrawStatusText(gdi::DC& dc, const std::vector<gdi::Rect>& occupied);

    std::string m_caption;
    std::string m_filterCaption;
    FrameCallback m_frameCallback;
    WndDrawMemoryDC* m_surface = nullptr; // not owned
    WindowHost* m_window = nullptr;       // not owned
    gdi::DC* m_context = nullptr;         // the surface's
    PlotLayout m_layout;
    const WDDocument* m_document = nullptr; // not owned
    DataMode m_mode = DataMode::Normal;
    DocumentKind m_kind = DocumentKind::Samples;
    TraceSet m_traces;
    ReplayClock m_clock;
    ChannelChoice m_shownChannels = ChannelChoice::All();
    FilteredCopies m_filtered;
    PointerMode m_ownPointerMode;
    PointerMode* m_pointerMode = &m_ownPointerMode; // the own record or the workspace's
    ZoomDrag m_zoomDrag;
    WaveSelect m_select;
    bool m_showFiltered = true;
    bool m_keepOriginals = true;
    std::string m_yUnit = "V";
    std::string m_xUnit = "s";
    gdi::Font m_font;
    std::string m_statusText;
    tb::dso::GridRender m_grid;
    KQMWFRender m_imageRenderer;
    std::vector<uint8_t> m_imageBuffer;
};
