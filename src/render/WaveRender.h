#pragma once

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "render/TraceValues.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace gdi {
class DC;
}

namespace tb {

// Which corner of the page rectangle is the origin of the mapping.
enum : int32_t {
    kOriginTopLeft = 0,
    kOriginBottomLeft = 1,
    kOriginTopRight = 2,
    kOriginBottomRight = 3,
};

// Trace drawing styles.
enum : int32_t {
    kTraceDots = 1,  // one pixel per point
    kTraceLines = 2, // points joined by lines
};

// Turns an array of physical values into pixel points inside a page rectangle and draws them as a connected
// line, as single dots, or (for replay frames) as an envelope of per-column strokes.
//
// The mapping is the same for every point: x grows with the index by xPixelsPerIndex from the origin
// corner, y grows with the value above yMin by yPixelsPerUnit, each truncated toward zero, the direction
// given by the origin corner. A scale that cannot be formed (an empty index or value range) is −1; a trace
// with such a scale, or on an empty page, is not drawn ("Error param").
template <typename T> class WaveRender {
public:
    // The number of values each half of a replay pair buffer holds, and where the second half starts.
    static constexpr int32_t kPairHalfCount = 700;
    static constexpr int32_t kPairSecondOffset = 704;

    WaveRender() = default;
    virtual ~WaveRender() = default;
    WaveRender(const WaveRender&) = default;
    WaveRender& operator=(const WaveRender&) = default;

    // Stores the context, origin corner, index and value ranges and the page rectangle (surface
    // coordinates), and computes the origin pixel and both scales.
    virtual void Setup(gdi::DC* context, int32_t originKind, uint32_t indexLow, uint32_t indexHigh, T yMin,
                       T yMax, const gdi::Rect& page);
    // Maps `count` values from index 0; false ("Error param") when the scale is undefined.
    virtual bool MapSeries(const T* values, int32_t count, std::vector<gdi::Point>& points,
                           int32_t& outCount);
    // Maps both halves of a replay pair buffer of `bufferCount` values (see SplitPairs).
    virtual bool MapPairs(const T* buffer, size_t bufferCount, std::vector<gdi::Point>& first,
                          std::vector<gdi::Point>& second, int32_t& outCount);
    // Maps two series of `count` values each.
    virtual bool MapTwoSeries(const T* valuesA, const T* valuesB, int32_t count,
                              std::vector<gdi::Point>& pointsA, std::vector<gdi::Point>& pointsB,
                              int32_t& outCount);
    // Splits a replay pair buffer: the first 700 values, and 700 values from offset 704. A buffer shorter
    // than 1404 values cannot hold both halves: false, and the outputs are left alone.
    virtual bool SplitPairs(const T* buffer, size_t bufferCount, const T*& first, int32_t& firstCount,
                            const T*& second, int32_t& secondCount);
    // The oriented mapping of sample index + offset and of v = value − yMin with the given scales.
    virtual void MapPoint(float xPixelsPerIndex, float yPixelsPerUnit, uint32_t index, T v, gdi::Point& out,
                          uint32_t offset) const;
    // The bottom-left mapping with an index offset.
    virtual void MapPointOffset(float xPixelsPerIndex, T v, uint32_t index, float yPixelsPerUnit,
                                gdi::Point& out, uint32_t offset) const;
    virtual void MapPointPlain(float xPixelsPerIndex, T v, uint32_t index, float yPixelsPerUnit,
                               gdi::Point& out) const;
    // The point of an envelope column, one physical unit above the value. The point is always written;
    // false for the values that mark an absent point (2047, −1, 255 and 0).
    virtual bool MapEnvelopePoint(int32_t column, T value, gdi::Point& out) const;
    virtual int32_t IndexToPixel(int32_t index) const;
    // The pixel row of a value; INT32_MAX for 2047, the marker of an absent value.
    virtual int32_t ValueToPixel(T value) const;

    // Maps values[0 … count − 1] with an index offset into `points` (replacing what it held). False ("Error
    // param", `points` emptied) when a scale is undefined; the scales are checked once for the whole run.
    bool MapPoints(const T* values, int32_t count, std::vector<gdi::Point>& points, uint32_t offset) const;
    // Maps one value, recomputing both scales from the stored ranges; none ("Error param") when a scale is
    // undefined or the index lies beyond the values.
    std::optional<gdi::Point> MapPointStrict(const T* values, int32_t count, int32_t index,
                                             uint32_t offset) const;

    // Maps and draws values[0 … count − 1] (index offset `offset`) in the style and colour. Style 2 gives
    // exactly the pixels of a polyline through every mapped sample, drawn as a shorter polyline (a trace
    // has many samples per pixel column). Nothing without values or context or on an empty page; false
    // when the mapping failed ("Error param") and nothing was drawn.
    bool DrawSeries(const T* values, int32_t count, int32_t style, gdi::ColorRef colour, uint32_t offset = 0);
    // DrawSeries on values[begin … begin + count − 1] of a trace computed from its codes (cut to the values;
    // nothing when begin lies outside them), with the same pixels and result. A connected trace whose
    // values carry a summary costs a few summary look-ups per pixel column and memory for four points per
    // column, whatever the number of samples (see BuildTracePolyline); dots cost one pixel per sample.
    bool DrawTrace(const TraceValues& values, int64_t begin, int64_t count, int32_t style,
                   gdi::ColorRef colour, uint32_t offset = 0);
    // Style 2: a polyline with a 1-pixel pen; style 1: one pixel per point; other styles nothing.
    void DrawPoints(const gdi::Point* points, int32_t count, int32_t style, gdi::ColorRef colour);
    // Draws a replay frame: lower curve at values[0 …], upper at values[halfCount …], one stroke per column
    // joined to the next with a 2-pixel pen. Only columns whose values lie inside `count` are drawn.
    void DrawEnvelope(const T* values, int32_t count, int32_t style, gdi::ColorRef colour);
    // DrawEnvelope on the first `count` values of a trace computed from its codes, with the same pixels and
    // current position afterwards. The strokes that fall into one pixel column are gathered and painted once
    // (EnvelopeRaster), and with the codes' summary the envelope columns that cannot add a pixel are passed
    // over (DrawEnvelopeCodes): a long record costs little more than its pixel columns, at worst one pass
    // over its values. Memory: a table of the codes in use (at most 512 KB) and a few runs per pixel column.
    void DrawEnvelopeTrace(const TraceValues& values, int64_t count, int32_t style, gdi::ColorRef colour);

    // The replay half offset and the number of columns drawn by DrawEnvelope.
    void SetPointCounts(int32_t halfCount, int32_t columnCount);
    int32_t HalfCount() const { return m_halfCount; }
    int32_t ColumnCount() const { return m_columnCount; }

    gdi::DC* Context() const { return m_context; }
    int32_t OriginKind() const { return m_originKind; }
    gdi::Point Origin() const { return {m_originX, m_originY}; }
    const gdi::Rect& PageRect() const { return m_page; }
    uint32_t IndexLow() const { return m_indexLow; }
    uint32_t IndexHigh() const { return m_indexHigh; }
    T YMin() const { return m_yMin; }
    T YMax() const { return m_yMax; }
    float XPixelsPerIndex() const { return m_xPixelsPerIndex; }
    float YPixelsPerUnit() const { return m_yPixelsPerUnit; }

private:
    // The scales as Setup forms them from the stored ranges and page.
    float ComputeXPixelsPerIndex() const;
    float ComputeYPixelsPerUnit() const;
    // Whether a trace can be drawn at all: a context, a page with area and both scales defined.
    bool CanDraw() const;
    // MapEnvelopePoint without the virtual call.
    bool MapEnvelopeValue(int64_t column, T value, gdi::Point& out) const;

    gdi::DC* m_context = nullptr;
    int32_t m_originKind = kOriginTopLeft;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    uint32_t m_indexLow = 0;
    uint32_t m_indexHigh = 0;
    T m_yMin = T(0);
    T m_yMax = T(0);
    gdi::Rect m_page;
    int32_t m_halfCount = 700;
    int32_t m_columnCount = 700;
    float m_xPixelsPerIndex = 0.0f;
    float m_yPixelsPerUnit = 0.0f;
};

extern template class WaveRender<float>;

} // namespace tb

// The renderer embedded in every trace of a view.
template <typename T> class DSOWaveformRender : public tb::WaveRender<T> {
public:
    void Setup(gdi::DC* context, int32_t originKind, uint32_t indexLow, uint32_t indexHigh, T yMin, T yMax,
               const gdi::Rect& page) override {
        tb::WaveRender<T>::Setup(context, originKind, indexLow, indexHigh, yMin, yMax, page);
    }
};

extern template class DSOWaveformRender<float>;
