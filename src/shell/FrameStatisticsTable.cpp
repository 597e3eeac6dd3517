#include "shell/FrameStatisticsTable.h"

#include "dsp/MeasureResult.h"
#include "dsp/MeasureValue.h"
#include "export/MeasureCsv.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "shell/ReportListRules.h"
#include "workspace/TraceColours.h"

#include <algorithm>
#include <utility>

namespace {

// The text with "%1", "%2", ... replaced by the arguments in turn.
std::string Fill(std::string text, const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        const size_t at = text.find(mark);
        if (at != std::string::npos) {
            text.replace(at, mark.size(), arguments[i]);
        }
    }
    return text;
}

std::string FrameText(size_t frame) {
    return frame != 0 ? StringPrintf("%zu", frame) : std::string("--");
}

} // namespace

std::optional<FrameStatisticsTable> FrameStatisticsTable::Build(FrameMeasureTable table,
                                                                std::vector<std::string> channelNames,
                                                                size_t currentFrame) {
    std::optional<std::vector<ParameterStatistics>> statistics = ComputeFrameStatistics(table, currentFrame);
    if (!statistics) {
        return std::nullopt;
    }
    FrameStatisticsTable result;
    channelNames.resize(table.channels.size());
    for (size_t c = 0; c < channelNames.size(); ++c) {
        if (channelNames[c].empty()) {
            channelNames[c] = StringPrintf("CH%d", table.channels[c] + 1);
        }
    }
    result.m_table = std::move(table);
    result.m_channelNames = std::move(channelNames);
    result.m_currentFrame = currentFrame;
    result.m_statistics = std::move(*statistics);
    result.m_headers = {LoadString(StringId::StatsChannelHeading), LoadString(StringId::ParamHeading),
                        LoadString(StringId::StatsCurrentHeading), LoadString(StringId::StatsMinHeading),
                        LoadString(StringId::StatsMaxHeading),     LoadString(StringId::StatsMeanHeading),
                        LoadString(StringId::StatsStdHeading),     LoadString(StringId::StatsCountHeading),
                        LoadString(StringId::StatsInvalidHeading), LoadString(StringId::StatsMinFrameHeading),
                        LoadString(StringId::StatsMaxFrameHeading)};
    for (const ParameterStatistics& s : result.m_statistics) {
        result.m_lines.push_back(
            {result.m_channelNames[s.position], MeasureParamName(s.code), BaseValueText(s.current, s.unit),
             BaseValueText(s.min, s.unit), BaseValueText(s.max, s.unit), BaseValueText(s.mean, s.unit),
             BaseValueText(s.std, s.unit), StringPrintf("%zu", s.count), StringPrintf("%zu", s.invalid),
             FrameText(s.minFrame), FrameText(s.maxFrame)});
    }
    return result;
}

std::string FrameStatisticsTable::SummaryText() const {
    return Fill(LoadString(StringId::StatsSummary),
                {StringPrintf("%zu", m_table.frameCount), StringPrintf("%zu", m_currentFrame + 1)});
}

std::optional<size_t> FrameStatisticsTable::FrameAt(size_t line, size_t column) const {
    if (line >= m_statistics.size()) {
        return std::nullopt;
    }
    const ParameterStatistics& s = m_statistics[line];
    size_t frame = 0;
    switch (static_cast<Column>(column)) {
    case Column::Min:
    case Column::MinFrame:
        frame = s.minFrame;
        break;
    case Column::Max:
    case Column::MaxFrame:
        frame = s.maxFrame;
        break;
    default:
        break;
    }
    return frame != 0 ? std::optional<size_t>(frame) : std::nullopt;
}

std::string FrameStatisticsTable::TabSeparatedText() const {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(m_lines.size() + 1);
    rows.push_back(m_headers);
    rows.insert(rows.end(), m_lines.begin(), m_lines.end());
    return ::TabSeparatedText(rows);
}

std::string FrameStatisticsTable::CsvText(const std::string& file) const {
    std::string text = StatisticsCsvHeader();
    for (const ParameterStatistics& s : m_statistics) {
        text += StatisticsCsvRow(file, m_channelNames[s.position], s);
    }
    return text;
}

TrendSeries FrameStatisticsTable::Trend(size_t line) const {
    TrendSeries series;
    if (line >= m_statistics.size()) {
        return series;
    }
    const ParameterStatistics& s = m_statistics[line];
    const std::optional<size_t> code = m_table.CodePosition(s.code);
    if (code) {
        series.values = m_table.Series(s.position, *code);
        series.channel = m_channelNames[s.position];
    }
    if (m_currentFrame < series.values.size()) {
        series.current = m_currentFrame;
    }
    series.name = MeasureParamName(s.code);
    series.unit = s.unit;
    series.colour = ChannelTraceColour(s.channel);
    return series;
}

std::vector<int32_t> FrameStatisticsTable::ColumnWidths(int32_t clientWidth) const {
    // Channel, counts and frame numbers narrow, Param a little wider, the five values sharing the rest.
    constexpr int32_t kChannel = 56;
    constexpr int32_t kParam = 84;
    constexpr int32_t kCount = 50;
    constexpr int32_t kFrame = 76;
    constexpr int32_t kMinValue = 66;
    const int32_t rest = clientWidth - kChannel - kParam - 2 * kCount - 2 * kFrame;
    const int32_t value = std::max(kMinValue, rest / 5);
    return {kChannel, kParam, value, value, value, value, value, kCount, kCount, kFrame, kFrame};
}
