#pragma once

#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Our replacement of the GDI device context: a rasteriser with GDI's pixel rules drawing into a Bitmap.
// Everything lives in namespace gdi; the names of operations and flags are the platform's.
namespace gdi {

// A pen: solid with a width of one pixel or more, or the null pen that draws no line.
class Pen {
public:
    enum class Style { Solid, Null };

    // The stock black pen of a new context.
    Pen() = default;
    // A solid pen; a width below 1 draws one pixel wide, as a cosmetic pen does.
    Pen(int32_t width, ColorRef color) : m_width(width < 1 ? 1 : width), m_color(color) {}
    static Pen Solid(int32_t width, ColorRef color) { return Pen(width, color); }
    static Pen Null() {
        Pen p;
        p.m_style = Style::Null;
        return p;
    }

    Style GetStyle() const { return m_style; }
    bool IsNull() const { return m_style == Style::Null; }
    int32_t Width() const { return m_width; }
    ColorRef Color() const { return m_color; }

    friend bool operator==(const Pen& a, const Pen& b) {
        return a.m_style == b.m_style && a.m_width == b.m_width && a.m_color == b.m_color;
    }
    friend bool operator!=(const Pen& a, const Pen& b) { return !(a == b); }

private:
    Style m_style = Style::Solid;
    int32_t m_width = 1;
    ColorRef m_color = Rgb(0, 0, 0);
};

// A brush: solid, or the null (hollow) brush that fills nothing.
class Brush {
public:
    enum class Style { Solid, Null };

    // The stock white brush of a new context.
    Brush() = default;
    explicit Brush(ColorRef color) : m_color(color) {}
    static Brush Solid(ColorRef color) { return Brush(color); }
    // The stock NULL_BRUSH.
    static Brush Null() {
        Brush b;
        b.m_style = Style::Null;
        return b;
    }

    Style GetStyle() const { return m_style; }
    bool IsNull() const { return m_style == Style::Null; }
    ColorRef Color() const { return m_color; }

    friend bool operator==(const Brush& a, const Brush& b) {
        return a.m_style == b.m_style && a.m_color == b.m_color;
    }
    friend bool operator!=(const Brush& a, const Brush& b) { return !(a == b); }

private:
    Style m_style = Style::Solid;
    ColorRef m_color = Rgb(255, 255, 255);
};

// Background modes: a transparent text background, or an opaque one painted in the background colour.
enum BkMode : int32_t { TRANSPARENT = 1, OPAQUE = 2 };

// DrawText flags (the platform's values). Text is always a single line; DT_SINGLELINE is accepted and
// implied, '&' is never a prefix character (DT_NOPREFIX is implied).
enum : uint32_t {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_SINGLELINE = 0x0020,
    DT_NOCLIP = 0x0100,
    DT_CALCRECT = 0x0400,
    DT_NOPREFIX = 0x0800,
};

// Raster operations of BitBlt: only the plain copy.
enum RasterOp : uint32_t { SRCCOPY = 0x00CC0020 };

// A device context drawing into a Bitmap: either one it refers to (a memory context with a selected
// bitmap; the bitmap must outlive the selection) or one it owns (made with a size). A context without a
// bitmap accepts every call and draws nothing.
//
// State as a new GDI context has it: black solid pen of width 1, white solid brush, font "Arial" cell
// height 16, text colour black, background colour white, background mode OPAQUE, position (0, 0).
//
// Pixel rules (GDI's):
// - A line of a 1-pixel pen covers the pixels of the grid-intersection ("diamond") rule from its start
//   point up to but excluding its end point: one pixel per column for lines flatter than 45 degrees, one
//   per row for steeper ones; where the ideal line passes exactly half-way between two pixels the upper
//   (for a flat line) or left (for a steep line) one is taken, whichever way the line runs. LineTo and
//   each segment of Polyline follow this rule, so a polyline of N points draws N-1 segments and leaves
//   its last point unset.
// - A line of a wider pen stamps a round dot of the pen's width (the pixels whose centres lie within
//   width/2 of the stamp centre, centred on the pixel for odd widths and on its top-left corner for even
//   ones) at every pixel of that 1-pixel path; the end point is excluded as well. This is close to GDI's
//   geometric pens with round caps and joins, not pixel-exact.
// - Rectangles cover left..right-1 and top..bottom-1.
// - Everything clips to the bitmap. Lines are clipped before they are stepped, so coordinates far outside
//   cost no more than the visible part.
class DC {
public:
    // A context without a bitmap.
    DC() = default;
    // A memory context with `bitmap` selected (may be null).
    explicit DC(Bitmap* bitmap) : m_bitmap(bitmap) {}
    // A context that owns a new black bitmap of the given size.
    DC(int32_t width, int32_t height);

    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // The bitmap drawn into (null when none); SelectBitmap returns the previous one.
    Bitmap* GetBitmap() const { return m_bitmap; }
    Bitmap* SelectBitmap(Bitmap* bitmap);
    // The size of the bitmap drawn into, (0, 0) without one.
    Size GetSize() const;

    // Selection of drawing objects: each returns the object it replaces, to restore it afterwards.
    Pen SelectObject(const Pen& pen);
    Brush SelectObject(const Brush& brush);
    Font SelectObject(const Font& font);
    const Pen& GetPen() const { return m_pen; }
    const Brush& GetBrush() const { return m_brush; }
    const Font& GetFont() const { return m_font; }

    ColorRef SetTextColor(ColorRef color);
    ColorRef GetTextColor() const { return m_textColor; }
    ColorRef SetBkColor(ColorRef color);
    ColorRef GetBkColor() const { return m_bkColor; }
    BkMode SetBkMode(BkMode mode);
    BkMode GetBkMode() const { return m_bkMode; }

    // Current position; MoveTo returns the previous one.
    Point MoveTo(int32_t x, int32_t y);
    Point MoveTo(Point p) { return MoveTo(p.x, p.y); }
    Point GetCurrentPosition() const { return m_position; }
    // A line with the current pen from the current position to (x, y), which becomes the current
    // position. Returns true (as the platform does) even when nothing was visible.
    bool LineTo(int32_t x, int32_t y);
    bool LineTo(Point p) { return LineTo(p.x, p.y); }
    // Segments between consecutive points with the current pen; the current position is neither used
    // nor changed. Fewer than two points draw nothing.
    bool Polyline(const Point* points, int32_t count);
    bool Polyline(const std::vector<Point>& points) {
        return Polyline(points.data(), int32_t(points.size()));
    }

    // Sets one pixel; SetPixel returns the colour set (kInvalidColor outside), SetPixelV whether it was
    // inside. GetPixel returns kInvalidColor outside the bitmap.
    ColorRef SetPixel(int32_t x, int32_t y, ColorRef color);
    bool SetPixelV(int32_t x, int32_t y, ColorRef color);
    ColorRef GetPixel(int32_t x, int32_t y) const;

    // Paints the rectangle (normalised first, so a negative width or height still paints) in the colour.
    // Like the framework's CDC::FillSolidRect it leaves the background colour set to `color`.
    void FillSolidRect(const Rect& rect, ColorRef color);
    void FillSolidRect(int32_t x, int32_t y, int32_t cx, int32_t cy, ColorRef color);
    // A one-pixel frame inside the rectangle: top and left edges in topLeft, right and bottom edges in
    // bottomRight (which also takes the top-right and bottom-left corner pixels), as CDC::Draw3dRect.
    void Draw3dRect(const Rect& rect, ColorRef topLeft, ColorRef bottomRight);
    void Draw3dRect(int32_t x, int32_t y, int32_t cx, int32_t cy, ColorRef topLeft, ColorRef bottomRight);

    // A rectangle outlined with the pen and filled with the brush; the figure covers left..right-1 and
    // top..bottom-1.
    bool Rectangle(const Rect& rect);
    // A closed polygon filled with the brush (alternate / even-odd rule, pixel centres inside) and outlined
    // with the pen through every point and back to the first.
    bool Polygon(const Point* points, int32_t count);
    bool Polygon(const std::vector<Point>& points) { return Polygon(points.data(), int32_t(points.size())); }
    // A rectangle with elliptic corners of the given ellipse width and height, outlined with the pen (its
    // width inwards) and filled with the brush (the null brush leaves it hollow). The figure covers
    // left..right-1 and top..bottom-1; an ellipse as large as the rectangle gives an ellipse (a circle for
    // a square).
    bool RoundRect(const Rect& rect, Point ellipse);
    bool RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ellipseWidth,
                   int32_t ellipseHeight) {
        return RoundRect(Rect{left, top, right, bottom}, Point{ellipseWidth, ellipseHeight});
    }

    // Draws a single line of UTF-8 text in the rectangle with the current font, text colour and background
    // mode, aligned by the DT_ flags and clipped to the rectangle unless DT_NOCLIP. With DT_CALCRECT it
    // draws nothing and sets rect.right = left + text width and rect.bottom = top + cell height. Returns
    // the text height, or with DT_VCENTER / DT_BOTTOM the offset from rect.top to the bottom of the text;
    // 0 when the font is unavailable.
    int32_t DrawText(const std::string& text, Rect& rect, uint32_t format);
    // Draws the text with its cell's top-left corner at (x, y), unclipped but for the bitmap.
    bool TextOut(int32_t x, int32_t y, const std::string& text);
    // The size of the text in the current font (0 x 0 when the font is unavailable).
    Size GetTextExtent(const std::string& text) const;

    // Copies the width x height block at (xSrc, ySrc) of the source context to (x, y) of this one. Only
    // SRCCOPY is supported. Parts of the block outside either bitmap are not copied. Returns false for a
    // missing source or another raster operation. Source and destination may be the same context.
    bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const DC* source, int32_t xSrc,
                int32_t ySrc, uint32_t rop);

private:
    // The rows of a round pen dot: for each dy from -(width / 2), the dx span [first, last].
    struct DotRow {
        int32_t dy;
        int32_t first;
        int32_t last;
    };
    static std::vector<DotRow> MakeDot(int32_t width);

    void DrawLineSegment(Point from, Point to);
    void FillRectClipped(Rect rect, ColorRef color);
    void DrawTextAt(int32_t x, int32_t y, const std::vector<PlacedGlyph>& glyphs, int32_t width,
                    const FontMetrics& metrics, const Rect& clip);

    std::unique_ptr<Bitmap> m_owned;
    Bitmap* m_bitmap = nullptr;
    Pen m_pen;
    Brush m_brush;
    Font m_font;
    ColorRef m_textColor = Rgb(0, 0, 0);
    ColorRef m_bkColor = Rgb(255, 255, 255);
    BkMode m_bkMode = OPAQUE;
    Point m_position;
    std::vector<PlacedGlyph> m_glyphScratch;
    int32_t m_dotWidth = 0; // the pen width m_dot was made for
    std::vector<DotRow> m_dot;
};

// Selects a pen, brush or font into a context for the life of the guard and restores the previous one:
//     gdi::ScopedSelect keep(dc, gdi::Pen(1, colour));
template <class Object> class ScopedSelect {
public:
    ScopedSelect(DC& dc, const Object& object) : m_dc(dc), m_previous(dc.SelectObject(object)) {}
    ~ScopedSelect() { m_dc.SelectObject(m_previous); }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

    const Object& Previous() const { return m_previous; }

private:
    DC& m_dc;
    Object m_previous;
};

} // namespace gdi
