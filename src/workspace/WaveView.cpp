#include "workspace/WaveView.h"

#include "model/WDDocument.h"
#include "platform/WindowHost.h"
#include "render/WndDrawMemoryDC.h"
#include "workspace/TraceColours.h"

namespace {

constexpr gdi::ColorRef kGridGrey = gdi::Rgb(100, 100, 100);

// The graticule's minor steps per division, both ways.
constexpr int32_t kSubdivisions = 5;
// Style bits of the graticule once the view is laid out: dots, centre cross and frame.
constexpr int32_t kGridFullStyle = 7;

// The render channel's mode and flags for a view's data mode and document kind.
int32_t RenderMode(DataMode mode) {
    return mode == DataMode::Replay ? RenderChannel::kModeReplay : RenderChannel::kModeTime;
}
int32_t RenderFlags(DocumentKind kind) {
    return kind == DocumentKind::ScreenImages ? RenderChannel::kFlagDeviceImage : 0;
}

} // namespace

WaveView::WaveView()
    : m_traces(
          [this](const WDChannel& channel, bool useScaleRatio) { return MakeTrace(channel, useScaleRatio); }),
      m_font("Arial", kFontHeight) {}

WaveView::~WaveView() = default;

// ---------------------------------------------------------------------------------------------------------
// Layout

void WaveView::BindContext(WndDrawMemoryDC* surface) {
    m_surface = surface;
    m_context = surface->GetContext();
    m_window = surface->Window();
    m_clock.SetWindow(m_window);
    if (m_context != nullptr) {
        m_context->SetBkMode(gdi::TRANSPARENT);
        m_context->SelectObject(m_font);
    }
}

void WaveView::LayoutRects() {
    m_layout.Place(m_surface->GetRect());
}

void WaveView::Initialise(WndDrawMemoryDC* surface, const ViewMargins& margins, int32_t columns,
                          int32_t rows) {
    if (surface == nullptr) {
        return;
    }
    BindContext(surface);
    m_layout.SetMargins(margins);
    LayoutRects();
    SetDivisions(columns, rows);
    tb::dso::GridArgs args;
    args.context = m_context;
    args.rect = m_layout.PlotRect();
    args.rows = m_layout.Rows();
    args.columns = m_layout.Columns();
    args.rowSubdivisions = kSubdivisions;
    args.columnSubdivisions = kSubdivisions;
    args.colour = kGridGrey;
    args.style = 0;
    m_grid.Configure(args);
    Rebuild(true);
    if (HasFrames()) {
        ShowChannels(ChannelChoice::All(), true);
    } else {
        Redraw();
    }
}

void WaveView::Resize(WndDrawMemoryDC* surface, int32_t width, int32_t height) {
    if (surface == nullptr) {
        return;
    }
    BindContext(surface);
    m_grid.Resize(width, height);
    LayoutRects();
    SetDivisions(m_layout.Columns(), m_layout.Rows());
    // The cursors still point at the old surface; they are placed again by the refresh that follows.
    m_select.Detach();
    // Attaching resets every zoom, so the frames kept for theirs need their traces no longer.
    m_traces.ReleaseOthers();
    m_traces.ForEachTrace([this](RenderChannel& trace) {
        trace.AttachPlot(m_layout.Rows(), m_layout.Columns(), m_layout.PlotRect(), m_surface);
    });
    m_filtered.AttachPlot(m_layout, m_surface);
}

void WaveView::SetDivisions(int32_t columns, int32_t rows) {
    // The graticule takes the plot rectangle as it is before its edges move onto the new division lines.
    const gdi::Rect gridRect = m_layout.PlotRect();
    m_layout.SetDivisions(columns, rows);
    if (m_grid.IsConfigured()) {
        tb::dso::GridArgs args = m_grid.Args();
        if (m_context != nullptr) {
            args.context = m_context;
        }
        args.rect = gridRect;
        args.rows = m_layout.Rows();
        args.columns = m_layout.Columns();
        args.style = kGridFullStyle;
        m_grid.Configure(args);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Data and traces

bool WaveView::HasFrames() const {
    return m_document != nullptr && !m_document->frames.empty();
}

const FrameTraces* WaveView::CurrentFrameRecord() const {
    return m_traces.Current();
}

uint32_t WaveView::FrameCount() const {
    return m_traces.FrameCount();
}

void WaveView::DropTracePointers() {
    m_traces.DropSelection();
    m_select.Detach();
    m_filtered.ForgetSources();
}

void WaveView::ResolveFilterSources() {
    // The sources must point at the record's own traces: a conditional with a temporary on one side would
    // hand over a copy that dies at the end of the statement.
    const FrameTraces* record = CurrentFrameRecord();
    if (record != nullptr) {
        m_filtered.ResolveSources(record->traces);
    } else {
        m_filtered.ForgetSources();
    }
}

void WaveView::SetData(const WDDocument* document, DataMode mode) {
    // The frame records point into the previous document; they go before anything can draw them.
    DropTracePointers();
    m_traces.Clear();
    m_clock.Rewind();
    m_document = document;
    m_mode = mode;
    SetCursorsVisible(mode == DataMode::Normal);
    ClearFilteredTraces();
    m_filterCaption.clear();
}

void WaveView::Rebuild(bool useScaleRatio) {
    if (!HasFrames()) {
        return;
    }
    DropTracePointers();
    m_kind = HoldsScreenImages(m_document->info) ? DocumentKind::ScreenImages : DocumentKind::Samples;
    m_traces.Rebuild(m_document->frames, useScaleRatio);
    ResolveFilterSources();
    m_statusText.clear();
}

RenderChannel WaveView::MakeTrace(const WDChannel& channel, bool useScaleRatio) {
    RenderChannel trace;
    trace.Bind(&channel, RenderMode(m_mode), useScaleRatio ? channel.ScaleRatio() : 1.0f,
               RenderFlags(m_kind));
    OnTraceValues(trace.Values());
    SetTraceColour(trace, ChannelTraceColour(channel.Index()));
    trace.AttachPlot(m_layout.Rows(), m_layout.Columns(), m_layout.PlotRect(), m_surface);
    return trace;
}

void WaveView::SetCurrentRecord(size_t index) {
    // The traces of the record that goes may be pointed at from the cursors and the filter sources too.
    if (m_traces.SetCurrent(index)) {
        DropTracePointers();
    }
}

void WaveView::ResetView() {
    m_statusText.clear();
    Rebuild(true);
    ShowChannels(ChannelChoice::All(), false);
    RestoreZoom();
    Present();
}

void WaveView::Refresh(ChannelChoice channels, bool redraw) {
    if (HasFrames()) {
        m_statusText.clear();
        ShowChannels(channels, redraw);
        return;
    }
    EraseClient();
    Redraw();
    if (redraw) {
        Present();
    }
}

void WaveView::ShowChannels(ChannelChoice channels, bool redraw) {
    if (!HasFrames()) {
        return;
    }
    if (channels.IsAll()) {
        m_traces.ShowAll();
    } else {
        // One channel alone is shown at its true scale; while a replay plays the traces stay as they are.
        if (!(m_mode == DataMode::Replay && m_clock.IsPlaying()) && m_shownChannels != channels) {
            Rebuild(false);
        }
        m_traces.ShowChannel(*channels.Index());
    }
    if (!m_clock.IsPlaying()) {
        SetCursorsVisible(m_mode == DataMode::Normal && m_traces.Displayed().size() == 1);
    }
    m_shownChannels = channels;
    if (m_showFiltered) {
        m_traces.AddToDisplay(m_filtered.CopiesFor(m_traces.Displayed()), m_keepOriginals);
        if (!m_keepOriginals) {
            m_traces.ReferToFirstWithScale();
        }
    }
    // The cursors measure in the final window, so they are placed after the common range is applied.
    ApplyCommonYRange();
    if (m_kind != DocumentKind::ScreenImages) {
        ResetCursors();
    }
    EraseClient();
    Redraw();
    if (redraw) {
        Present();
    }
}

void WaveView::ApplyCommonYRange() {
    // All traces share one vertical scale that includes 0 and every trace's whole record. (Replay data and
    // screen images have the instrument's fixed display range; a trace without a scale has no range.)
    if (m_mode == DataMode::Replay || m_kind == DocumentKind::ScreenImages) {
        return;
    }
    // A filtered trace keeps its sources' scale (set when it was added), so a damped signal still looks
    // damped when it is shown alone.
    m_traces.ApplyCommonYRange([this](const RenderChannel* trace) { return m_filtered.Contains(trace); });
}

void WaveView::ShowFrame(size_t index) {
    if (index >= m_traces.Records().size()) {
        return;
    }
    const WDFrame* frame = m_traces.Records()[index].frame;
    if (frame == nullptr || frame->channels.empty()) {
        return;
    }
    SetCurrentRecord(index);
    ResolveFilterSources();
    ShowChannels(m_shownChannels, true);
}

void WaveView::AddFilteredTrace(const WDChannel* channel, int32_t sourceIndex) {
    if (channel == nullptr) {
        return;
    }
    m_filtered.Add(channel, sourceIndex, m_layout, m_surface);
    ResolveFilterSources();
}

void WaveView::ClearFilteredTraces() {
    // Displayed traces may point at the filtered ones: they go from the display with them.
    if (m_traces.RemoveFromDisplay(
            [this](const RenderChannel* trace) { return m_filtered.Contains(trace); })) {
        m_select.Detach();
    }
    m_filtered.Clear();
}

// ---------------------------------------------------------------------------------------------------------
// Surface

void WaveView::EraseClient() {
    if (m_surface != nullptr) {
        m_surface->Erase(m_layout.ClientRect(), false);
    }
}

void WaveView::Present() {
    if (m_surface != nullptr) {
        m_surface->Present();
    }
}

void WaveView::PaintTo(gdi::DC* context) {
    if (m_surface == nullptr) {
        return;
    }
    if (context != nullptr) {
        m_surface->DrawTo(context, m_layout.ClientRect().left, m_layout.ClientRect().top);
    } else {
        m_surface->Present();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Replay

void WaveView::Play(uint32_t periodMs) {
    if (!HasFrames() || m_clock.IsPlaying() || m_window == nullptr) {
        return;
    }
    SetCursorsVisible(false);
    m_clock.Start(periodMs);
}

void WaveView::OnTimer(uintptr_t id) {
    const uint32_t count = FrameCount();
    if (!m_clock.Tick(id, count)) {
        return;
    }
    ShowFrame(m_clock.FrameIndex());
    if (m_frameCallback) {
        m_frameCallback(RECTimerEventArgs(count, m_clock.FrameIndex(), true));
    }
}

void WaveView::Pause() {
    if (!m_clock.IsPlaying()) {
        return;
    }
    SetCursorsVisible(true);
    m_clock.Pause();
    ShowChannels(m_shownChannels, true);
}

void WaveView::Stop() {
    if (!m_clock.IsPlaying()) {
        return;
    }
    m_clock.Stop();
    SetCursorsVisible(true);
    SetCurrentRecord(0);
    ResolveFilterSources();
    if (m_frameCallback) {
        m_frameCallback(RECTimerEventArgs(FrameCount(), 0, false));
    }
    if (HasFrames()) {
        m_statusText.clear();
        ShowChannels(m_shownChannels, true);
    } else {
        EraseClient();
        Redraw();
        if (m_window != nullptr) {
            m_window->InvalidateRect(nullptr);
        }
    }
}

void WaveView::GoToFrame(uint32_t index) {
    if (m_clock.GoTo(index, FrameCount())) {
        ShowFrame(m_clock.FrameIndex());
    }
}

// The hooks the spectrum view overrides; the value texts are in WaveViewFormat.cpp.

void WaveView::OnTraceValues(const TraceValues&) {}

gdi::ColorRef WaveView::GridLineColour() const {
    return kGridGrey;
}
