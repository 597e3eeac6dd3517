#include "workspace/PlotLayout.h"

#include "render/PixelMath.h"

#include <algorithm>

void PlotLayout::Place(const gdi::Rect& client) {
    m_clientRect = client;
    m_plotRect = {client.left + m_margins.left, client.top + m_margins.top, client.right - m_margins.right,
                  client.bottom - m_margins.bottom};
}

void PlotLayout::SetDivisions(int32_t columns, int32_t rows) {
    if (columns < 1 || columns > kMaxDivisions || rows < 1 || rows > kMaxDivisions) {
        columns = kDefaultColumns;
        rows = kDefaultRows;
    }
    m_columns = columns;
    m_rows = rows;
    const float dx = static_cast<float>(m_plotRect.right - m_plotRect.left) / static_cast<float>(columns);
    const float dy = static_cast<float>(m_plotRect.bottom - m_plotRect.top) / static_cast<float>(rows);
    m_verticalLines.assign(1, m_plotRect.left);
    for (int32_t k = 1; k <= columns; ++k) {
        m_verticalLines.push_back(tb::TruncToInt32(static_cast<float>(k) * dx) + m_plotRect.left);
    }
    m_horizontalLines.assign(1, m_plotRect.top);
    for (int32_t i = 1; i <= rows; ++i) {
        m_horizontalLines.push_back(tb::TruncToInt32(static_cast<float>(i) * dy) + m_plotRect.top);
    }
    std::reverse(m_horizontalLines.begin(), m_horizontalLines.end());
    m_plotRect.right = m_verticalLines.back();
    m_plotRect.bottom = m_horizontalLines.front();
}

gdi::Point PlotLayout::ClampToPlot(gdi::Point point) const {
    point.x = std::max(m_plotRect.left, std::min(point.x, m_plotRect.right));
    point.y = std::max(m_plotRect.top, std::min(point.y, m_plotRect.bottom));
    return point;
}

tb::PageSpaceRect PlotLayout::MarginRects() const {
    tb::PageSpaceRect margins;
    margins.Compute(m_clientRect, m_plotRect);
    return margins;
}
