#pragma once

#include "platform/Geometry.h"
#include "render/PageSpaceRect.h"

#include <cstdint>
#include <vector>

// Distances from the client rectangle's edges to the plot rectangle, in pixels.
struct ViewMargins {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Where a view's plot lies in its window: the client rectangle, the plot rectangle inside the margins, the
// graticule's shape and the pixel positions of its division lines. The plot's right and bottom edges are
// snapped to the last division lines, so the frame and the grid meet exactly.
class PlotLayout {
public:
    // A graticule shape a file may ask for; anything else falls back to the initial 14 x 8, so a damaged
    // header can neither divide by zero nor make millions of grid dots.
    static constexpr int32_t kMaxDivisions = 100;
    static constexpr int32_t kDefaultColumns = 14;
    static constexpr int32_t kDefaultRows = 8;

    void SetMargins(const ViewMargins& margins) { m_margins = margins; }
    // A new client rectangle: the plot rectangle becomes the client less the margins (its division lines
    // are placed by the SetDivisions that follows).
    void Place(const gdi::Rect& client);
    // A new graticule shape (a shape out of range gives the default one): division lines across the current
    // plot rectangle, whose right and bottom edges then move onto the last lines.
    void SetDivisions(int32_t columns, int32_t rows);

    // The point moved onto the plot rectangle (edges included).
    gdi::Point ClampToPlot(gdi::Point point) const;
    // The four margin rectangles between the client and the plot.
    tb::PageSpaceRect MarginRects() const;

    const gdi::Rect& ClientRect() const { return m_clientRect; }
    const gdi::Rect& PlotRect() const { return m_plotRect; }
    const ViewMargins& Margins() const { return m_margins; }
    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }
    // Left to right, from the plot's left edge to its right edge.
    const std::vector<int32_t>& VerticalLines() const { return m_verticalLines; }
    // Bottom to top, from the plot's bottom edge to its top edge.
    const std::vector<int32_t>& HorizontalLines() const { return m_horizontalLines; }

private:
    gdi::Rect m_clientRect;
    gdi::Rect m_plotRect;
    ViewMargins m_margins;
    int32_t m_columns = kDefaultColumns;
    int32_t m_rows = kDefaultRows;
    std::vector<int32_t> m_verticalLines;
    std::vector<int32_t> m_horizontalLines;
};
