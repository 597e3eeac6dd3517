#pragma once

#include "platform/Geometry.h"

namespace tb {

// The four margin rectangles between a client rectangle and the plot rectangle inside it: where the views
// put their axis labels and what they erase after drawing the traces.
class PageSpaceRect {
public:
    PageSpaceRect() = default;
    virtual ~PageSpaceRect() = default;
    PageSpaceRect(const PageSpaceRect&) = default;
    PageSpaceRect& operator=(const PageSpaceRect&) = default;

    // Left and right margins run the full client height; the top and bottom ones span the plot's width.
    // The right and bottom margins start one pixel beyond the plot's right and bottom edges, which the
    // graticule frame covers.
    virtual void Compute(const gdi::Rect& client, const gdi::Rect& plot);

    const gdi::Rect& Left() const { return m_left; }
    const gdi::Rect& Top() const { return m_top; }
    const gdi::Rect& Right() const { return m_right; }
    const gdi::Rect& Bottom() const { return m_bottom; }

private:
    gdi::Rect m_left;
    gdi::Rect m_top;
    gdi::Rect m_right;
    gdi::Rect m_bottom;
};

} // namespace tb
