#pragma once

#include "platform/Geometry.h"
#include "render/ValueProbe.h"

// The rubber band of a zoom: where a drag with the left button started, the rectangle it spans so far and
// the value under its start. Along an axis the zoom does not change, the band spans the whole plot whatever
// the mouse does, so a zoom along x keeps the whole y range and one along y the whole x range.
class ZoomDrag {
public:
    // The axes the band follows the mouse along.
    struct BandAxes {
        bool x = true;
        bool y = true;
    };

    // Starts a band at `point` when it lies in the plot; elsewhere nothing happens. Along an axis it does not
    // follow, the band starts at the plot's top (left) edge.
    void Begin(gdi::Point point, const gdi::Rect& plot, BandAxes axes);
    // The band from its start to `point` (on the plot), which becomes the band; along an axis it does not
    // follow, it ends at the plot's bottom (right) edge.
    gdi::Rect Drag(gdi::Point point, const gdi::Rect& plot, BandAxes axes);
    // The corner a band released at `point` (on the plot) ends at, pinned as Drag pins it.
    static gdi::Point EndPoint(gdi::Point point, const gdi::Rect& plot, BandAxes axes);
    // The drag is over (the button went up, whatever the mouse mode is by then).
    void End() { m_dragging = false; }

    bool IsDragging() const { return m_dragging; }
    // Whether a band with an area was dragged: only that zooms.
    bool HasBand() const { return m_dragging && !m_band.IsEmpty(); }
    gdi::Point Start() const { return m_start; }
    const gdi::Rect& Band() const { return m_band; }

    // The value under the band's start, as the reference trace read it during the drag.
    void SetStartValue(const ValueProbe& value) { m_startValue = value; }
    const ValueProbe& StartValue() const { return m_startValue; }

private:
    bool m_dragging = false;
    gdi::Point m_start;
    gdi::Rect m_band;
    ValueProbe m_startValue;
};
