#pragma once

#include "platform/DC.h"
#include "platform/Geometry.h"

#include <cstdint>

class WindowHost;

// A straight horizontal or vertical line across a bounding rectangle that the user grabs and drags with the
// mouse. It keeps its end points, a grab zone around itself, a dragging flag and its pen, and sets the
// mouse cursor shape of its window while the mouse is over it.
class ReferenceLine {
public:
    static constexpr int32_t kHorizontal = 0;
    static constexpr int32_t kVertical = 1;

    ReferenceLine() = default;
    virtual ~ReferenceLine() = default;
    ReferenceLine(const ReferenceLine&) = default;
    ReferenceLine& operator=(const ReferenceLine&) = default;

    // Sets the bounds, orientation, pens and context. Nothing at all without a context. Without a line
    // pen the line is red and 2 pixels wide. `window` receives the cursor shapes (none when null).
    void Configure(const gdi::Rect& bounds, int32_t orientation, const gdi::Pen* linePen,
                   const gdi::Pen* secondPen, gdi::DC* context, WindowHost* window = nullptr);
    // Moves the line through the point, held inside the bounds (right and bottom edges excluded). Returns
    // half the hit tolerance; for an orientation other than 0 or 1 nothing moves and the whole tolerance is
    // returned.
    int32_t MoveThrough(gdi::Point point);
    // Follows the mouse while dragging, or when forced.
    void Drag(gdi::Point point, bool force);
    // Whether the point lies in the grab zone (right and bottom edges excluded).
    bool HitTest(gdi::Point point) const;
    void BeginDrag(bool flag);
    void EndDrag();
    // The sizing cursor across the line when `over`, the arrow otherwise.
    void SetDragCursor(bool over);
    // Draws the line into the configured context with the line pen.
    void Paint();

    virtual void DrawLine(gdi::DC& context);
    // The width of the grab zone in pixels.
    virtual int32_t HitTolerance() const { return 10; }

    bool IsDragging() const { return m_dragging; }
    gdi::Point StartPoint() const { return m_start; }
    gdi::Point EndPoint() const { return m_end; }
    gdi::Rect HitRect() const { return m_hitRect; }
    const gdi::Rect& Bounds() const { return m_bounds; }
    int32_t Orientation() const { return m_orientation; }
    const gdi::Pen& LinePen() const { return m_linePen; }
    const gdi::Pen& SecondPen() const { return m_secondPen; }
    int32_t PenWidth() const { return m_penWidth; }
    gdi::DC* Context() const { return m_context; }

protected:
    gdi::DC* m_context = nullptr;
    WindowHost* m_window = nullptr;
    int32_t m_penWidth = 0;
    gdi::Pen m_linePen;
    gdi::Pen m_secondPen; // kept beside the line pen; drawing uses the line pen
    gdi::Rect m_bounds;
    int32_t m_orientation = kVertical;
    gdi::Point m_start;
    gdi::Point m_end;
    gdi::Rect m_hitRect;
    bool m_dragging = false;
};
