/*
 * Handles the mouse and setup for two vertical measurement cursors over a reference trace's plot.
 * Reset or Restore binds the surface and trace; until then, after Detach, or while disabled, the
 * mouse handlers return at once. Every move goes through MoveTo, which probes the trace at the
 * point, drags the line to the probed point and stores the sample through UpdateValue. Paint draws
 * both lines, and Save and Restore copy the cursors together with their bound pointers.
 */
#include "workspace/WaveSelect.h"

#include "platform/DC.h"
#include "render/RenderChannel.h"
#include "render/WndDrawMemoryDC.h"

#include <algorithm>

void WaveSelect::OnLButtonDown(uint32_t, gdi::Point& point) {
    if (!Ready()) {
        return;
    }
    // Both can start when their grab zones overlap.
    if (m_cursor1.HitTest(point)) {
        m_cursor1.BeginDrag(true);
    }
    if (m_cursor2.HitTest(point)) {
        m_cursor2.BeginDrag(true);
    }
}

void WaveSelect::OnLButtonUp(uint32_t, gdi::Point& point) {
    if (!Ready()) {
        return;
    }
    // Drags end before the plot test, so a release outside the plot still lets go of both cursors.
    m_cursor1.EndDrag();
    m_cursor2.EndDrag();
    if (!m_reference->PlotRect().Contains(point)) {
        return;
    }
    const int32_t x1 = m_cursor1.StartPoint().x;
    const int32_t x2 = m_cursor2.StartPoint().x;
    // The split uses integer halving: with x1 = 100 and x2 = 150 the midpoint is 125, so a release
    // at x = 125 moves cursor 1 and one at x = 126 moves cursor 2.
    MeasureReferenceLine& chosen = (x2 - x1) / 2 + x1 >= point.x ? m_cursor1 : m_cursor2;
    MoveTo(chosen, point, true);
}

void WaveSelect::OnMouseMove(uint32_t, gdi::Point& point) {
    if (!Ready()) {
        return;
    }
    if (m_cursor1.HitTest(point)) {
        m_cursor1.SetDragCursor(true);
    } else {
        m_cursor2.SetDragCursor(m_cursor2.HitTest(point));
    }
    // The cursors can meet but not cross.
    if (m_cursor1.IsDragging()) {
        // The caller's point is changed in place, so cursor 1 stops at cursor 2's column rather
        // than passing it.
        if (m_cursor2.StartPoint().x < point.x) {
            point.x = m_cursor2.StartPoint().x;
        }
        MoveTo(m_cursor1, point, false);
    }
    if (m_cursor2.IsDragging()) {
        if (point.x < m_cursor1.StartPoint().x) {
            point.x = m_cursor1.StartPoint().x;
        }
        MoveTo(m_cursor2, point, false);
    }
}

int32_t WaveSelect::Reset(WndDrawMemoryDC* surface, RenderChannel* reference) {
    if (surface == nullptr || reference == nullptr) {
        return 0;
    }
    m_surface = surface;
    m_reference = reference;
    gdi::DC* context = surface->GetContext();
    const gdi::Pen pen(1, gdi::ColorFromArgb(m_lineColour));
    const gdi::Rect bounds = reference->PlotRect();
    const gdi::Point centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    const gdi::Point second{centre.x + kSecondCursorOffset, centre.y};
    m_cursor1.Configure(bounds, ReferenceLine::kVertical, &pen, &pen, context, surface->Window());
    m_cursor1.MoveThrough(centre);
    m_cursor1.SetHandleColour(m_handleColour);
    m_cursor2.Configure(bounds, ReferenceLine::kVertical, &pen, &pen, context, surface->Window());
    m_cursor2.MoveThrough(second);
    m_cursor2.SetHandleColour(m_handleColour);
    // Both values are read only after both lines are placed, each from its own start point.
    UpdateValue(reference->ProbePoint(m_cursor1.StartPoint()), m_cursor1);
    UpdateValue(reference->ProbePoint(m_cursor2.StartPoint()), m_cursor2);
    return 1;
}

void WaveSelect::Detach() {
    m_surface = nullptr;
    m_reference = nullptr;
    m_cursor1.EndDrag();
    m_cursor2.EndDrag();
}

void WaveSelect::PlaceAt(int32_t x1, int32_t x2) {
    if (m_surface == nullptr || m_reference == nullptr) {
        return;
    }
    const gdi::Rect bounds = m_reference->PlotRect();
    const int32_t y = (bounds.top + bounds.bottom) / 2;
    MoveTo(m_cursor1, {x1, y}, true);
    MoveTo(m_cursor2, {x2, y}, true);
}

WaveSelect::State WaveSelect::Save() const {
    return {m_surface, m_reference, m_cursor1, m_cursor2, m_enabled};
}

void WaveSelect::Restore(const State& state) {
    m_surface = state.surface;
    m_reference = state.reference;
    m_cursor1 = state.cursor1;
    m_cursor2 = state.cursor2;
    m_enabled = state.enabled;
}

void WaveSelect::UpdateValue(const ValueProbe& probe, MeasureReferenceLine& cursor) {
    if (m_reference == nullptr) {
        return;
    }
    const IndexRange window = m_reference->IndexWindow();
    // The window is half-open: an index equal to `end` is rejected, and the cursor keeps the value
    // it had.
    if (probe.index < window.begin || probe.index >= window.end) {
        return;
    }
    ValueProbe value = probe;
    value.y = m_reference->CodeToY(probe.code);
    // A value outside the visible range pins its handle to the plot's edge on its side; mapped as it is,
    // it would land mirrored inside the plot.
    const ValueRange yWindow = m_reference->YWindow();
    // The bounds are ordered first because the window may hold min above max; with {2, -1}, low is
    // -1 and high is 2, so a value of 5 draws at the pixel of 2.
    const float low = std::min(yWindow.min, yWindow.max);
    const float high = std::max(yWindow.min, yWindow.max);
    value.point = {probe.point.x, m_reference->YToPixel(std::clamp(value.y, low, high))};
    cursor.SetValue(value);
}

void WaveSelect::Paint() {
    // Only the surface and its context are checked here, not the reference trace.
    if (m_surface == nullptr || m_surface->GetContext() == nullptr) {
        return;
    }
    m_cursor1.Paint();
    m_cursor2.Paint();
}

void WaveSelect::MoveTo(MeasureReferenceLine& cursor, gdi::Point point, bool force) {
    // There is no null check on the reference here; every caller checks it first, either through
    // Ready or, in PlaceAt, directly.
    const ValueProbe probe = m_reference->ProbePoint(point);
    cursor.Drag(probe.point, force);
    UpdateValue(probe, cursor);
}
