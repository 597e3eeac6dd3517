// The picture of a WaveView: graticule, traces or screen image, markers, legend, captions, axis labels,
// cursors with their read-out, settings line and status text, drawn whole into the window surface.

#include "model/WDDocument.h"
#include "platform/StringPrintf.h"
#include "render/PageSpaceRect.h"
#include "render/WndDrawMemoryDC.h"
#include "workspace/AxisLabels.h"
#include "workspace/WaveView.h"

#include <algorithm>

namespace {

constexpr gdi::ColorRef kBlack = gdi::Rgb(0, 0, 0);
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
constexpr gdi::ColorRef kYellow = gdi::Rgb(255, 255, 0);
constexpr gdi::ColorRef kGreen = gdi::Rgb(0, 255, 0);
constexpr gdi::ColorRef kRed = gdi::Rgb(255, 0, 0);

constexpr int32_t kImageColumns = 700;
constexpr int32_t kImageRows = 200;
constexpr int32_t kImageSkippedRows = 28;
const char* const kModelWithoutSkippedRows = "KQM5100RX";

// Level markers stay within this many pixel rows of the origin: a zero level far off the screen (a huge
// scale) still gives coordinates the marker arithmetic cannot overflow. Drawing clips them anyway.
constexpr int32_t kMarkerRowLimit = 1 << 20;

const gdi::Font& LabelFont() {
    static const gdi::Font font("Arial", gdi::PointsToHeight(9));
    return font;
}

const gdi::Font& LegendFont() {
    static const gdi::Font font("Arial", gdi::PointsToHeight(7));
    return font;
}

int32_t MarkerRow(const RenderChannel& trace) {
    return std::clamp(trace.ZeroLevelPixel(), -kMarkerRowLimit, kMarkerRowLimit);
}

// Pixels kept free between two texts placed side by side on one row.
constexpr int32_t kTextGap = 12;
// The rows of the bottom margin, from the client's bottom: the settings line and the cursor read-out, where
// the settings line goes on when it does not fit its own row.
constexpr int32_t kSettingsRow = 32;
constexpr int32_t kReadoutRow = 16;
// Ends a settings line the rows cannot hold whole.
const char* const kMoreMark = "\u2026";
// The legend's channel names stand this far above their boxes.
constexpr int32_t kLegendNameRise = 11;
// The status text's place below the captions, from the plot's top-left corner: clear of the frame's ticks.
constexpr int32_t kStatusInset = 7;

} // namespace

void WaveView::Redraw() {
    if (m_context == nullptr) {
        return;
    }
    gdi::DC& dc = *m_context;
    DrawGrid(dc);
    if (HasFrames()) {
        DrawTraces(dc);
    }
    EraseMargins();
    // The frame counter and the captions share the place above the plot's left corner: one after the other
    // on that line. The legend keeps to their right, and the status text clear of both.
    std::vector<std::string> above;
    if (m_mode == DataMode::Replay) {
        above.push_back(StringPrintf("%u/%u", m_clock.FrameIndex() + 1u, FrameCount()));
    }
    above.push_back(m_caption);
    if (m_showFiltered) {
        above.push_back(m_filterCaption);
    }
    std::vector<gdi::Rect> occupied;
    int32_t x = m_layout.PlotRect().left;
    for (const std::string& text : above) {
        if (!text.empty()) {
            const gdi::Size size = dc.GetTextExtent(text);
            occupied.push_back({x, m_layout.PlotRect().top - size.cy, x + size.cx, m_layout.PlotRect().top});
            x += size.cx + kTextGap;
        }
    }
    // The legend may start right after the last of them, touching nothing; where it fits there it stays
    // where the one-row legend puts it.
    const int32_t legendLeft = occupied.empty()
                                   ? m_layout.PlotRect().left
                                   : std::max(m_layout.PlotRect().left, occupied.back().right + 1);
    DrawLegend(legendLeft, occupied);
    for (size_t k = 0, placed = 0; k < above.size(); ++k) {
        if (!above[k].empty()) {
            DrawAbovePlot(dc, above[k], occupied[placed++].left, kGreen);
        }
    }
    if (!m_traces.Displayed().empty()) {
        if (m_mode != DataMode::Replay) {
            DrawAxisLabels(dc);
        }
        if (CursorsVisible()) {
            if (m_kind != DocumentKind::ScreenImages) {
                m_select.Paint();
            }
            DrawCursorReadout(dc);
        }
        DrawSettingsLine(dc);
    }
    DrawStatusText(dc, occupied);
}

void WaveView::DrawGrid(gdi::DC& dc) {
    {
        gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, GridLineColour()));
        for (const int32_t x : m_layout.VerticalLines()) {
            dc.MoveTo(x, m_layout.PlotRect().top);
            dc.LineTo(x, m_layout.PlotRect().bottom);
        }
        for (const int32_t y : m_layout.HorizontalLines()) {
            dc.MoveTo(m_layout.PlotRect().left, y);
            dc.LineTo(m_layout.PlotRect().right, y);
        }
    }
    // The graticule fills its area black first: the grey lines stay visible only while it draws nothing.
    m_grid.Draw(&dc);
}

void WaveView::DrawTraces(gdi::DC& dc) {
    if (m_kind == DocumentKind::ScreenImages) {
        DrawScreenImage(dc);
        if (m_mode == DataMode::Replay) {
            for (const RenderChannel* trace : m_traces.Displayed()) {
                if (trace->HasScale()) {
                    DrawLevelMarker(dc, *trace);
                }
            }
        }
        return;
    }
    for (RenderChannel* trace : m_traces.Displayed()) {
        if (!trace->HasScale()) {
            continue; // nothing to place: no trace and no marker at a made-up level
        }
        trace->Draw();
        if (m_mode == DataMode::Replay) {
            DrawLevelMarker(dc, *trace);
        } else {
            DrawZeroTick(dc, *trace);
        }
    }
}

void WaveView::DrawScreenImage(gdi::DC& dc) {
    const FrameTraces* record = CurrentFrameRecord();
    if (record == nullptr || record->frame == nullptr) {
        return;
    }
    const WDFrame& frame = *record->frame;
    m_imageRenderer.SetLayout(kImageColumns, kImageRows, m_layout.PlotRect(), frame.paletteGroups);
    if (frame.palette.data != nullptr && frame.palette.size != 0) {
        m_imageRenderer.LoadPalette(frame.paletteFormat != 0, frame.palette.data, frame.palette.size);
    }
    // A claim larger than any screen is not decoded (nothing is allocated for it): no image.
    if (frame.imageSize == 0 || frame.imageSize > kMaxScreenImageBytes || frame.image.data == nullptr) {
        return;
    }
    if (m_imageBuffer.size() < frame.imageSize) {
        m_imageBuffer.resize(frame.imageSize);
    }
    const int64_t decoded =
        DecodeRunLength(frame.image.data, frame.image.size, m_imageBuffer.data(), m_imageBuffer.size(), 4, 1);
    // Only a whole picture is painted.
    if (decoded != int64_t(frame.imageSize)) {
        return;
    }
    const int32_t skipRows = m_document->info.deviceModel == kModelWithoutSkippedRows ? 0 : kImageSkippedRows;
    m_imageRenderer.Paint(m_imageBuffer.data(), size_t(decoded), &dc, skipRows);
}

void WaveView::DrawZeroTick(gdi::DC& dc, const RenderChannel& trace) {
    const int32_t y = MarkerRow(trace);
    const int32_t left = m_layout.PlotRect().left;
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, trace.TraceColour()));
    dc.MoveTo(left, y);
    dc.LineTo(left - 10, y);
    dc.MoveTo(left, y + 1);
    dc.LineTo(left - 10, y + 1);
}

void WaveView::DrawLevelMarker(gdi::DC& dc, const RenderChannel& trace) {
    const int32_t y = MarkerRow(trace);
    const int32_t left = m_layout.PlotRect().left;
    const gdi::ColorRef colour = trace.TraceColour();
    {
        gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, colour));
        gdi::ScopedSelect<gdi::Brush> brush(dc, gdi::Brush(colour));
        const gdi::Point shape[] = {{left - 20, y - 6}, {left - 10, y - 6}, {left, y},
                                    {left - 10, y + 6}, {left - 20, y + 6}, {left - 20, y - 6}};
        dc.Polygon(shape, int32_t(std::size(shape)));
    }
    const gdi::ColorRef previous = dc.SetTextColor(kBlack);
    gdi::Rect box{left - 20, y - 6, left - 10, y + 6};
    dc.DrawText(StringPrintf("%d", trace.ChannelIndex() + 1), box,
                gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOCLIP);
    dc.SetTextColor(previous);
}

void WaveView::EraseMargins() {
    if (m_surface == nullptr) {
        return;
    }
    // What the traces drew into the right, top and bottom margins goes; the left one keeps the markers.
    const tb::PageSpaceRect margins = m_layout.MarginRects();
    m_surface->Erase(margins.Right(), false);
    m_surface->Erase(margins.Top(), false);
    m_surface->Erase(margins.Bottom(), false);
}

void WaveView::DrawLegend(int32_t leftLimit, std::vector<gdi::Rect>& occupied) {
    const int32_t n = static_cast<int32_t>(m_traces.Displayed().size());
    for (int32_t i = 0; i < n; ++i) {
        const RenderChannel& trace = *m_traces.Displayed()[size_t(i)];
        const std::string name = trace.Channel() != nullptr ? trace.Channel()->Name() : std::string();
        const gdi::Rect box = LegendBoxRect(i, n, m_layout.PlotRect(), m_layout.ClientRect(), leftLimit);
        DrawLabelBox(box, trace.TraceColour(), name);
        int32_t nameWidth = 0;
        if (m_context != nullptr) {
            gdi::ScopedSelect<gdi::Font> font(*m_context, LegendFont());
            nameWidth = m_context->GetTextExtent(name).cx;
        }
        occupied.push_back(
            {box.left, box.top - kLegendNameRise, std::max(box.right, box.left + nameWidth), box.bottom});
    }
}

void WaveView::DrawLabelBox(const gdi::Rect& rect, gdi::ColorRef colour, const std::string& text) {
    if (m_context == nullptr) {
        return;
    }
    gdi::DC& dc = *m_context;
    {
        gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, colour));
        const int32_t middle = (rect.top + rect.bottom) / 2;
        dc.MoveTo(rect.left, middle);
        dc.LineTo(rect.right, middle);
    }
    dc.Draw3dRect(rect, kWhite, kWhite);
    gdi::ScopedSelect<gdi::Font> font(dc, LegendFont());
    const gdi::ColorRef previous = dc.SetTextColor(colour);
    dc.TextOut(rect.left, rect.top - (rect.Height() / 2 + 1), text);
    dc.SetTextColor(previous);
}

void WaveView::DrawAbovePlot(gdi::DC& dc, const std::string& text, int32_t left, gdi::ColorRef colour) {
    if (text.empty()) {
        return;
    }
    dc.SetTextColor(colour);
    const gdi::Size size = dc.GetTextExtent(text);
    dc.TextOut(left, m_layout.PlotRect().top - size.cy, text);
}

std::vector<std::string> WaveView::XAxisLabels() const {
    if (m_traces.Reference() == nullptr) {
        return {};
    }
    const AxisSpan span{m_traces.Reference()->XWindow().min, m_traces.Reference()->DivisionSize().first,
                        m_layout.VerticalLines().size()};
    return XAxisLabelTexts(span, [this](double value) {
        ScaledValue label;
        FormatXSplit(value, label.value, label.unit);
        label.unit = UnitPrefix(label.unit, m_xUnit);
        return label;
    });
}

std::vector<std::string> WaveView::YAxisLabels() const {
    if (m_traces.Reference() == nullptr) {
        return {};
    }
    const AxisSpan span{m_traces.Reference()->YWindow().min, m_traces.Reference()->DivisionSize().second,
                        m_layout.HorizontalLines().size()};
    return YAxisLabelTexts(span, [this](double value) {
        ScaledValue label;
        FormatYSplit(value, label.value, label.unit);
        label.unit = UnitPrefix(label.unit, m_yUnit);
        return label;
    });
}

void WaveView::DrawAxisLabels(gdi::DC& dc) {
    if (m_traces.Reference() == nullptr) {
        return;
    }
    gdi::ScopedSelect<gdi::Font> font(dc, LabelFont());
    gdi::ScopedSelect<gdi::Pen> pen(dc, gdi::Pen(1, kYellow));
    dc.SetTextColor(kWhite);
    const gdi::Rect& plot = m_layout.PlotRect();
    const auto measure = [&dc](const std::vector<std::string>& texts) {
        std::vector<gdi::Size> sizes;
        sizes.reserve(texts.size());
        for (const std::string& text : texts) {
            sizes.push_back(dc.GetTextExtent(text));
        }
        return sizes;
    };

    // Every division line gets its tick; a label that would touch its neighbour is left out.
    const std::vector<int32_t>& verticalLines = m_layout.VerticalLines();
    const std::vector<std::string> xLabels = XAxisLabels();
    const std::vector<AxisLabelPlace> xPlaces =
        PlaceXAxisLabels(verticalLines, measure(xLabels), plot.bottom);
    for (size_t k = 0; k < xPlaces.size(); ++k) {
        const int32_t x = verticalLines[k];
        dc.MoveTo(x, plot.bottom);
        dc.LineTo(x, plot.bottom + kAxisTickLength);
        if (xPlaces[k].drawn) {
            dc.TextOut(xPlaces[k].at.x, xPlaces[k].at.y, xLabels[k]);
        }
    }
    DrawXUnit(dc);

    const std::vector<int32_t>& horizontalLines = m_layout.HorizontalLines();
    const std::vector<std::string> yLabels = YAxisLabels();
    const std::vector<AxisLabelPlace> yPlaces =
        PlaceYAxisLabels(horizontalLines, measure(yLabels), plot.left);
    for (size_t k = 0; k < yPlaces.size(); ++k) {
        const int32_t y = horizontalLines[k];
        dc.MoveTo(plot.left - kAxisTickLength, y);
        dc.LineTo(plot.left, y);
        if (yPlaces[k].drawn) {
            dc.TextOut(yPlaces[k].at.x, yPlaces[k].at.y, yLabels[k]);
        }
    }
    DrawYUnit(dc);
}

void WaveView::DrawXUnit(gdi::DC& context) {
    const tb::PageSpaceRect margins = m_layout.MarginRects();
    gdi::Rect rect = margins.Bottom();
    context.DrawText(m_xUnit, rect, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
}

void WaveView::DrawYUnit(gdi::DC& context) {
    const tb::PageSpaceRect margins = m_layout.MarginRects();
    const gdi::Rect left = margins.Left();
    gdi::Rect rect{2, left.top, 2 + left.Width(), left.bottom};
    context.DrawText(m_yUnit, rect, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
}

bool WaveView::CursorsReadable() const {
    // Only cursors placed on the reference trace have values to read (none on a screen image).
    return CursorsVisible() && m_mode != DataMode::Replay && m_traces.Reference() != nullptr &&
           m_select.Reference() == m_traces.Reference();
}

std::string WaveView::CursorReadoutLine() const {
    if (!CursorsReadable()) {
        return {};
    }
    const ValueProbe& c1 = m_select.Value1();
    const ValueProbe& c2 = m_select.Value2();
    const std::string name =
        m_traces.Reference()->Channel() != nullptr ? m_traces.Reference()->Channel()->Name() : std::string();
    return CursorReadoutText(name, FormatX(c1.x), FormatY(c1.y), FormatX(c2.x), FormatY(c2.y),
                             FormatX(double(c2.x) - double(c1.x)), FormatY(double(c2.y) - double(c1.y)));
}

void WaveView::DrawCursorReadout(gdi::DC& dc) {
    const std::string text = CursorReadoutLine();
    if (text.empty()) {
        return;
    }
    const gdi::ColorRef previous = dc.SetTextColor(m_traces.Reference()->TraceColour());
    dc.TextOut(m_layout.ClientRect().left, m_layout.ClientRect().bottom - kReadoutRow, text);
    dc.SetTextColor(previous);
}

void WaveView::DrawSettingsLine(gdi::DC& dc) {
    const FrameTraces* record = CurrentFrameRecord();
    if (record == nullptr) {
        return;
    }
    std::vector<const WDChannel*> channels;
    channels.reserve(record->traces.size());
    for (const RenderChannel& trace : record->traces) {
        channels.push_back(trace.Channel());
    }
    // The line starts at its place above the read-out's row. What does not fit there goes on below it, in
    // the read-out's row: the whole row, or the room right of the read-out when one is drawn there, the text
    // then ending at the window's right edge. What these two rows cannot hold ends in "…".
    const int32_t left = m_layout.ClientRect().left;
    const int32_t right = m_layout.ClientRect().right;
    const int32_t bottom = m_layout.ClientRect().bottom;
    const std::string readout = CursorReadoutLine();
    const int32_t nextLeft = readout.empty() ? left : left + dc.GetTextExtent(readout).cx + kTextGap;
    const std::vector<int32_t> widths{std::max(0, right - left), std::max(0, right - nextLeft)};
    const auto measure = [&dc](const std::string& text) { return dc.GetTextExtent(text).cx; };
    const std::vector<std::string> lines =
        FlowPieces(SettingsLinePieces(channels), widths, measure, kMoreMark);
    if (!lines[0].empty()) {
        dc.TextOut(left, bottom - kSettingsRow, lines[0]);
    }
    if (!lines[1].empty()) {
        const int32_t x = readout.empty() ? left : right - measure(lines[1]);
        dc.TextOut(x, bottom - kReadoutRow, lines[1]);
    }
}

void WaveView::DrawStatusText(gdi::DC& dc, const std::vector<gdi::Rect>& occupied) {
    if (m_statusText.empty()) {
        return;
    }
    dc.SetTextColor(kRed);
    // At the client's top-left corner, unless a caption or the legend is there: then below them.
    const gdi::Point at = PlaceClear(
        dc.GetTextExtent(m_statusText), m_layout.ClientRect().TopLeft(),
        {m_layout.PlotRect().left + kStatusInset, m_layout.PlotRect().top + kStatusInset}, occupied);
    dc.TextOut(at.x, at.y, m_statusText);
}
