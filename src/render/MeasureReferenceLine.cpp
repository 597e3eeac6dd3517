#include "render/MeasureReferenceLine.h"

void MeasureReferenceLine::DrawLine(gdi::DC& context) {
    if (m_orientation != kVertical) {
        return;
    }
    gdi::ScopedSelect<gdi::Brush> brush(context, gdi::Brush::Null());
    const gdi::Point handle = m_value.point;
    context.MoveTo(m_start);
    context.LineTo(handle.x, handle.y - kHandleRadius);
    DrawHandle(context, gdi::Rect{handle.x - kHandleRadius, handle.y - kHandleRadius,
                                  handle.x + kHandleRadius, handle.y + kHandleRadius});
    context.MoveTo(handle.x, handle.y + kHandleRadius);
    context.LineTo(m_end);
}

void MeasureReferenceLine::DrawHandle(gdi::DC& context, const gdi::Rect& rect) {
    gdi::ScopedSelect<gdi::Pen> pen(context, gdi::Pen(1, gdi::ColorFromArgb(m_handleColour)));
    context.RoundRect(rect, gdi::Point{rect.Width(), rect.Height()});
}
