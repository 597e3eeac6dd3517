/*
 * Builds the zoom rubber band: Begin fixes a start inside the plot, Drag pins the moving corner
 * through EndPoint and stores the normalized band.
 */
#include "workspace/ZoomDrag.h"

void ZoomDrag::Begin(gdi::Point point, const gdi::Rect& plot, BandAxes axes) {
    if (!plot.Contains(point)) {
        return;
    }
    // Pinning the start to the top here and the end to the bottom in EndPoint makes the band span
    // the full height.
    if (!axes.y) {
        point.y = plot.top;
    } else if (!axes.x) {
        point.x = plot.left;
    }
    m_dragging = true;
    m_start = point;
    m_band = {};
}

gdi::Point ZoomDrag::EndPoint(gdi::Point point, const gdi::Rect& plot, BandAxes axes) {
    if (!axes.y) {
        point.y = plot.bottom;
    } else if (!axes.x) {
        point.x = plot.right;
    }
    return point;
}

gdi::Rect ZoomDrag::Drag(gdi::Point point, const gdi::Rect& plot, BandAxes axes) {
    const gdi::Point end = EndPoint(point, plot, axes);
    m_band = gdi::Rect{m_start.x, m_start.y, end.x, end.y}.Normalized();
    return m_band;
}
