#include "render/RenderChannel.h"

#include "model/WDChannel.h"
#include "platform/DC.h"
#include "render/PixelMath.h"
#include "render/WndDrawMemoryDC.h"

#include <algorithm>
#include <cmath>

namespace {

// Horizontal divisions of an instrument screen: a device-image channel gets one value per display point.
constexpr int32_t kScreenDivisions = 14;

ValueRange Sorted(float a, float b) {
    return {std::min(a, b), std::max(a, b)};
}

int32_t ClampColour(int32_t c) {
    return std::clamp(c, 0, 255);
}

} // namespace

void PositionalSystemByPhysicalData::KeepAsHome() {
    m_home.x = XWindow();
    m_home.y = YWindow();
    m_home.indices = IndexWindow();
    m_home.codes = CodeWindow();
}

TraceValues PositionalSystemByPhysicalData::Values() const {
    return ValuesWith(nullptr);
}

TraceValues PositionalSystemByPhysicalData::SummarisedValues() const {
    return ValuesWith(m_zeroValues ? nullptr : Summary());
}

TraceValues PositionalSystemByPhysicalData::ValuesWith(const CodeSummary* summary) const {
    if (m_zeroValues) {
        return TraceValues::Zeros(m_zeroCount);
    }
    return TraceValues(m_samples, m_sampleCount, m_zeroCode, m_yScale, summary);
}

const CodeSummary* PositionalSystemByPhysicalData::Summary() const {
    if (m_summary == nullptr && m_codesOwner != nullptr && m_sampleCount > 0) {
        m_summary = m_codesOwner->Summary();
    }
    return m_summary.get();
}

void RenderChannel::UpdateFactors() {
    const double width = m_plotRect.right - m_plotRect.left;
    const double height = m_plotRect.bottom - m_plotRect.top;
    const double indexSpan = double(int64_t(m_indexEnd) - m_indexBegin);
    const double codeSpan = double(int32_t(m_codeHigh) - int32_t(m_codeLow));
    m_pixelsPerIndex = SafeRatio(width, indexSpan);
    m_pixelsPerCode = SafeRatio(height, codeSpan);
    m_indexPerPixel = SafeRatio(indexSpan, width);
}

bool RenderChannel::SetValueWindow(ValueRange x, ValueRange y) {
    if (y.max - y.min == 0.0f) {
        return false;
    }
    const int32_t index1 = tb::TruncToInt32(XToIndex(x.max));
    const int32_t index0 = tb::TruncToInt32(XToIndex(x.min));
    const int16_t code1 = tb::TruncToInt16(YToCode(y.max));
    const int16_t code0 = tb::TruncToInt16(YToCode(y.min));
    m_indexBegin = std::min(index0, index1);
    m_indexEnd = std::max(index0, index1);
    m_codeLow = std::min(code0, code1);
    m_codeHigh = std::max(code0, code1);
    m_xMin = x.min;
    m_xMax = x.max;
    m_yMin = y.min;
    m_yMax = y.max;
    UpdateFactors();
    return true;
}

void RenderChannel::Bind(const WDChannel* channel, int32_t mode, float scaleFactor, int32_t flags) {
    m_flags = flags;
    m_scaleFactor = scaleFactor;
    m_channel = channel;
    m_mode = mode;
    m_summary.reset();
    m_codesOwner = nullptr;
    m_zeroValues = false;
    m_zeroCount = 0;
    if (channel == nullptr) {
        m_samples = nullptr;
        m_sampleCount = 0;
        SetScales(0.0, 0.0, 0);
        return;
    }
    const WDChannelSetting& setting = channel->Setting();
    m_samples = channel->Samples();
    m_sampleCount = m_samples != nullptr ? int64_t(channel->SampleCount()) : 0;
    // The zero code is a signed 16-bit value, as the measurements read it.
    SetScales(setting.samplePeriod, double(scaleFactor) * setting.voltsPerCode, int16_t(setting.zeroCode));
    m_codesOwner = m_sampleCount > 0 ? channel : nullptr;
    if (flags & kFlagDeviceImage) {
        m_zeroValues = true;
        m_zeroCount = int64_t(setting.hPointsPerDiv) * kScreenDivisions;
        // One value per display point: the screen spans the divisions at the channel's time per division.
        const double timePerPoint = channel->TimePerPoint();
        SetScales(std::isfinite(timePerPoint) ? timePerPoint : 0.0, m_yScale, m_zeroCode);
    }
}

bool RenderChannel::HasScale() const {
    int64_t n = Values().Size();
    if (m_mode == kModeReplay && !m_zeroValues) {
        n /= 2;
    }
    const auto usable = [](double scale) { return std::isfinite(scale) && scale != 0.0; };
    return n > 0 && usable(m_xScale) && usable(m_yScale);
}

void RenderChannel::SetTraceStyle(int32_t style, int32_t red, int32_t green, int32_t blue) {
    m_style = style;
    m_red = red;
    m_green = green;
    m_blue = blue;
}

std::optional<std::pair<ValueRange, ValueRange>> RenderChannel::InitialRanges() const {
    const int64_t valueCount = Values().Size();
    if (valueCount == 0) {
        return std::nullopt;
    }
    ValueRange y;
    // Replay frames and screen images show the instrument's display rows.
    if (m_mode == kModeReplay || m_zeroValues) {
        y = Sorted(static_cast<float>(double(kReplayLowCode - m_zeroCode) * m_yScale),
                   static_cast<float>(double(kReplayHighCode - m_zeroCode) * m_yScale));
    } else {
        // From the extreme samples outwards to the next division line at a whole number of divisions from
        // zero, strictly beyond a sample that lies on a line.
        int32_t minCode = m_zeroCode;
        int32_t maxCode = m_zeroCode;
        if (const CodeSummary* summary = Summary()) {
            const CodeSummary::Range codes = summary->MinMax(0, m_sampleCount);
            minCode = codes.min;
            maxCode = codes.max;
        }
        // Without codes per division there is no division line to snap to: one code then.
        int32_t d = m_channel != nullptr ? int32_t(m_channel->Setting().vPointsPerDiv) : 0;
        if (d == 0) {
            d = 1;
        }
        const int32_t below = m_zeroCode - minCode;
        const int32_t above = maxCode - m_zeroCode;
        const int32_t low = below % d != 0 ? m_zeroCode - d * (below / d + 1) : minCode - d;
        const int32_t high = above % d != 0 ? m_zeroCode + d * (above / d + 1) : maxCode + d;
        y = Sorted(CodeToY(tb::SaturateToInt16(low)), CodeToY(tb::SaturateToInt16(high)));
    }
    int64_t n = valueCount;
    if (m_mode == kModeReplay && !m_zeroValues) {
        n /= 2;
    }
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
    const ValueRange x = Sorted(IndexToX(0), IndexToX(count));
    return std::make_pair(x, y);
}

void RenderChannel::AttachPlot(int32_t rows, int32_t columns, const gdi::Rect& plotRect,
                               WndDrawMemoryDC* surface) {
    SetPlot(rows, columns, plotRect);
    m_surface = surface;
    ResetToFull();
}

void RenderChannel::ResetToFull(std::optional<ValueRange> yRange) {
    const auto ranges = InitialRanges();
    if (!ranges) {
        return;
    }
    m_computedY = ranges->second;
    const ValueRange y = yRange ? *yRange : ranges->second;
    if (SetValueWindow(ranges->first, y)) {
        Layout();
    }
    KeepAsHome();
}

void RenderChannel::RestoreHome() {
    if (SetValueWindow(m_home.x, m_home.y)) {
        Layout();
    }
}

bool RenderChannel::ZoomAndLayout(const ValueProbe& a, const ValueProbe& b) {
    if (!ZoomToRect(a, b)) {
        return false;
    }
    Layout();
    return true;
}

void RenderChannel::Layout() {
    gdi::DC* context = nullptr;
    gdi::Rect page = m_plotRect;
    if (m_surface != nullptr) {
        context = m_surface->GetContext();
        const gdi::Point topLeft = m_surface->ToSurface(m_plotRect.TopLeft());
        const gdi::Point bottomRight = m_surface->ToSurface(m_plotRect.BottomRight());
        page = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    const uint32_t indexLow = static_cast<uint32_t>(std::min(m_indexBegin, m_indexEnd));
    const uint32_t indexHigh = static_cast<uint32_t>(std::max(m_indexBegin, m_indexEnd));
    m_renderer.Setup(context, tb::kOriginBottomLeft, indexLow, indexHigh, m_yMin, m_yMax, page);
    if (m_mode == kModeReplay) {
        const int32_t half = static_cast<int32_t>(std::min<int64_t>(m_sampleCount / 2, INT32_MAX));
        m_renderer.SetPointCounts(half, half);
    }
    const float q = static_cast<float>(m_plotRect.right - m_plotRect.left) / (m_xMax - m_xMin);
    m_xPerPixel = SafeRatio(1.0, q);
    m_yPerPixel = SafeRatio(1.0, m_renderer.YPixelsPerUnit());
}

bool RenderChannel::Draw() {
    const TraceValues values = SummarisedValues();
    if (values.Empty()) {
        return true;
    }
    const gdi::ColorRef colour = TraceColour();
    if (m_mode == kModeTime) {
        // Only the part of the window that has values is drawn, each sample at its place in the window.
        const int64_t begin = std::max<int64_t>(m_indexBegin, 0);
        const int64_t end = std::min<int64_t>(m_indexEnd, values.Size());
        if (end <= begin) {
            return true;
        }
        const int64_t count = std::min<int64_t>(end - begin, INT32_MAX);
        return m_renderer.DrawTrace(values, begin, count, m_style, colour,
                                    static_cast<uint32_t>(begin - m_indexBegin));
    }
    if (m_mode == kModeReplay) {
        const int64_t count = std::min<int64_t>(values.Size(), INT32_MAX);
        m_renderer.DrawEnvelopeTrace(values, count, m_style, colour);
    }
    return true;
}

ValueProbe RenderChannel::ProbePoint(gdi::Point point) const {
    ValueProbe probe;
    const PhysicalPoint value = PixelToValue(point);
    probe.x = value.x;
    probe.y = value.y;
    probe.index = PixelToIndex(point.x);
    if (m_samples != nullptr && probe.index >= 0 && probe.index < m_sampleCount) {
        probe.code = m_samples[probe.index];
    }
    probe.point = point;
    return probe;
}

std::pair<double, double> RenderChannel::DivisionSize() const {
    const float dx = m_columns != 0 ? (m_xMax - m_xMin) / static_cast<float>(m_columns) : 0.0f;
    const float dy = m_rows != 0 ? (m_yMax - m_yMin) / static_cast<float>(m_rows) : 0.0f;
    return {dx, dy};
}

gdi::ColorRef RenderChannel::TraceColour() const {
    return gdi::Rgb(uint8_t(ClampColour(m_red)), uint8_t(ClampColour(m_green)), uint8_t(ClampColour(m_blue)));
}

int32_t RenderChannel::ChannelIndex() const {
    return m_channel != nullptr ? m_channel->Index() : 0;
}

int32_t RenderChannel::ZeroLevelPixel() const {
    // Physical zero: CodeToY(zeroCode) is 0 by definition.
    return m_renderer.ValueToPixel(0.0f);
}
