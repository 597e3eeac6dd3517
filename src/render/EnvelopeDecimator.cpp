#include "render/EnvelopeDecimator.h"

#include "render/EnvelopeWalk.h"
#include "render/MonotoneRuns.h"
#include "render/PixelMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tb {

namespace {

// Pixel columns with at most this many envelope columns, and stretches at most this long, are drawn
// column by column: looking them up would cost more than drawing them.
constexpr int64_t kWalkedRun = 16;

class EnvelopePass {
public:
    EnvelopePass(const EnvelopeCodes& envelope, int64_t lastColumn, bool lines, EnvelopeRaster& raster)
        : m_e(envelope), m_last(lastColumn), m_raster(raster), m_walker(m_columnAt, raster, lines),
          m_skipping(lines && envelope.summary != nullptr && envelope.summary->Codes() == envelope.codes &&
                     envelope.monotoneRows && envelope.a > 0.0f && std::isfinite(envelope.a)) {}

    void Run() {
        int64_t c = 0;
        while (c <= m_last) {
            if (!m_skipping) {
                m_walker.Step(c++);
                continue;
            }
            const int64_t end = RunEnd(c, m_last + 1, ColumnEndGuess(c, 0, m_e.a, m_last + 1),
                                       [this](int64_t i) { return X(i); });
            if (end - c <= kWalkedRun) {
                for (; c < end; ++c) {
                    m_walker.Step(c);
                }
                continue;
            }
            m_walker.Step(c);
            Stretch(c + 1, end - 2, X(c));
            m_walker.Step(end - 1);
            c = end;
        }
    }

private:
    // The column's x, as MapEnvelopePoint gives it.
    int32_t X(int64_t column) const {
        return SaturateToInt32(int64_t(TruncToInt32(static_cast<float>(column) * m_e.a)) + m_e.originX);
    }
    EnvelopeRow Row(int16_t code) const {
        if (code < m_e.firstCode || code > m_e.lastCode) {
            return m_e.rowOfCode ? m_e.rowOfCode(code) : EnvelopeRow{};
        }
        return m_e.rows[int32_t(code) - m_e.firstCode];
    }

    // Columns u … v of pixel column x, whose joins end in columns up to v + 1, all in x: their lines are
    // vertical lines of x between the rows of their points.
    void Stretch(int64_t u, int64_t v, int32_t x) {
        if (v < u) {
            return;
        }
        if (v - u < kWalkedRun) {
            for (int64_t i = u; i <= v; ++i) {
                m_walker.Step(i);
            }
            return;
        }
        const CodeSummary::Range low = m_e.summary->MinMax(u, v + 2);
        const CodeSummary::Range high = m_e.summary->MinMax(m_e.half + u, m_e.half + v + 2);
        const int32_t rows[] = {Row(low.min).y, Row(low.max).y, Row(high.min).y, Row(high.max).y};
        const auto [top, bottom] = std::minmax_element(std::begin(rows), std::end(rows));
        if (m_raster.Covers(x, *top, *bottom)) {
            if (const auto end = m_walker.Skip(u, v)) {
                m_raster.SetPosition(*end);
            }
            return;
        }
        const int64_t middle = u + (v - u) / 2;
        Stretch(u, middle, x);
        Stretch(middle + 1, v, x);
    }

    struct ColumnAt {
        const EnvelopePass& pass;
        EnvelopeColumn operator()(int64_t column) const {
            const EnvelopeCodes& e = pass.m_e;
            const int32_t x = pass.X(column);
            const EnvelopeRow low = pass.Row(e.codes[column]);
            const EnvelopeRow high = pass.Row(e.codes[column + e.half]);
            EnvelopeColumn c;
            c.low = {x, low.y};
            c.high = {x, high.y};
            c.lowValid = low.valid;
            c.highValid = high.valid;
            return c;
        }
    };

    const EnvelopeCodes& m_e;
    int64_t m_last;
    EnvelopeRaster& m_raster;
    ColumnAt m_columnAt{*this};
    EnvelopeWalker<ColumnAt, EnvelopeRaster> m_walker;
    bool m_skipping;
};

} // namespace

void DrawEnvelopeCodes(const EnvelopeCodes& envelope, int64_t lastColumn, bool lines,
                       EnvelopeRaster& raster) {
    if (envelope.codes == nullptr || envelope.rows == nullptr || lastColumn < 0) {
        return;
    }
    EnvelopePass(envelope, lastColumn, lines, raster).Run();
}

} // namespace tb
