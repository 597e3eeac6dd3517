// WaveView: drawing the view at another size, for pictures, without disturbing what the window shows.

#include "workspace/WaveView.h"

#include "render/WndDrawMemoryDC.h"

#include <algorithm>

namespace {

// Whether the trace shows another window than its home window: the user zoomed it.
bool IsZoomed(const RenderChannel& trace) {
    const TraceWindow& home = trace.HomeWindow();
    const ValueRange x = trace.XWindow();
    const ValueRange y = trace.YWindow();
    return x.min != home.x.min || x.max != home.x.max || y.min != home.y.min || y.max != home.y.max;
}

// A zoomed trace shows the same part of its record at the new size; the rest follow the new layout.
void KeepZoom(const RenderChannel& saved, RenderChannel& trace) {
    if (trace.HasScale() && IsZoomed(saved) && trace.SetValueWindow(saved.XWindow(), saved.YWindow())) {
        trace.Layout();
    }
}

// A column of one plot at the same place relative to another plot.
int32_t SamePlace(int32_t x, const gdi::Rect& from, const gdi::Rect& to) {
    if (from.Width() <= 0) {
        return to.left;
    }
    return to.left + static_cast<int32_t>(int64_t(x - from.left) * to.Width() / from.Width());
}

// Whether the cursors are where WaveSelect::Reset puts them on the plot: not moved since.
bool AtStart(const WaveSelect::State& cursors) {
    const gdi::Rect& plot = cursors.cursor1.Bounds();
    const int32_t centre = (plot.left + plot.right) / 2;
    return cursors.cursor1.StartPoint().x == centre &&
           cursors.cursor2.StartPoint().x ==
               std::min(centre + WaveSelect::kSecondCursorOffset, plot.right - 1);
}

} // namespace

void WaveView::LayOut(WndDrawMemoryDC* surface, int32_t width, int32_t height) {
    BindContext(surface);
    m_grid.Resize(width, height);
    LayoutRects();
    SetDivisions(m_layout.Columns(), m_layout.Rows());
    m_select.Detach();
    m_traces.ForEachCurrentTrace([this](RenderChannel& trace) {
        trace.AttachPlot(m_layout.Rows(), m_layout.Columns(), m_layout.PlotRect(), m_surface);
    });
    m_filtered.AttachPlot(m_layout, m_surface);
}

void WaveView::DrawOn(WndDrawMemoryDC* surface, int32_t width, int32_t height) {
    if (surface == nullptr || m_surface == nullptr) {
        return;
    }
    // Everything the layout changes, to be put back as it was.
    WndDrawMemoryDC* const own = m_surface;
    const PlotLayout layout = m_layout;
    const tb::dso::GridRender grid = m_grid;
    const TraceSet::Snapshot traces = m_traces.Save();
    const std::map<int32_t, RenderChannel> copies = m_filtered.Traces();
    const WaveSelect::State cursors = m_select.Save();
    const std::string status = m_statusText;

    LayOut(surface, width, height);
    if (HasFrames()) {
        // The same channels again: home windows and the common vertical range for this size, the cursors at
        // their start.
        ShowChannels(m_shownChannels, false);
        size_t k = 0;
        m_traces.ForEachCurrentTrace([&](RenderChannel& trace) {
            if (k < traces.traces.size()) {
                KeepZoom(traces.traces[k++], trace);
            }
        });
        m_filtered.ForEachTrace([&](int32_t source, RenderChannel& trace) {
            const auto saved = copies.find(source);
            if (saved != copies.end()) {
                KeepZoom(saved->second, trace);
            }
        });
        // Cursors the user moved keep their place relative to the plot; cursors where the view put them
        // stay where a window of this size puts them.
        if (cursors.reference != nullptr && m_select.Reference() != nullptr && !AtStart(cursors)) {
            const gdi::Rect from = cursors.cursor1.Bounds();
            const gdi::Rect to = m_select.Cursor1().Bounds();
            m_select.PlaceAt(SamePlace(cursors.cursor1.StartPoint().x, from, to),
                             SamePlace(cursors.cursor2.StartPoint().x, from, to));
        }
    }
    m_statusText = status;
    EraseClient();
    Redraw();

    BindContext(own);
    m_layout = layout;
    m_grid = grid;
    m_traces.Restore(traces);
    m_filtered.RestoreTraces(copies);
    m_select.Restore(cursors);
    m_statusText = status;
}
