#include "render/GridRender.h"

#include "platform/DC.h"
#include "render/PixelMath.h"

namespace tb::dso {

namespace {

// More minor steps along one axis, or more dots, than this is no graticule anyone can see; such a
// configuration is treated like an empty rectangle (no new dots, minor sizes 0, nothing drawn).
constexpr int64_t kMaxStepsPerAxis = int64_t(1) << 16;
constexpr int64_t kMaxDots = int64_t(1) << 22;

// Every fifth edge tick is long, whatever the subdivision counts.
constexpr int32_t kLongTickEvery = 5;
constexpr int32_t kShortTick = 3; // pixels
constexpr int32_t kLongTick = 6;  // pixels

// trunc(step × size + origin), the position of minor step `step`, in single precision.
int32_t StepPosition(int64_t step, float size, int32_t origin) {
    return TruncToInt32(static_cast<float>(step) * size + static_cast<float>(origin));
}

} // namespace

bool GridRender::IsValid(const GridArgs& args) {
    return args.context != nullptr && args.rows >= 1 && args.columns >= 1 && args.rowSubdivisions >= 1 &&
           args.columnSubdivisions >= 1 && args.style >= 0;
}

void GridRender::Configure(const GridArgs& args) {
    if (!IsValid(args)) {
        return;
    }
    m_args = args;
    m_configured = true;

    gdi::Rect& rect = m_args.rect;
    const int64_t ny = args.rows;
    const int64_t nx = args.columns;
    const int64_t b = args.rowSubdivisions;
    const int64_t a = args.columnSubdivisions;
    // Checked in this order so that no product can overflow.
    const bool sane = nx * a <= kMaxStepsPerAxis && ny * b <= kMaxStepsPerAxis;
    const int64_t dotCount = sane ? (ny - 1) * nx * a + (nx - 1) * ny * b : 0;

    float w = 0.0f;
    float h = 0.0f;
    if (sane && !rect.IsEmpty() && nx * ny * a * b > 0 && dotCount <= kMaxDots) {
        h = static_cast<float>(rect.bottom - rect.top) / static_cast<float>(ny) / static_cast<float>(b);
        w = static_cast<float>(rect.right - rect.left) / static_cast<float>(nx) / static_cast<float>(a);
        const float majorHeight = static_cast<float>(b) * h;
        const float majorWidth = static_cast<float>(a) * w;

        m_dots.clear();
        m_dots.reserve(size_t(dotCount));
        // One dot per minor step along every inner horizontal division line ...
        for (int64_t i = 1; i < ny; ++i) {
            const int32_t y = StepPosition(i, majorHeight, rect.top);
            for (int64_t k = 0; k < nx * a; ++k) {
                m_dots.push_back({StepPosition(k, w, rect.left), y});
            }
        }
        // ... and along every inner vertical one.
        for (int64_t k = 1; k < nx; ++k) {
            const int32_t x = StepPosition(k, majorWidth, rect.left);
            for (int64_t l = 0; l < ny * b; ++l) {
                m_dots.push_back({x, StepPosition(l, h, rect.top)});
            }
        }
        m_dotCount = static_cast<uint32_t>(m_dots.size());
    }
    m_minorWidth = w;
    m_minorHeight = h;
    // Snap the rectangle to whole minor steps.
    rect.right = StepPosition(nx * a, w, rect.left);
    rect.bottom = StepPosition(ny * b, h, rect.top);
}

void GridRender::Resize(int32_t width, int32_t height) {
    if (!m_configured || !IsValid(m_args) || m_dotCount == 0) {
        return;
    }
    GridArgs args = m_args;
    args.rect.right = args.rect.left + width;
    args.rect.bottom = args.rect.top + height;
    Configure(args);
}

void GridRender::Draw(gdi::DC* context) const {
    const gdi::Rect& rect = m_args.rect;
    if (m_args.style == 0 || context == nullptr || rect.IsEmpty() || m_args.rows == 0 ||
        m_args.columns == 0 || m_dotCount == 0 || (m_minorWidth == 0.0f && m_minorHeight == 0.0f)) {
        return;
    }
    gdi::DC& dc = *context;
    const gdi::ColorRef colour = m_args.colour;
    dc.FillSolidRect(rect, gdi::Rgb(0, 0, 0));
    if (m_args.style & kGridFrame) {
        // The frame includes the right and bottom edge pixels.
        dc.Draw3dRect(gdi::Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, colour, colour);
    }
    if (m_args.style & kGridDots) {
        for (const gdi::Point& dot : m_dots) {
            dc.SetPixel(dot.x, dot.y, colour);
        }
    }
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, colour));
    if (m_args.style & kGridCross) {
        DrawCross(dc);
    }
    if (m_args.style & kGridFrame) {
        DrawEdgeTicks(dc);
    }
}

void GridRender::DrawCross(gdi::DC& dc) const {
    const gdi::Rect& rect = m_args.rect;
    const int64_t xSteps = int64_t(m_args.columns) * m_args.columnSubdivisions;
    const int64_t ySteps = int64_t(m_args.rows) * m_args.rowSubdivisions;

    const int32_t yAxis = (rect.top + rect.bottom) / 2;
    for (int64_t i = 0; i < xSteps; ++i) {
        const int32_t x = StepPosition(i, m_minorWidth, rect.left);
        dc.MoveTo(x, yAxis - kShortTick);
        dc.LineTo(x, yAxis + kShortTick);
    }
    dc.MoveTo(rect.left, yAxis);
    dc.LineTo(StepPosition(xSteps, m_minorWidth, rect.left), yAxis);

    const int32_t xAxis = (rect.left + rect.right) / 2;
    for (int64_t i = 0; i < ySteps; ++i) {
        const int32_t y = StepPosition(i, m_minorHeight, rect.top);
        dc.MoveTo(xAxis - kShortTick, y);
        dc.LineTo(xAxis + kShortTick, y);
    }
    dc.MoveTo(xAxis, rect.top);
    dc.LineTo(xAxis, StepPosition(ySteps, m_minorHeight, rect.top));
}

void GridRender::DrawEdgeTicks(gdi::DC& dc) const {
    const gdi::Rect& rect = m_args.rect;
    const int64_t xSteps = int64_t(m_args.columns) * m_args.columnSubdivisions;
    const int64_t ySteps = int64_t(m_args.rows) * m_args.rowSubdivisions;
    const auto stroke = [&dc](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
    };

    for (int64_t i = 0; i < xSteps; ++i) {
        const int32_t x = StepPosition(i, m_minorWidth, rect.left);
        const bool isLong = i % kLongTickEvery == 0 && i != 0;
        stroke(x, rect.top, x, rect.top + kShortTick);
        stroke(x, rect.bottom, x, rect.bottom - kShortTick);
        if (isLong) {
            stroke(x, rect.top, x, rect.top + kLongTick);
            stroke(x, rect.bottom, x, rect.bottom - kLongTick);
        }
    }
    for (int64_t i = 0; i < ySteps; ++i) {
        const int32_t y = StepPosition(i, m_minorHeight, rect.top);
        const bool isLong = i % kLongTickEvery == 0 && i != 0;
        stroke(rect.left, y, rect.left + kShortTick, y);
        stroke(rect.right, y, rect.right - kShortTick, y);
        if (isLong) {
            stroke(rect.left, y, rect.left + kLongTick, y);
            stroke(rect.right, y, rect.right - kLongTick, y);
        }
    }
}

} // namespace tb::dso
