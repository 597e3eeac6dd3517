#pragma once

#include "dsp/FrameMeasurement.h"
#include "dsp/FrameStatistics.h"
#include "workspace/TrendPlot.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The contents of the measurement dialog's statistics page, built from the measurements of every frame: one
// line per measured channel and parameter with the current frame's value, min, max, mean, σ, the counts of
// frames with and without a value and the frames of the min and max; the texts the page shows, its copy as
// tab-separated text, its CSV and the trend of a line. It keeps the table of every frame's values (9 bytes
// per value) for the trends.
class FrameStatisticsTable {
public:
    // The page's columns, left to right.
    enum class Column { Channel, Param, Current, Min, Max, Mean, Std, Count, Invalid, MinFrame, MaxFrame };
    static constexpr size_t kColumnCount = 11;

    // The statistics of a complete table; nothing for a table that is not complete (cancelled or failed),
    // whose figures over some frames must never pass for figures over all of them. `channelNames` names
    // the table's channels in its order ("CH1"); `currentFrame` is the position (from 0) of the frame on
    // screen.
    static std::optional<FrameStatisticsTable>
    Build(FrameMeasureTable table, std::vector<std::string> channelNames, size_t currentFrame);

    const std::vector<std::string>& Headers() const { return m_headers; }
    const std::vector<std::vector<std::string>>& Lines() const { return m_lines; }
    const std::vector<ParameterStatistics>& Statistics() const { return m_statistics; }
    size_t FrameCount() const { return m_table.frameCount; }
    size_t CurrentFrame() const { return m_currentFrame; }
    // "1000 frames, current frame 17. ...": the line above the table.
    std::string SummaryText() const;

    // The frame (numbered from 1) a cell leads to: the min's for the Min and Min frame cells, the max's for
    // the Max and Max frame cells; nothing for other cells and where the line has no value.
    std::optional<size_t> FrameAt(size_t line, size_t column) const;
    // The headings and every line as tab-separated text, as spreadsheets paste it.
    std::string TabSeparatedText() const;
    // The table as CSV, the columns of `scopeline-cli measure --stats --csv` (with its header line): numbers
    // in base units, the shortest text that reads back as the same number, empty where there is none.
    std::string CsvText(const std::string& file) const;
    // The trend of a line's parameter over every frame, with the current frame marked.
    TrendSeries Trend(size_t line) const;
    // Column widths for a list `clientWidth` pixels wide: the counts and frame numbers narrow, the values
    // sharing the rest.
    std::vector<int32_t> ColumnWidths(int32_t clientWidth) const;

private:
    FrameStatisticsTable() = default;

    FrameMeasureTable m_table;
    std::vector<std::string> m_channelNames;
    size_t m_currentFrame = 0;
    std::vector<ParameterStatistics> m_statistics;
    std::vector<std::string> m_headers;
    std::vector<std::vector<std::string>> m_lines;
};
