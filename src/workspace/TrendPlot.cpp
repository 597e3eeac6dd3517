#include "workspace/TrendPlot.h"

#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "render/GridRender.h"
#include "workspace/TrendAxes.h"
#include "workspace/WaveView.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The views' colours: black ground, grey graticule, white labels on yellow ticks, green caption, red for
// what the cursors and the status text mark.
constexpr gdi::ColorRef kBlack = gdi::Rgb(0, 0, 0);
constexpr gdi::ColorRef kGridGrey = gdi::Rgb(100, 100, 100);
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
constexpr gdi::ColorRef kYellow = gdi::Rgb(255, 255, 0);
constexpr gdi::ColorRef kGreen = gdi::Rgb(0, 255, 0);
constexpr gdi::ColorRef kRed = gdi::Rgb(255, 0, 0);
// The ticks of frames without a value: apart from the red of the current frame and from every trace colour.
constexpr gdi::ColorRef kNoValueOrange = gdi::Rgb(255, 128, 0);

constexpr int32_t kSubdivisions = 5;
// Pixels between the picture's edges and its texts.
constexpr int32_t kEdge = 4;
// Pixels between the caption and the read-out beside it, and between the unit and the value labels.
constexpr int32_t kTextGap = 12;
constexpr int32_t kUnitGap = 6;
// Pixels between the text rows and the plot's top, and between the frame labels and the axis title.
constexpr int32_t kRowGap = 4;
constexpr int32_t kTitleGap = 2;
// Room kept right of the plot at least, and left of it when there are no value labels.
constexpr int32_t kMinRightMargin = 12;
constexpr int32_t kMinLeftMargin = 30;
// The smallest plot that still gets a graticule.
constexpr int32_t kMinPlotPixels = 20;
// Point markers are circles this wide; the current frame's ring is this wide.
constexpr int32_t kPointDiameter = 5;
constexpr int32_t kRingDiameter = 11;
// Ticks of frames without a value rise this far from the plot's bottom edge.
constexpr int32_t kNoValueTickLength = 6;
// Pixel coordinates stay within this far of the origin, whatever the value.
constexpr double kFarPixels = 1 << 20;

const gdi::Font& ViewFont() {
    static const gdi::Font font("Arial", WaveView::kFontHeight);
    return font;
}

const gdi::Font& LabelFont() {
    static const gdi::Font font("Arial", gdi::PointsToHeight(9));
    return font;
}

int32_t TextWidth(const gdi::Font& font, const std::string& text) {
    return text.empty() ? 0 : font.GetTextExtent(text).cx;
}

// The text with "%1", "%2", ... replaced by the arguments in turn.
std::string FillTemplate(std::string text, const std::vector<std::string>& arguments) {
    for (size_t k = 0; k < arguments.size(); ++k) {
        const std::string mark = "%" + std::to_string(k + 1);
        const size_t at = text.find(mark);
        if (at != std::string::npos) {
            text.replace(at, mark.size(), arguments[k]);
        }
    }
    return text;
}

bool IsValid(const std::optional<double>& value) {
    return value.has_value() && std::isfinite(*value);
}

// The pixel at `position` divisions along the lines (first line 0), linear within each division and
// continued past the ends with the first or last division's size.
int32_t AlongLines(const std::vector<int32_t>& lines, double position) {
    if (lines.empty()) {
        return 0;
    }
    if (lines.size() < 2 || !std::isfinite(position)) {
        return lines.front();
    }
    const double last = double(lines.size() - 2);
    const double division = std::clamp(std::floor(position), 0.0, last);
    const auto k = size_t(division);
    const double pixel = double(lines[k]) + (position - division) * double(lines[k + 1] - lines[k]);
    return int32_t(std::lround(std::clamp(pixel, -kFarPixels, kFarPixels)));
}

std::vector<gdi::Size> Measure(const gdi::Font& font, const std::vector<std::string>& texts) {
    std::vector<gdi::Size> sizes;
    sizes.reserve(texts.size());
    for (const std::string& text : texts) {
        sizes.push_back(font.GetTextExtent(text));
    }
    return sizes;
}

// Keeps the context's drawing state for the life of the guard.
class SavedDrawingState {
public:
    explicit SavedDrawingState(gdi::DC& dc)
        : m_dc(dc), m_pen(dc.GetPen()), m_brush(dc.GetBrush()), m_font(dc.GetFont()),
          m_textColour(dc.GetTextColor()), m_bkColour(dc.GetBkColor()), m_bkMode(dc.GetBkMode()) {}
    ~SavedDrawingState() {
        m_dc.SelectObject(m_pen);
        m_dc.SelectObject(m_brush);
        m_dc.SelectObject(m_font);
        m_dc.SetTextColor(m_textColour);
        m_dc.SetBkColor(m_bkColour);
        m_dc.SetBkMode(m_bkMode);
    }
    SavedDrawingState(const SavedDrawingState&) = delete;
    SavedDrawingState& operator=(const SavedDrawingState&) = delete;

private:
    gdi::DC& m_dc;
    gdi::Pen m_pen;
    gdi::Brush m_brush;
    gdi::Font m_font;
    gdi::ColorRef m_textColour;
    gdi::ColorRef m_bkColour;
    gdi::BkMode m_bkMode;
};

} // namespace

TrendPlot::TrendPlot(TrendSeries series, const gdi::Rect& client)
    : m_unit(std::move(series.unit)), m_colour(series.colour) {
    const size_t count =
        series.frames.empty() ? series.values.size() : std::min(series.values.size(), series.frames.size());
    m_values = std::move(series.values);
    m_values.resize(count);
    m_frames = std::move(series.frames);
    if (m_frames.empty()) {
        for (size_t k = 0; k < count; ++k) {
            m_frames.push_back(uint32_t(k + 1));
        }
    }
    m_frames.resize(count);
    for (std::optional<double>& value : m_values) {
        if (!IsValid(value)) {
            value.reset();
            continue;
        }
        m_min = m_validCount == 0 ? *value : std::min(m_min, *value);
        m_max = m_validCount == 0 ? *value : std::max(m_max, *value);
        ++m_validCount;
    }
    if (series.current && *series.current < count) {
        m_current = series.current;
    }

    const std::string parameter =
        m_unit.empty() ? series.name
                       : FillTemplate(LoadString(StringId::TrendCaption), {series.name, m_unit});
    m_caption = series.channel.empty() ? parameter : series.channel + "  " + parameter;
    if (m_current) {
        const std::optional<double>& value = m_values[*m_current];
        m_currentText = FillTemplate(LoadString(StringId::TrendCurrentFrame),
                                     {StringPrintf("%u", m_frames[*m_current]),
                                      value ? TrendValueText(*value, m_unit) : std::string("--")});
    }

    // The read-out stands right of the caption, above the plot's right end, when both fit there; else on a
    // row of its own below the caption.
    const int32_t textRows = m_caption.empty() && m_currentText.empty() ? 0 : 1;
    Arrange(client, textRows);
    if (!m_caption.empty() && !m_currentText.empty() &&
        PlotRect().left + TextWidth(ViewFont(), m_caption) + kTextGap + TextWidth(ViewFont(), m_currentText) >
            PlotRect().right) {
        m_currentBelowCaption = true;
        Arrange(client, 2);
    }
}

void TrendPlot::Arrange(const gdi::Rect& client, int32_t textRows) {
    const gdi::Font& labelFont = LabelFont();
    const int32_t viewHeight = ViewFont().GetMetrics().height;
    const int32_t labelHeight = labelFont.GetMetrics().height;
    ViewMargins margins;
    margins.top = kEdge + textRows * viewHeight + kRowGap;
    margins.bottom = kAxisTickLength + labelHeight + kTitleGap + labelHeight + kEdge;

    // The value axis first: its divisions follow the plot's height, its labels decide the left margin.
    const int32_t plotHeight = client.Height() - margins.top - margins.bottom;
    const int32_t maxRows = plotHeight / kMinRowPixels;
    int32_t rows = std::clamp(maxRows, kTrendMinDivisions, kTrendConstantDivisions);
    if (HasValues()) {
        m_valueAxis = TrendValueAxis(m_min, m_max, maxRows);
        m_valueLabels = TrendValueLabelTexts(m_valueAxis, m_unit);
        rows = int32_t(m_valueAxis.lines) - 1;
    } else {
        m_valueAxis = {};
        m_valueLabels.clear();
    }
    int32_t widestLabel = 0;
    for (const std::string& label : m_valueLabels) {
        widestLabel = std::max(widestLabel, TextWidth(labelFont, label));
    }
    const int32_t unitWidth = TextWidth(labelFont, m_unit);
    margins.left = std::max(kMinLeftMargin, kEdge + (unitWidth > 0 ? unitWidth + kUnitGap : 0) + widestLabel +
                                                kAxisTickLength);

    // The frame axis: whether points fit decides the room beyond the first and last frames; the last label,
    // centred on the right edge, decides the right margin (worked out twice, as it may change the axis).
    const auto [firstFrame, lastFrame] =
        m_frames.empty() ? std::pair<uint32_t, uint32_t>(1, 1)
                         : std::pair<uint32_t, uint32_t>(*std::min_element(m_frames.begin(), m_frames.end()),
                                                         *std::max_element(m_frames.begin(), m_frames.end()));
    margins.right = kMinRightMargin;
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t plotWidth = client.Width() - margins.left - margins.right;
        const double frameSpan = double(lastFrame) - double(firstFrame) + 1.0;
        m_pointMarkers = double(plotWidth) / frameSpan >= double(kMarkerSpacing);
        m_frameAxis =
            TrendFrameAxis(firstFrame, lastFrame, m_pointMarkers ? 0.5 : 0.0, plotWidth / kMinColumnPixels);
        m_frameLabels = TrendFrameLabelTexts(m_frameAxis);
        const int32_t lastWidth = m_frameLabels.empty() ? 0 : TextWidth(labelFont, m_frameLabels.back());
        margins.right = std::max(kMinRightMargin, lastWidth / 2 + kEdge);
    }

    m_layout.SetMargins(margins);
    m_layout.Place(client);
    const gdi::Rect plot = m_layout.PlotRect();
    m_drawable = plot.Width() >= kMinPlotPixels && plot.Height() >= kMinPlotPixels;
    m_layout.SetDivisions(int32_t(m_frameAxis.lines) - 1, rows);
}

int32_t TrendPlot::FrameToX(double frame) const {
    if (!(m_frameAxis.step > 0.0)) {
        return PlotRect().left;
    }
    return AlongLines(VerticalLines(), (frame - m_frameAxis.first) / m_frameAxis.step);
}

int32_t TrendPlot::ValueToY(double value) const {
    if (!(m_valueAxis.step > 0.0) || m_valueAxis.lines == 0) {
        return PlotRect().bottom;
    }
    return AlongLines(HorizontalLines(), (value - m_valueAxis.first) / m_valueAxis.step);
}

void TrendPlot::Draw(gdi::DC& dc) const {
    SavedDrawingState saved(dc);
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.FillSolidRect(ClientRect(), kBlack);
    if (m_drawable) {
        // The graticule takes the plot rectangle before its edges moved onto the last division lines, as a
        // view's does; it snaps it the same way.
        const ViewMargins& margins = m_layout.Margins();
        tb::dso::GridArgs args;
        args.context = &dc;
        args.rect = {ClientRect().left + margins.left, ClientRect().top + margins.top,
                     ClientRect().right - margins.right, ClientRect().bottom - margins.bottom};
        args.rows = m_layout.Rows();
        args.columns = m_layout.Columns();
        args.rowSubdivisions = kSubdivisions;
        args.columnSubdivisions = kSubdivisions;
        args.colour = kGridGrey;
        // Dots and the frame with its ticks; no centre cross, as the plot's middle means nothing here.
        args.style = tb::dso::kGridDots | tb::dso::kGridFrame;
        tb::dso::GridRender grid;
        grid.Configure(args);
        grid.Draw(&dc);

        if (HasValues()) {
            DrawInvalidTicks(dc);
        }
        DrawCurrentFrame(dc);
        if (HasValues()) {
            DrawTrace(dc);
            DrawCurrentValue(dc);
        }
        DrawAxisLabels(dc);
    }
    DrawTexts(dc);
}

void TrendPlot::DrawTrace(gdi::DC& dc) const {
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, m_colour));
    // Runs of valid values of consecutive frames become one line each; a value alone gets a point, as a
    // line of one point would draw nothing.
    std::vector<gdi::Point> run;
    const auto finishRun = [&]() {
        if (run.size() >= 2) {
            dc.Polyline(run);
            dc.SetPixelV(run.back().x, run.back().y, m_colour); // the line leaves its end point out
        } else if (run.size() == 1 && !m_pointMarkers) {
            DrawPoint(dc, run.front());
        }
        run.clear();
    };
    for (size_t k = 0; k < m_values.size(); ++k) {
        if (!m_values[k]) {
            finishRun();
            continue;
        }
        if (!run.empty() && m_frames[k] != m_frames[k - 1] + 1) {
            finishRun();
        }
        run.push_back({FrameToX(m_frames[k]), ValueToY(*m_values[k])});
    }
    finishRun();
    if (m_pointMarkers) {
        for (size_t k = 0; k < m_values.size(); ++k) {
            if (m_values[k]) {
                DrawPoint(dc, {FrameToX(m_frames[k]), ValueToY(*m_values[k])});
            }
        }
    }
}

void TrendPlot::DrawPoint(gdi::DC& dc, gdi::Point at) const {
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, m_colour));
    gdi::ScopedSelect<gdi::Brush> brush(dc, gdi::Brush(m_colour));
    const int32_t half = kPointDiameter / 2;
    dc.RoundRect(at.x - half, at.y - half, at.x - half + kPointDiameter, at.y - half + kPointDiameter,
                 kPointDiameter, kPointDiameter);
}

void TrendPlot::DrawInvalidTicks(gdi::DC& dc) const {
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, kNoValueOrange));
    const int32_t bottom = PlotRect().bottom - 1;
    for (size_t k = 0; k < m_values.size(); ++k) {
        if (!m_values[k]) {
            const int32_t x = FrameToX(m_frames[k]);
            dc.MoveTo(x, bottom);
            dc.LineTo(x, bottom - kNoValueTickLength);
        }
    }
}

void TrendPlot::DrawCurrentFrame(gdi::DC& dc) const {
    if (!m_current) {
        return;
    }
    const int32_t x = FrameToX(m_frames[*m_current]);
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, kRed));
    // Inside the frame, which keeps its grey.
    dc.MoveTo(x, PlotRect().top + 1);
    dc.LineTo(x, PlotRect().bottom);
}

void TrendPlot::DrawCurrentValue(gdi::DC& dc) const {
    if (!m_current || !m_values[*m_current]) {
        return;
    }
    const gdi::Point at{FrameToX(m_frames[*m_current]), ValueToY(*m_values[*m_current])};
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, kRed));
    gdi::ScopedSelect<gdi::Brush> brush(dc, gdi::Brush::Null());
    const int32_t half = kRingDiameter / 2;
    dc.RoundRect(at.x - half, at.y - half, at.x - half + kRingDiameter, at.y - half + kRingDiameter,
                 kRingDiameter, kRingDiameter);
}

void TrendPlot::DrawAxisLabels(gdi::DC& dc) const {
    const gdi::Rect& plot = PlotRect();
    gdi::ScopedSelect<gdi::Font> font(dc, LabelFont());
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, kYellow));
    dc.SetTextColor(kWhite);

    // Every division line gets its tick; a label that would touch its neighbour is left out.
    const std::vector<int32_t>& columns = VerticalLines();
    const std::vector<AxisLabelPlace> xPlaces =
        PlaceXAxisLabels(columns, Measure(LabelFont(), m_frameLabels), plot.bottom);
    for (size_t k = 0; k < xPlaces.size(); ++k) {
        dc.MoveTo(columns[k], plot.bottom);
        dc.LineTo(columns[k], plot.bottom + kAxisTickLength);
        if (xPlaces[k].drawn) {
            dc.TextOut(xPlaces[k].at.x, xPlaces[k].at.y, m_frameLabels[k]);
        }
    }
    const std::string title = LoadString(StringId::TrendFrameAxis);
    const gdi::Size titleSize = LabelFont().GetTextExtent(title);
    dc.TextOut((plot.left + plot.right - titleSize.cx) / 2,
               plot.bottom + kAxisTickLength + LabelFont().GetMetrics().height + kTitleGap, title);

    if (m_valueLabels.empty()) {
        return;
    }
    const std::vector<int32_t>& rows = HorizontalLines();
    const std::vector<AxisLabelPlace> yPlaces =
        PlaceYAxisLabels(rows, Measure(LabelFont(), m_valueLabels), plot.left);
    for (size_t k = 0; k < yPlaces.size(); ++k) {
        dc.MoveTo(plot.left - kAxisTickLength, rows[k]);
        dc.LineTo(plot.left, rows[k]);
        if (yPlaces[k].drawn) {
            dc.TextOut(yPlaces[k].at.x, yPlaces[k].at.y, m_valueLabels[k]);
        }
    }
    const gdi::Size unitSize = LabelFont().GetTextExtent(m_unit);
    dc.TextOut(ClientRect().left + kEdge, (plot.top + plot.bottom - unitSize.cy) / 2, m_unit);
}

void TrendPlot::DrawTexts(gdi::DC& dc) const {
    gdi::ScopedSelect<gdi::Font> font(dc, ViewFont());
    const int32_t rowHeight = ViewFont().GetMetrics().height;
    const int32_t top = ClientRect().top + kEdge;
    const int32_t left = m_drawable ? PlotRect().left : ClientRect().left + kEdge;
    const int32_t right = m_drawable ? PlotRect().right : ClientRect().right - kEdge;
    if (!m_caption.empty()) {
        dc.SetTextColor(kGreen);
        dc.TextOut(left, top, m_caption);
    }
    if (!m_currentText.empty()) {
        dc.SetTextColor(kRed);
        const int32_t width = TextWidth(ViewFont(), m_currentText);
        dc.TextOut(right - width, m_currentBelowCaption ? top + rowHeight : top, m_currentText);
    }
    if (m_drawable && !HasValues()) {
        const std::string text = LoadString(StringId::TrendNoValue);
        const gdi::Size size = ViewFont().GetTextExtent(text);
        dc.SetTextColor(kWhite);
        dc.TextOut((PlotRect().left + PlotRect().right - size.cx) / 2,
                   (PlotRect().top + PlotRect().bottom - size.cy) / 2, text);
    }
}

gdi::Bitmap RenderTrendPicture(const TrendSeries& series, gdi::Size size) {
    gdi::Bitmap bitmap;
    if (!bitmap.Create(size.cx, size.cy)) {
        return {};
    }
    gdi::DC dc(&bitmap);
    const TrendPlot plot(series, bitmap.Bounds());
    plot.Draw(dc);
    return bitmap;
}
