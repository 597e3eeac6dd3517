#include "render/ReferenceLine.h"

#include "platform/WindowHost.h"

#include <algorithm>

void ReferenceLine::Configure(const gdi::Rect& bounds, int32_t orientation, const gdi::Pen* linePen,
                              const gdi::Pen* secondPen, gdi::DC* context, WindowHost* window) {
    if (context == nullptr) {
        return;
    }
    m_bounds = bounds;
    m_orientation = orientation;
    if (linePen != nullptr) {
        m_linePen = *linePen;
        m_penWidth = linePen->Width();
        if (secondPen != nullptr) {
            m_secondPen = *secondPen;
        }
    } else {
        m_penWidth = 2;
        m_linePen = gdi::Pen(2, gdi::Rgb(255, 0, 0));
    }
    m_context = context;
    m_window = window;
}

int32_t ReferenceLine::MoveThrough(gdi::Point point) {
    const int32_t half = HitTolerance() / 2;
    if (m_orientation == kVertical) {
        // Below left gives left, at or beyond right gives right − 1.
        const int32_t x = std::max(m_bounds.left, std::min(point.x, m_bounds.right - 1));
        m_start = {x, m_bounds.top};
        m_end = {x, m_bounds.bottom};
        m_hitRect = {x - half, m_bounds.top, x + half, m_bounds.bottom};
        return half;
    }
    if (m_orientation == kHorizontal) {
        const int32_t y = std::max(m_bounds.top, std::min(point.y, m_bounds.bottom - 1));
        m_start = {m_bounds.left, y};
        m_end = {m_bounds.right, y};
        m_hitRect = {m_bounds.left, y - half, m_bounds.right, y + half};
        return half;
    }
    return HitTolerance();
}

void ReferenceLine::Drag(gdi::Point point, bool force) {
    if (m_dragging || force) {
        MoveThrough(point);
    }
}

bool ReferenceLine::HitTest(gdi::Point point) const {
    return m_hitRect.Contains(point);
}

void ReferenceLine::BeginDrag(bool flag) {
    m_dragging = flag;
    SetDragCursor(flag);
}

void ReferenceLine::EndDrag() {
    if (m_dragging) {
        m_dragging = false;
        SetDragCursor(false);
    }
}

void ReferenceLine::SetDragCursor(bool over) {
    if (m_window == nullptr) {
        return;
    }
    if (!over) {
        m_window->SetCursor(CursorShape::Arrow);
    } else if (m_orientation == kVertical) {
        m_window->SetCursor(CursorShape::SizeWE);
    } else if (m_orientation == kHorizontal) {
        m_window->SetCursor(CursorShape::SizeNS);
    }
}

void ReferenceLine::Paint() {
    if (m_context == nullptr) {
        return;
    }
    gdi::ScopedSelect<gdi::Pen> pen(*m_context, m_linePen);
    DrawLine(*m_context);
}

void ReferenceLine::DrawLine(gdi::DC& context) {
    if (m_orientation != kVertical && m_orientation != kHorizontal) {
        return;
    }
    context.SetBkMode(gdi::TRANSPARENT);
    context.MoveTo(m_start);
    context.LineTo(m_end);
}
