#include "render/WaveRender.h"

#include "platform/DC.h"
#include "render/EnvelopeDecimator.h"
#include "render/EnvelopeRaster.h"
#include "render/EnvelopeWalk.h"
#include "render/PixelMath.h"
#include "render/PolylineCompactor.h"
#include "render/TraceDecimator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The mapping of a corner with both scales; false for an unknown corner.
inline bool MappingOf(int32_t originKind, int32_t originX, int32_t originY, float a, float b,
                      tb::PointMapping& out) {
    out.originX = originX;
    out.originY = originY;
    out.a = a;
    out.b = b;
    return tb::PointMapping::SignsOf(originKind, out.sx, out.sy);
}

inline bool MapOriented(int32_t originKind, int32_t originX, int32_t originY, float a, float b,
                        uint32_t index, float v, gdi::Point& out) {
    tb::PointMapping mapping;
    if (!MappingOf(originKind, originX, originY, a, b, mapping)) {
        return false;
    }
    out = mapping.Map(index, v);
    return true;
}

// Values that mark an absent point of a replay envelope.
template <typename T> bool IsAbsentEnvelopeValue(T value) {
    return value == T(2047) || value == T(-1) || value == T(255) || value == T(0);
}

} // namespace

namespace tb {

template <typename T>
void WaveRender<T>::Setup(gdi::DC* context, int32_t originKind, uint32_t indexLow, uint32_t indexHigh, T yMin,
                          T yMax, const gdi::Rect& page) {
    m_context = context;
    m_originKind = originKind;
    switch (originKind) {
    case kOriginTopLeft:
        m_originX = page.left;
        m_originY = page.top;
        break;
    case kOriginBottomLeft:
        m_originX = page.left;
        m_originY = page.bottom;
        break;
    case kOriginTopRight:
        m_originX = page.right;
        m_originY = page.top;
        break;
    case kOriginBottomRight:
        m_originX = page.right;
        m_originY = page.bottom;
        break;
    default:
        break;
    }
    m_indexLow = indexLow;
    m_indexHigh = indexHigh;
    m_yMin = yMin;
    m_yMax = yMax;
    m_page = page;
    m_xPixelsPerIndex = ComputeXPixelsPerIndex();
    m_yPixelsPerUnit = ComputeYPixelsPerUnit();
}

template <typename T> float WaveRender<T>::ComputeXPixelsPerIndex() const {
    if (m_indexHigh == m_indexLow) {
        return -1.0f;
    }
    const uint32_t span = m_indexHigh - m_indexLow;
    return static_cast<float>(m_page.right - m_page.left) / static_cast<float>(span);
}

template <typename T> float WaveRender<T>::ComputeYPixelsPerUnit() const {
    const T range = m_yMax - m_yMin;
    if (!(range > T(0))) {
        return -1.0f;
    }
    return static_cast<float>(m_page.bottom - m_page.top) / static_cast<float>(range);
}

template <typename T> bool WaveRender<T>::CanDraw() const {
    return m_context != nullptr && !m_page.IsEmpty() && m_xPixelsPerIndex != -1.0f &&
           m_yPixelsPerUnit != -1.0f;
}

template <typename T>
bool WaveRender<T>::MapSeries(const T* values, int32_t count, std::vector<gdi::Point>& points,
                              int32_t& outCount) {
    const bool ok = MapPoints(values, count, points, 0);
    outCount = ok ? count : 0;
    return ok;
}

template <typename T>
bool WaveRender<T>::MapPairs(const T* buffer, size_t bufferCount, std::vector<gdi::Point>& first,
                             std::vector<gdi::Point>& second, int32_t& outCount) {
    outCount = 0;
    const T* lower = nullptr;
    const T* upper = nullptr;
    int32_t lowerCount = 0;
    int32_t upperCount = 0;
    if (!SplitPairs(buffer, bufferCount, lower, lowerCount, upper, upperCount)) {
        return false;
    }
    const int32_t count = std::min(lowerCount, upperCount);
    if (count == 0) {
        return true;
    }
    if (!MapPoints(lower, count, first, 0) || !MapPoints(upper, count, second, 0)) {
        return false;
    }
    outCount = count;
    return true;
}

template <typename T>
bool WaveRender<T>::MapTwoSeries(const T* valuesA, const T* valuesB, int32_t count,
                                 std::vector<gdi::Point>& pointsA, std::vector<gdi::Point>& pointsB,
                                 int32_t& outCount) {
    outCount = 0;
    if (!MapPoints(valuesA, count, pointsA, 0) || !MapPoints(valuesB, count, pointsB, 0)) {
        return false;
    }
    outCount = count;
    return true;
}

template <typename T>
bool WaveRender<T>::SplitPairs(const T* buffer, size_t bufferCount, const T*& first, int32_t& firstCount,
                               const T*& second, int32_t& secondCount) {
    if (buffer == nullptr || bufferCount < size_t(kPairSecondOffset) + size_t(kPairHalfCount)) {
        return false;
    }
    first = buffer;
    firstCount = kPairHalfCount;
    second = buffer + kPairSecondOffset;
    secondCount = kPairHalfCount;
    return true;
}

template <typename T>
void WaveRender<T>::MapPoint(float xPixelsPerIndex, float yPixelsPerUnit, uint32_t index, T v,
                             gdi::Point& out, uint32_t offset) const {
    MapOriented(m_originKind, m_originX, m_originY, xPixelsPerIndex, yPixelsPerUnit, index + offset,
                static_cast<float>(v), out);
}

template <typename T>
void WaveRender<T>::MapPointOffset(float xPixelsPerIndex, T v, uint32_t index, float yPixelsPerUnit,
                                   gdi::Point& out, uint32_t offset) const {
    MapOriented(kOriginBottomLeft, m_originX, m_originY, xPixelsPerIndex, yPixelsPerUnit, index + offset,
                static_cast<float>(v), out);
}

template <typename T>
void WaveRender<T>::MapPointPlain(float xPixelsPerIndex, T v, uint32_t index, float yPixelsPerUnit,
                                  gdi::Point& out) const {
    MapPointOffset(xPixelsPerIndex, v, index, yPixelsPerUnit, out, 0);
}

template <typename T> bool WaveRender<T>::MapEnvelopePoint(int32_t column, T value, gdi::Point& out) const {
    return MapEnvelopeValue(column, value, out);
}

template <typename T>
inline bool WaveRender<T>::MapEnvelopeValue(int64_t column, T value, gdi::Point& out) const {
    const int64_t px = tb::TruncToInt32(static_cast<float>(column) * m_xPixelsPerIndex);
    const int64_t py = tb::TruncToInt32(static_cast<float>(value - m_yMin + T(1)) * m_yPixelsPerUnit);
    out = {tb::SaturateToInt32(px + m_originX), tb::SaturateToInt32(m_originY - py)};
    return !IsAbsentEnvelopeValue(value);
}

template <typename T> int32_t WaveRender<T>::IndexToPixel(int32_t index) const {
    return tb::SaturateToInt32(int64_t(tb::TruncToInt32(static_cast<float>(index) * m_xPixelsPerIndex)) +
                               m_originX);
}

template <typename T> int32_t WaveRender<T>::ValueToPixel(T value) const {
    if (value == T(2047)) {
        return std::numeric_limits<int32_t>::max();
    }
    return TruncToInt32(m_originY -
                        static_cast<double>(static_cast<float>(value - m_yMin) * m_yPixelsPerUnit));
}

template <typename T>
bool WaveRender<T>::MapPoints(const T* values, int32_t count, std::vector<gdi::Point>& points,
                              uint32_t offset) const {
    points.clear();
    const float a = ComputeXPixelsPerIndex();
    const float b = ComputeYPixelsPerUnit();
    if (a == -1.0f || b == -1.0f) {
        return false;
    }
    if (values == nullptr || count <= 0) {
        return true;
    }
    points.resize(size_t(count));
    PointMapping mapping;
    if (!MappingOf(m_originKind, m_originX, m_originY, a, b, mapping)) {
        return true; // an unknown corner maps nothing: the points stay zero
    }
    const T yMin = m_yMin;
    gdi::Point* out = points.data();
    for (int32_t i = 0; i < count; ++i) {
        out[i] = mapping.Map(uint32_t(i) + offset, static_cast<float>(values[i] - yMin));
    }
    return true;
}

template <typename T>
std::optional<gdi::Point> WaveRender<T>::MapPointStrict(const T* values, int32_t count, int32_t index,
                                                        uint32_t offset) const {
    const float a = ComputeXPixelsPerIndex();
    const float b = ComputeYPixelsPerUnit();
    if (a == -1.0f || b == -1.0f || values == nullptr || index < 0 || index >= count) {
        return std::nullopt;
    }
    gdi::Point point;
    MapPoint(a, b, uint32_t(index), values[index] - m_yMin, point, offset);
    return point;
}

template <typename T>
bool WaveRender<T>::DrawSeries(const T* values, int32_t count, int32_t style, gdi::ColorRef colour,
                               uint32_t offset) {
    if (values == nullptr || count <= 0 || m_context == nullptr || m_page.IsEmpty()) {
        return true;
    }
    std::vector<gdi::Point> points;
    if (style != kTraceLines) {
        if (!MapPoints(values, count, points, offset)) {
            return false;
        }
        DrawPoints(points.data(), int32_t(points.size()), style, colour);
        return true;
    }
    // A connected trace is mapped and shortened in one pass (same pixels as a polyline through every
    // mapped sample, see PolylineCompactor).
    const float a = ComputeXPixelsPerIndex();
    const float b = ComputeYPixelsPerUnit();
    if (a == -1.0f || b == -1.0f) {
        return false;
    }
    PointMapping mapping;
    if (!MappingOf(m_originKind, m_originX, m_originY, a, b, mapping)) {
        return true; // an unknown corner maps every point to (0, 0): nothing to draw
    }
    points.reserve(std::min<size_t>(size_t(count), 4 * size_t(m_page.right - m_page.left) + 16));
    PolylineCompactor compactor(points);
    const T yMin = m_yMin;
    for (int32_t i = 0; i < count; ++i) {
        compactor.Add(mapping.Map(uint32_t(i) + offset, static_cast<float>(values[i] - yMin)));
    }
    compactor.Finish();
    DrawPoints(points.data(), int32_t(points.size()), style, colour);
    return true;
}

template <typename T>
bool WaveRender<T>::DrawTrace(const TraceValues& values, int64_t begin, int64_t count, int32_t style,
                              gdi::ColorRef colour, uint32_t offset) {
    if (values.Empty() || begin < 0 || begin >= values.Size() || count <= 0 || m_context == nullptr ||
        m_page.IsEmpty()) {
        return true;
    }
    count = std::min(count, values.Size() - begin);
    const float a = ComputeXPixelsPerIndex();
    const float b = ComputeYPixelsPerUnit();
    if (a == -1.0f || b == -1.0f) {
        return false;
    }
    PointMapping mapping;
    const bool knownCorner = MappingOf(m_originKind, m_originX, m_originY, a, b, mapping);
    const float yMin = static_cast<float>(m_yMin);
    if (style == kTraceDots) {
        if (!knownCorner) {
            m_context->SetPixelV(0, 0, colour); // an unknown corner maps every point to (0, 0)
            return true;
        }
        for (int64_t i = 0; i < count; ++i) {
            const gdi::Point p = mapping.Map(uint32_t(i) + offset, values.ValueAt(begin + i) - yMin);
            m_context->SetPixelV(p.x, p.y, colour);
        }
        return true;
    }
    if (style != kTraceLines || !knownCorner) {
        return true;
    }
    std::vector<gdi::Point> points;
    BuildTracePolyline(mapping, yMin, values, begin, count, offset, points);
    DrawPoints(points.data(), int32_t(points.size()), style, colour);
    return true;
}

template <typename T>
void WaveRender<T>::DrawPoints(const gdi::Point* points, int32_t count, int32_t style, gdi::ColorRef colour) {
    if (points == nullptr || m_context == nullptr || count <= 0) {
        return;
    }
    if (style == kTraceLines) {
        gdi::ScopedSelect<gdi::Pen> pen(*m_context, gdi::Pen(1, colour));
        m_context->Polyline(points, count);
    } else if (style == kTraceDots) {
        for (int32_t i = 0; i < count; ++i) {
            m_context->SetPixelV(points[i].x, points[i].y, colour);
        }
    }
}

template <typename T>
void WaveRender<T>::DrawEnvelope(const T* values, int32_t count, int32_t style, gdi::ColorRef colour) {
    if (values == nullptr || count <= 0 || m_halfCount < 0 || !CanDraw()) {
        return;
    }
    // Column i reads values[i], values[i + 1], values[i + halfCount] and values[i + 1 + halfCount].
    const int64_t lastColumn =
        std::min<int64_t>(int64_t(m_columnCount) - 2, int64_t(count) - 2 - int64_t(m_halfCount));
    const int32_t half = m_halfCount;
    const auto columnAt = [this, values, half](int64_t column) {
        const int32_t i = int32_t(column);
        EnvelopeColumn c;
        c.lowValid = MapEnvelopePoint(i, values[i], c.low);
        c.highValid = MapEnvelopePoint(i, values[i + half], c.high);
        return c;
    };
    // Every stroke drawn as it comes.
    struct Direct {
        gdi::DC& dc;
        gdi::ColorRef colour;
        void Pixel(gdi::Point p) { dc.SetPixelV(p.x, p.y, colour); }
        void Line(gdi::Point from, gdi::Point to) {
            dc.MoveTo(from);
            dc.LineTo(to);
        }
    } sink{*m_context, colour};
    gdi::ScopedSelect<gdi::Pen> pen(*m_context, gdi::Pen(2, colour));
    WalkEnvelope(lastColumn, style == kTraceLines, columnAt, sink);
}

template <typename T>
void WaveRender<T>::DrawEnvelopeTrace(const TraceValues& values, int64_t count, int32_t style,
                                      gdi::ColorRef colour) {
    count = std::min(count, values.Size());
    if (count <= 0 || m_halfCount < 0 || !CanDraw()) {
        return;
    }
    const int64_t lastColumn =
        std::min<int64_t>(int64_t(m_columnCount) - 2, count - 2 - int64_t(m_halfCount));
    if (lastColumn < 0) {
        return;
    }
    const int64_t half = m_halfCount;
    gdi::ScopedSelect<gdi::Pen> pen(*m_context, gdi::Pen(2, colour));
    EnvelopeRaster raster(*m_context, colour);
    const bool lines = style == kTraceLines;
    // A point's row and whether it is present depend only on its value, so with many values and few
    // distinct codes both come from a table of the codes the values use, made once per drawing. Column i
    // reads values i, i + 1, i + half and i + 1 + half, all below count (lastColumn ensures it).
    const int16_t* codes = values.Codes();
    const CodeSummary* summary = values.Summary();
    const CodeSummary::Range used = codes != nullptr && summary != nullptr && summary->Codes() == codes
                                        ? summary->MinMax(0, count)
                                        : CodeSummary::Range{};
    if (!used.Empty() && int64_t(used.max) - used.min < count) {
        const auto rowOfCode = [&](int16_t code) {
            gdi::Point p;
            EnvelopeRow row;
            row.valid = MapEnvelopeValue(0, T(values.ValueOfCode(code)), p);
            row.y = p.y;
            return row;
        };
        std::vector<EnvelopeRow> rows(size_t(int32_t(used.max) - used.min + 1));
        for (size_t k = 0; k < rows.size(); ++k) {
            rows[k] = rowOfCode(int16_t(used.min + int32_t(k)));
        }
        EnvelopeCodes envelope;
        envelope.codes = codes;
        envelope.half = half;
        envelope.rows = rows.data();
        envelope.firstCode = used.min;
        envelope.lastCode = used.max;
        envelope.rowOfCode = rowOfCode;
        envelope.a = m_xPixelsPerIndex;
        envelope.originX = m_originX;
        envelope.summary = summary;
        // A point's row is monotone in its code when nothing can turn into NaN on the way.
        envelope.monotoneRows = std::isfinite(values.YScale()) && std::isfinite(float(m_yMin)) &&
                                std::isfinite(m_yPixelsPerUnit) && m_yPixelsPerUnit > 0.0f;
        DrawEnvelopeCodes(envelope, lastColumn, lines, raster);
    } else {
        const auto columnAt = [this, &values, half](int64_t column) {
            EnvelopeColumn c;
            c.lowValid = MapEnvelopeValue(column, T(values.ValueAt(column)), c.low);
            c.highValid = MapEnvelopeValue(column, T(values.ValueAt(column + half)), c.high);
            return c;
        };
        WalkEnvelope(lastColumn, lines, columnAt, raster);
    }
    raster.Finish();
}

template <typename T> void WaveRender<T>::SetPointCounts(int32_t halfCount, int32_t columnCount) {
    m_halfCount = halfCount;
    m_columnCount = columnCount;
}

template class WaveRender<float>;

} // namespace tb

template class DSOWaveformRender<float>;
