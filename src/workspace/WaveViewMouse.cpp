// The left button on a WaveView: in measure mode it moves the measurement cursors, in zoom mode it drags a
// rubber band whose rectangle the displayed traces zoom to; the mouse modes, zoom reset and the cursors'
// placement after a zoom.

#include "platform/StringTable.h"
#include "platform/WindowHost.h"
#include "workspace/WaveView.h"

namespace {

constexpr gdi::ColorRef kYellow = gdi::Rgb(255, 255, 0);

} // namespace

void WaveView::SharePointerMode(PointerMode* shared) {
    m_pointerMode = shared != nullptr ? shared : &m_ownPointerMode;
}

void WaveView::SetZoomAxis(ZoomAxis axis) {
    m_pointerMode->mouseMode = MouseMode::Zoom;
    m_pointerMode->zoomAxis = axis;
}

void WaveView::SetMouseMode(MouseMode mode) {
    m_pointerMode->mouseMode = mode;
}

ZoomDrag::BandAxes WaveView::BandAxes() const {
    ZoomDrag::BandAxes axes;
    if (m_pointerMode->zoomAxis == ZoomAxis::X) {
        axes.y = false;
    } else if (m_pointerMode->zoomAxis == ZoomAxis::Y) {
        axes.x = false;
    }
    return axes;
}

void WaveView::OnLButtonDown(uint32_t flags, gdi::Point& point) {
    if (m_window != nullptr) {
        m_window->SetCapture();
    }
    if (!HasFrames()) {
        return;
    }
    if (m_pointerMode->mouseMode == MouseMode::Measure) {
        m_select.OnLButtonDown(flags, point);
        return;
    }
    if (m_pointerMode->mouseMode == MouseMode::Zoom) {
        m_zoomDrag.Begin(point, m_layout.PlotRect(), BandAxes());
    }
}

void WaveView::OnMouseMove(uint32_t flags, gdi::Point& point) {
    if (!HasFrames()) {
        return;
    }
    point = m_layout.ClampToPlot(point);
    if (m_pointerMode->mouseMode == MouseMode::Measure) {
        // The cursors move first, so the picture presented shows them where the mouse is.
        m_select.OnMouseMove(flags, point);
        EraseClient();
        Redraw();
        Present();
        return;
    }
    if (m_pointerMode->mouseMode == MouseMode::Zoom && m_zoomDrag.IsDragging()) {
        EraseClient();
        Redraw();
        point = ZoomDrag::EndPoint(point, m_layout.PlotRect(), BandAxes());
        const gdi::Rect band = m_zoomDrag.Drag(point, m_layout.PlotRect(), BandAxes());
        if (m_context != nullptr) {
            m_context->Draw3dRect(band, kYellow, kYellow);
        }
        if (m_traces.Reference() != nullptr) {
            m_zoomDrag.SetStartValue(m_traces.Reference()->ProbePoint(m_zoomDrag.Start()));
        }
        Present();
    }
}

void WaveView::OnLButtonUp(uint32_t flags, gdi::Point& point) {
    if (HasFrames()) {
        if (m_pointerMode->mouseMode == MouseMode::Measure) {
            EraseClient();
            m_select.OnLButtonUp(flags, point);
            Redraw();
            Present();
        } else if (m_pointerMode->mouseMode == MouseMode::Zoom && m_zoomDrag.HasBand()) {
            EraseClient();
            const gdi::Point end =
                ZoomDrag::EndPoint(m_layout.ClampToPlot(point), m_layout.PlotRect(), BandAxes());
            if (m_traces.Reference() != nullptr) {
                ZoomTraces(m_zoomDrag.StartValue(), m_traces.Reference()->ProbePoint(end));
            }
            Redraw();
            Present();
        }
    }
    // The rubber band ends with the button whatever the mode is now: a key may have switched to measure
    // mode during the drag.
    m_zoomDrag.End();
    if (m_window != nullptr) {
        m_window->ReleaseCapture();
    }
}

void WaveView::ZoomTraces(const ValueProbe& start, const ValueProbe& end) {
    // A screen image is painted whole: a zoomed window would label axes the picture does not have.
    if (m_kind == DocumentKind::ScreenImages) {
        return;
    }
    // A replay shows each frame in the window it had when it was last on screen (its traces are not reset
    // when it is shown again), so a zoomed frame keeps its traces when the replay moves on.
    if (m_mode == DataMode::Replay) {
        m_traces.KeepCurrent();
    }
    for (RenderChannel* trace : m_traces.Displayed()) {
        if (!trace->HasScale()) {
            continue; // nothing drawn, nothing to zoom
        }
        if (trace->ZoomAndLayout(start, end)) {
            m_statusText.clear();
        } else {
            // At least two samples per division: the traces before this one keep their new window.
            m_statusText = LoadString(StringId::ZoomInToTheLimit);
            break;
        }
    }
    ResetCursors();
}

void WaveView::ZoomReset() {
    m_pointerMode->mouseMode = MouseMode::Zoom;
    m_statusText.clear();
    RestoreZoom();
    EraseClient();
    Redraw();
    Present();
}

void WaveView::RestoreZoom() {
    if (m_kind == DocumentKind::ScreenImages) {
        return;
    }
    m_statusText.clear();
    for (RenderChannel* trace : m_traces.Displayed()) {
        trace->RestoreHome();
    }
    ResetCursors();
}

void WaveView::ResetCursors() {
    if (m_surface == nullptr || m_traces.Reference() == nullptr) {
        m_select.Detach();
        return;
    }
    m_select.Reset(m_surface, m_traces.Reference());
}
