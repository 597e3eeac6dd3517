#include "platform/DC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gdi {

namespace {

__extension__ typedef __int128 Int128;

// floor(a / b) for b > 0.
template <class T> T FloorDivT(T a, T b) {
    T q = a / b;
    if ((a % b != 0) && (a < 0)) {
        --q;
    }
    return q;
}

// The visible run of a 1-pixel line: its first pixel, how many pixels, and how to step. Each step moves
// one pixel along the major axis; the remainder decides when to move one along the minor axis too.
struct LineWalk {
    int32_t x = 0;
    int32_t y = 0;
    int64_t count = 0;
    bool xMajor = true;
    int32_t majorStep = 1;
    int32_t minorStep = 1;
    int64_t remainder = 0;
    int64_t step = 0;        // added to the remainder at every pixel: 2 dv
    int64_t denominator = 1; // 2n
};

// Visits the pixels of a 1-pixel line from (x0, y0) up to but excluding (x1, y1), as the grid-intersection
// rule lights them, keeping only those inside `clip` (half-open). The line is stepped along its major axis
// u (x for flat lines, y for steep ones); the minor offset at step i is f(i) = ceil((2 i dv - n) / 2n) with
// n = |du|, which rounds to the nearest pixel and takes the smaller coordinate on a tie. The visible steps
// are solved for first from that formula, so a line reaching far outside costs only its visible part.
// Wide is the integer type for the exact bounds: int64_t when every value is small enough, else Int128.
template <class Wide, class Plot>
void StepLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Rect& clip, bool inside, Plot& plot) {
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t u0 = xMajor ? x0 : y0;
    const int64_t v0 = xMajor ? y0 : x0;
    const int64_t du = xMajor ? dx : dy;
    const int64_t dv = xMajor ? dy : dx;
    const int64_t su = du > 0 ? 1 : -1;
    const int64_t n = std::llabs(du);

    int64_t iLo = 0;
    int64_t iHi = n;
    if (!inside) {
        const int64_t uMin = xMajor ? clip.left : clip.top;
        const int64_t uMax = xMajor ? clip.right : clip.bottom;
        const int64_t vMin = xMajor ? clip.top : clip.left;
        const int64_t vMax = xMajor ? clip.bottom : clip.right;
        // Steps whose major coordinate is inside the clip.
        if (su > 0) {
            iLo = std::max(iLo, uMin - u0);
            iHi = std::min(iHi, uMax - u0);
        } else {
            iLo = std::max(iLo, u0 - uMax + 1);
            iHi = std::min(iHi, u0 - uMin + 1);
        }
        if (iLo >= iHi) {
            return;
        }
        // Steps whose minor coordinate is inside: f is monotone, so each bound is one exact division.
        // For dv > 0: f(i) >= K  <=>  i >= floor(n (2K - 1) / 2dv) + 1.
        // For dv < 0: f(i) <  K  <=>  i >= ceil(n (2K - 1) / 2dv).
        auto firstAtLeast = [&](int64_t k) -> int64_t {
            const Wide q = FloorDivT<Wide>(Wide(n) * (Wide(2) * k - 1), Wide(2) * dv) + 1;
            return int64_t(std::clamp<Wide>(q, iLo, iHi));
        };
        auto firstBelow = [&](int64_t k) -> int64_t {
            const Wide q = -FloorDivT<Wide>(Wide(n) * (Wide(2) * k - 1), Wide(-2) * dv);
            return int64_t(std::clamp<Wide>(q, iLo, iHi));
        };
        if (dv == 0) {
            if (v0 < vMin || v0 >= vMax) {
                return;
            }
        } else if (dv > 0) {
            const int64_t first = firstAtLeast(vMin - v0);
            iHi = firstAtLeast(vMax - v0);
            iLo = first;
        } else {
            const int64_t first = firstBelow(vMax - v0);
            iHi = firstBelow(vMin - v0);
            iLo = first;
        }
        if (iLo >= iHi) {
            return;
        }
    }

    // Incremental stepping from iLo: v = v0 + q, remainder r of the exact division in (-2n, 0]. At the
    // start of the line (the usual case) q = 0 and r = -n without dividing.
    LineWalk walk;
    walk.count = iHi - iLo;
    walk.xMajor = xMajor;
    walk.majorStep = int32_t(su);
    walk.minorStep = dv >= 0 ? 1 : -1;
    walk.step = 2 * dv;
    walk.denominator = 2 * n;
    int64_t v = v0;
    walk.remainder = -n;
    if (iLo != 0) {
        const Wide den = Wide(2) * n;
        const Wide num = Wide(2) * iLo * dv - n;
        const Wide q = -FloorDivT<Wide>(-num, den);
        v = v0 + int64_t(q);
        walk.remainder = int64_t(num - q * den);
    }
    const int64_t u = u0 + su * iLo;
    walk.x = int32_t(xMajor ? u : v);
    walk.y = int32_t(xMajor ? v : u);
    plot(walk);
}

// Calls plot(x, y) for every pixel of a walk.
template <class Plot> void ForEachWalkPixel(const LineWalk& walk, Plot&& plot) {
    int32_t x = walk.x;
    int32_t y = walk.y;
    int64_t r = walk.remainder;
    int32_t& major = walk.xMajor ? x : y;
    int32_t& minor = walk.xMajor ? y : x;
    for (int64_t i = 0; i < walk.count; ++i) {
        plot(x, y);
        major += walk.majorStep;
        r += walk.step;
        if (walk.step > 0) {
            if (r > 0) {
                minor += walk.minorStep;
                r -= walk.denominator;
            }
        } else if (r <= -walk.denominator) {
            minor += walk.minorStep;
            r += walk.denominator;
        }
    }
}

// Sets every pixel of a walk that lies inside the bitmap, stepping a pointer. The pointer steps only when
// another pixel follows, so it never points outside the bitmap (the walk holds at least one pixel).
void PaintWalk(Bitmap& bitmap, const LineWalk& walk, uint32_t pixel) {
    const ptrdiff_t stride = bitmap.Width();
    uint32_t* p = bitmap.Row(walk.y) + walk.x;
    const ptrdiff_t majorStep = walk.xMajor ? walk.majorStep : walk.majorStep * stride;
    const ptrdiff_t minorStep = walk.xMajor ? walk.minorStep * stride : walk.minorStep;
    int64_t r = walk.remainder;
    const int64_t step = walk.step;
    const int64_t den = walk.denominator;
    const int64_t count = walk.count;
    if (step > 0) {
        for (int64_t i = 1;; ++i) {
            *p = pixel;
            if (i >= count) {
                break;
            }
            p += majorStep;
            r += step;
            if (r > 0) {
                p += minorStep;
                r -= den;
            }
        }
    } else if (step < 0) {
        for (int64_t i = 1;; ++i) {
            *p = pixel;
            if (i >= count) {
                break;
            }
            p += majorStep;
            r += step;
            if (r <= -den) {
                p += minorStep;
                r += den;
            }
        }
    } else {
        for (int64_t i = 1;; ++i) {
            *p = pixel;
            if (i >= count) {
                break;
            }
            p += majorStep;
        }
    }
}

// Finds the visible run of the line and hands it to plot(const LineWalk&); nothing when none is visible.
template <class Plot>
void WalkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Rect& clip, Plot&& plot) {
    if (clip.IsEmpty() || (x0 == x1 && y0 == y1)) {
        return;
    }
    const bool inside = x0 >= clip.left && x0 < clip.right && y0 >= clip.top && y0 < clip.bottom &&
                        x1 >= clip.left && x1 < clip.right && y1 >= clip.top && y1 < clip.bottom;
    // 64-bit arithmetic is exact while coordinates and clip stay within 2^28 of zero.
    constexpr int64_t kSmall = int64_t(1) << 28;
    const auto small = [&](int64_t value) { return value > -kSmall && value < kSmall; };
    if (small(x0) && small(y0) && small(x1) && small(y1) && small(clip.left) && small(clip.top) &&
        small(clip.right) && small(clip.bottom)) {
        StepLine<int64_t>(x0, y0, x1, y1, clip, inside, plot);
    } else {
        StepLine<Int128>(x0, y0, x1, y1, clip, inside, plot);
    }
}

void FillSpan(Bitmap& bitmap, int32_t y, int32_t x0, int32_t x1, uint32_t pixel) {
    // Fills x0..x1-1 of row y, clipped.
    if (y < 0 || y >= bitmap.Height()) {
        return;
    }
    x0 = std::max(x0, 0);
    x1 = std::min(x1, bitmap.Width());
    if (x0 >= x1) {
        return;
    }
    std::fill(bitmap.Row(y) + x0, bitmap.Row(y) + x1, pixel);
}

uint32_t Blend(uint32_t dst, ColorRef color, uint32_t alpha) {
    const uint32_t inv = 255 - alpha;
    const uint32_t r = (((color >> 16) & 0xFF) * alpha + ((dst >> 16) & 0xFF) * inv + 127) / 255;
    const uint32_t g = (((color >> 8) & 0xFF) * alpha + ((dst >> 8) & 0xFF) * inv + 127) / 255;
    const uint32_t b = ((color & 0xFF) * alpha + (dst & 0xFF) * inv + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Whether the pixel centre (x, y) lies in a box with elliptic corners (radii rx, ry, zero for a square
// corner); the box spans [left, right] x [top, bottom] in continuous coordinates.
bool InsideRoundBox(double x, double y, double left, double top, double right, double bottom, double rx,
                    double ry) {
    if (x < left || x > right || y < top || y > bottom) {
        return false;
    }
    if (rx <= 0.0 || ry <= 0.0) {
        return true;
    }
    const double ex = std::max(0.0, std::max(left + rx - x, x - (right - rx)));
    const double ey = std::max(0.0, std::max(top + ry - y, y - (bottom - ry)));
    if (ex <= 0.0 || ey <= 0.0) {
        return true;
    }
    const double nx = ex / rx;
    const double ny = ey / ry;
    return nx * nx + ny * ny <= 1.0 + 1e-9;
}

} // namespace

std::vector<DC::DotRow> DC::MakeDot(int32_t width) {
    std::vector<DotRow> rows;
    const int32_t lo = -(width / 2);
    const int32_t hi = lo + width - 1;
    const double centreShift = (width % 2 == 0) ? 0.5 : 0.0;
    const double radiusSquared = double(width) * double(width) / 4.0;
    for (int32_t dy = lo; dy <= hi; ++dy) {
        int32_t first = std::numeric_limits<int32_t>::max();
        int32_t last = std::numeric_limits<int32_t>::min();
        for (int32_t dx = lo; dx <= hi; ++dx) {
            const double fx = dx + centreShift;
            const double fy = dy + centreShift;
            if (fx * fx + fy * fy <= radiusSquared + 1e-9) {
                first = std::min(first, dx);
                last = std::max(last, dx);
            }
        }
        if (first <= last) {
            rows.push_back({dy, first, last});
        }
    }
    return rows;
}

DC::DC(int32_t width, int32_t height) : m_owned(std::make_unique<Bitmap>(width, height)) {
    m_bitmap = m_owned.get();
}

Bitmap* DC::SelectBitmap(Bitmap* bitmap) {
    Bitmap* previous = m_bitmap;
    m_bitmap = bitmap;
    return previous;
}

Size DC::GetSize() const {
    return m_bitmap ? m_bitmap->GetSize() : Size{};
}

Pen DC::SelectObject(const Pen& pen) {
    Pen previous = m_pen;
    m_pen = pen;
    return previous;
}

Brush DC::SelectObject(const Brush& brush) {
    Brush previous = m_brush;
    m_brush = brush;
    return previous;
}

Font DC::SelectObject(const Font& font) {
    Font previous = m_font;
    m_font = font;
    return previous;
}

ColorRef DC::SetTextColor(ColorRef color) {
    const ColorRef previous = m_textColor;
    m_textColor = color & 0x00FFFFFFu;
    return previous;
}

ColorRef DC::SetBkColor(ColorRef color) {
    const ColorRef previous = m_bkColor;
    m_bkColor = color & 0x00FFFFFFu;
    return previous;
}

BkMode DC::SetBkMode(BkMode mode) {
    const BkMode previous = m_bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE) {
        m_bkMode = mode;
    }
    return previous;
}

Point DC::MoveTo(int32_t x, int32_t y) {
    const Point previous = m_position;
    m_position = {x, y};
    return previous;
}

bool DC::LineTo(int32_t x, int32_t y) {
    DrawLineSegment(m_position, {x, y});
    m_position = {x, y};
    return true;
}

bool DC::Polyline(const Point* points, int32_t count) {
    if (points == nullptr || count < 2) {
        return false;
    }
    for (int32_t i = 1; i < count; ++i) {
        DrawLineSegment(points[i - 1], points[i]);
    }
    return true;
}

void DC::DrawLineSegment(Point from, Point to) {
    if (m_bitmap == nullptr || m_bitmap->IsEmpty() || m_pen.IsNull()) {
        return;
    }
    Bitmap& bitmap = *m_bitmap;
    const uint32_t pixel = Bitmap::PixelOf(m_pen.Color());
    const int32_t width = m_pen.Width();
    if (width <= 1) {
        WalkLine(from.x, from.y, to.x, to.y, bitmap.Bounds(),
                 [&](const LineWalk& walk) { PaintWalk(bitmap, walk, pixel); });
        return;
    }
    // Wide pen: a round dot at every pixel of the 1-pixel path; the path is clipped to the bitmap grown by
    // the dot's size so dots partly inside are still stamped.
    if (m_dotWidth != width) {
        m_dot = MakeDot(width);
        m_dotWidth = width;
    }
    const Rect grown{-width, -width, bitmap.Width() + width, bitmap.Height() + width};
    WalkLine(from.x, from.y, to.x, to.y, grown, [&](const LineWalk& walk) {
        ForEachWalkPixel(walk, [&](int32_t x, int32_t y) {
            for (const DotRow& row : m_dot) {
                FillSpan(bitmap, y + row.dy, x + row.first, x + row.last + 1, pixel);
            }
        });
    });
}

ColorRef DC::SetPixel(int32_t x, int32_t y, ColorRef color) {
    if (m_bitmap == nullptr || x < 0 || y < 0 || x >= m_bitmap->Width() || y >= m_bitmap->Height()) {
        return kInvalidColor;
    }
    m_bitmap->Row(y)[x] = Bitmap::PixelOf(color);
    return color & 0x00FFFFFFu;
}

bool DC::SetPixelV(int32_t x, int32_t y, ColorRef color) {
    return SetPixel(x, y, color) != kInvalidColor;
}

ColorRef DC::GetPixel(int32_t x, int32_t y) const {
    return m_bitmap ? m_bitmap->GetPixel(x, y) : kInvalidColor;
}

void DC::FillRectClipped(Rect rect, ColorRef color) {
    if (m_bitmap == nullptr) {
        return;
    }
    const Rect r = Rect::Intersect(rect.Normalized(), m_bitmap->Bounds());
    if (r.IsEmpty()) {
        return;
    }
    const uint32_t pixel = Bitmap::PixelOf(color);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        std::fill(m_bitmap->Row(y) + r.left, m_bitmap->Row(y) + r.right, pixel);
    }
}

void DC::FillSolidRect(const Rect& rect, ColorRef color) {
    SetBkColor(color);
    FillRectClipped(rect, color);
}

void DC::FillSolidRect(int32_t x, int32_t y, int32_t cx, int32_t cy, ColorRef color) {
    FillSolidRect(Rect{x, y, x + cx, y + cy}, color);
}

void DC::Draw3dRect(const Rect& rect, ColorRef topLeft, ColorRef bottomRight) {
    Draw3dRect(rect.left, rect.top, rect.Width(), rect.Height(), topLeft, bottomRight);
}

void DC::Draw3dRect(int32_t x, int32_t y, int32_t cx, int32_t cy, ColorRef topLeft, ColorRef bottomRight) {
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

bool DC::Rectangle(const Rect& rect) {
    const Rect r = rect.Normalized();
    if (r.IsEmpty()) {
        return true;
    }
    if (!m_brush.IsNull()) {
        const Rect inside = m_pen.IsNull() ? r : Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        FillRectClipped(inside, m_brush.Color());
    }
    const Point corners[] = {{r.left, r.top},
                             {r.right - 1, r.top},
                             {r.right - 1, r.bottom - 1},
                             {r.left, r.bottom - 1},
                             {r.left, r.top}};
    if (r.Width() == 1 || r.Height() == 1) {
        // A one-pixel-thin figure: its segments have no length in one direction; paint it directly.
        if (!m_pen.IsNull()) {
            FillRectClipped(r, m_pen.Color());
        }
        return true;
    }
    Polyline(corners, 5);
    return true;
}

bool DC::Polygon(const Point* points, int32_t count) {
    if (points == nullptr || count < 2) {
        return false;
    }
    if (m_bitmap != nullptr && !m_bitmap->IsEmpty() && !m_brush.IsNull()) {
        // Alternate fill: pixel (x, y) is inside when a ray from it crosses the outline an odd number of
        // times; edges are half-open in y and spans half-open in x, so shared edges are filled once and
        // right and bottom edges are left out as for rectangles.
        int64_t minY = points[0].y;
        int64_t maxY = points[0].y;
        for (int32_t i = 1; i < count; ++i) {
            minY = std::min<int64_t>(minY, points[i].y);
            maxY = std::max<int64_t>(maxY, points[i].y);
        }
        const int32_t yStart = int32_t(std::max<int64_t>(minY, 0));
        const int32_t yEnd = int32_t(std::min<int64_t>(maxY, m_bitmap->Height()));
        const uint32_t pixel = Bitmap::PixelOf(m_brush.Color());
        std::vector<double> crossings;
        for (int32_t y = yStart; y < yEnd; ++y) {
            crossings.clear();
            for (int32_t i = 0; i < count; ++i) {
                const Point& a = points[i];
                const Point& b = points[(i + 1) % count];
                if ((a.y <= y) == (b.y <= y)) {
                    continue;
                }
                const double t = (double(y) - a.y) / (double(b.y) - a.y);
                crossings.push_back(a.x + t * (double(b.x) - a.x));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const double first = std::ceil(crossings[k]);
                const double end = std::ceil(crossings[k + 1]);
                const double limit = double(m_bitmap->Width());
                const int32_t x0 = int32_t(std::clamp(first, 0.0, limit));
                const int32_t x1 = int32_t(std::clamp(end, 0.0, limit));
                FillSpan(*m_bitmap, y, x0, x1, pixel);
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        DrawLineSegment(points[i], points[(i + 1) % count]);
    }
    return true;
}

bool DC::RoundRect(const Rect& rect, Point ellipse) {
    const Rect r = rect.Normalized();
    if (m_bitmap == nullptr || r.IsEmpty()) {
        return true;
    }
    // The figure's pixel centres run from left to right - 1; its continuous outline lies half a pixel
    // outside them. The pen covers the band between that outline and the same shape shrunk by the pen
    // width; the brush fills what lies inside the band.
    const double rx = std::clamp(double(std::abs(ellipse.x)), 0.0, double(r.Width())) / 2.0;
    const double ry = std::clamp(double(std::abs(ellipse.y)), 0.0, double(r.Height())) / 2.0;
    const double left = r.left - 0.5;
    const double top = r.top - 0.5;
    const double right = r.right - 0.5;
    const double bottom = r.bottom - 0.5;
    const double w = m_pen.IsNull() ? 0.0 : double(m_pen.Width());
    const Rect area = Rect::Intersect(r, m_bitmap->Bounds());
    const uint32_t penPixel = Bitmap::PixelOf(m_pen.Color());
    const uint32_t brushPixel = Bitmap::PixelOf(m_brush.Color());
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = m_bitmap->Row(y);
        for (int32_t x = area.left; x < area.right; ++x) {
            if (!InsideRoundBox(x, y, left, top, right, bottom, rx, ry)) {
                continue;
            }
            const bool inner = InsideRoundBox(x, y, left + w, top + w, right - w, bottom - w,
                                              rx > 0.0 ? std::max(rx - w, 0.0) : 0.0,
                                              ry > 0.0 ? std::max(ry - w, 0.0) : 0.0);
            if (!inner) {
                row[x] = penPixel;
            } else if (!m_brush.IsNull()) {
                row[x] = brushPixel;
            }
        }
    }
    return true;
}

Size DC::GetTextExtent(const std::string& text) const {
    return m_font.GetTextExtent(text);
}

void DC::DrawTextAt(int32_t x, int32_t y, const std::vector<PlacedGlyph>& glyphs, int32_t width,
                    const FontMetrics& metrics, const Rect& clip) {
    if (m_bitmap == nullptr) {
        return;
    }
    const Rect visible = Rect::Intersect(clip, m_bitmap->Bounds());
    if (visible.IsEmpty()) {
        return;
    }
    if (m_bkMode == OPAQUE) {
        FillRectClipped(Rect::Intersect(Rect{x, y, x + width, y + metrics.height}, visible), m_bkColor);
    }
    const int32_t baseline = y + metrics.ascent;
    for (const PlacedGlyph& placed : glyphs) {
        const GlyphBitmap& g = *placed.glyph;
        const int32_t gx = x + placed.x + g.left;
        const int32_t gy = baseline - g.top;
        const int32_t rowFirst = std::max(0, visible.top - gy);
        const int32_t rowEnd = std::min(g.height, visible.bottom - gy);
        const int32_t colFirst = std::max(0, visible.left - gx);
        const int32_t colEnd = std::min(g.width, visible.right - gx);
        for (int32_t row = rowFirst; row < rowEnd; ++row) {
            const uint8_t* coverage = g.coverage.data() + size_t(row) * size_t(g.width);
            // Indexed from the row start: a glyph reaching left of the bitmap must not form a pointer
            // before its first pixel.
            uint32_t* target = m_bitmap->Row(gy + row);
            for (int32_t col = colFirst; col < colEnd; ++col) {
                const uint32_t a = coverage[col];
                if (a == 0) {
                    continue;
                }
                uint32_t& pixel = target[gx + col];
                pixel = a == 255 ? Bitmap::PixelOf(m_textColor) : Blend(pixel, m_textColor, a);
            }
        }
    }
}

int32_t DC::DrawText(const std::string& text, Rect& rect, uint32_t format) {
    if (!m_font.IsAvailable()) {
        if (format & DT_CALCRECT) {
            rect.right = rect.left;
            rect.bottom = rect.top;
        }
        return 0;
    }
    const FontMetrics metrics = m_font.GetMetrics();
    const int32_t width = m_font.Layout(text, m_glyphScratch);
    if (format & DT_CALCRECT) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + metrics.height;
        return metrics.height;
    }
    int32_t x = rect.left;
    if (format & DT_CENTER) {
        x = rect.left + (rect.Width() - width) / 2;
    } else if (format & DT_RIGHT) {
        x = rect.right - width;
    }
    int32_t y = rect.top;
    if (format & DT_VCENTER) {
        y = rect.top + (rect.Height() - metrics.height) / 2;
    } else if (format & DT_BOTTOM) {
        y = rect.bottom - metrics.height;
    }
    const Rect clip =
        (format & DT_NOCLIP)
            ? Rect{std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::min() / 2,
                   std::numeric_limits<int32_t>::max() / 2, std::numeric_limits<int32_t>::max() / 2}
            : rect.Normalized();
    DrawTextAt(x, y, m_glyphScratch, width, metrics, clip);
    if (format & (DT_VCENTER | DT_BOTTOM)) {
        return y - rect.top + metrics.height;
    }
    return metrics.height;
}

bool DC::TextOut(int32_t x, int32_t y, const std::string& text) {
    if (!m_font.IsAvailable() || m_bitmap == nullptr) {
        return false;
    }
    const FontMetrics metrics = m_font.GetMetrics();
    const int32_t width = m_font.Layout(text, m_glyphScratch);
    DrawTextAt(x, y, m_glyphScratch, width, metrics, m_bitmap->Bounds());
    return true;
}

bool DC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const DC* source, int32_t xSrc,
                int32_t ySrc, uint32_t rop) {
    if (source == nullptr || rop != SRCCOPY) {
        return false;
    }
    if (m_bitmap == nullptr || source->m_bitmap == nullptr || width <= 0 || height <= 0) {
        return true;
    }
    Bitmap& dst = *m_bitmap;
    const Bitmap& src = *source->m_bitmap;
    // Offsets into the block that are inside both bitmaps.
    const int64_t ox0 = std::max<int64_t>({0, -int64_t(x), -int64_t(xSrc)});
    const int64_t ox1 = std::min<int64_t>({width, int64_t(dst.Width()) - x, int64_t(src.Width()) - xSrc});
    const int64_t oy0 = std::max<int64_t>({0, -int64_t(y), -int64_t(ySrc)});
    const int64_t oy1 = std::min<int64_t>({height, int64_t(dst.Height()) - y, int64_t(src.Height()) - ySrc});
    if (ox0 >= ox1 || oy0 >= oy1) {
        return true;
    }
    const size_t bytes = size_t(ox1 - ox0) * sizeof(uint32_t);
    auto copyRow = [&](int64_t oy) {
        std::memmove(dst.Row(int32_t(y + oy)) + (x + ox0), src.Row(int32_t(ySrc + oy)) + (xSrc + ox0), bytes);
    };
    // Within one bitmap a block moving down is copied bottom-up so no row is overwritten before it is read.
    if (&dst == &src && y > ySrc) {
        for (int64_t oy = oy1 - 1; oy >= oy0; --oy) {
            copyRow(oy);
        }
    } else {
        for (int64_t oy = oy0; oy < oy1; ++oy) {
            copyRow(oy);
        }
    }
    return true;
}

} // namespace gdi
