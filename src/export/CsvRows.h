#pragma once

#include "export/AtomicFileWriter.h"
#include "export/CsvExportRequest.h"
#include "export/WaveFileUwrParser.h"
#include "model/WDChannel.h"
#include "render/PositionalSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// The text of the export files: header cells and the rows of sample frames and traced screen images.
// Lines end in CR LF, cells are separated by ",", every row has the same number of cells (a column without
// a value in a row leaves its cells empty).

// One exported channel of a sample frame: its codes and the scales that turn them into microseconds and
// volts. The scales are the channel's own (scale factor 1), whatever the view shows.
class SampleColumn {
public:
    SampleColumn() = default;
    // `replayLayout`: the codes are two halves of display envelopes, merged into one value per row.
    SampleColumn(const WDChannel& channel, bool replayLayout);
    // A column the frame does not have (all-frames exports): every cell empty.
    static SampleColumn Absent(int32_t index);

    int32_t Index() const { return m_index; }
    // The header's name for the column instead of "CH_<index + 1>" (a filtered copy's "Filter_CH_1");
    // empty for the frame's own channels.
    const std::string& Label() const { return m_label; }
    void SetLabel(std::string label) { m_label = std::move(label); }
    bool Present() const { return m_present; }
    // Rows the channel fills: its code count, or half of it in the replay layout.
    uint32_t Rows() const { return m_replayLayout ? m_count / 2 : m_count; }
    // The rows an export writes: [FirstRow(), FirstRow() + WrittenRows()), every row unless restricted.
    uint32_t FirstRow() const { return m_first; }
    uint32_t WrittenRows() const { return m_restricted ? m_written : Rows(); }
    // Writes only the rows whose times (row x the sample period) lie in `range`; refused, with the reason,
    // as CheckGate refuses (a range beyond the record, no sample period). An absent column stays empty.
    GateCheck Restrict(const TimeGate& range);
    // The code of a row below Rows(). In the replay layout the two halves' codes a and b merge to
    // (a + b) / 2 (truncated) when they differ by at most 10, else a stays.
    int16_t CodeAt(uint32_t row) const;
    // Microseconds of a row: the channel's x of that index (single precision) / 10^6.
    double TimeAt(uint32_t row) const;
    // Picoseconds between two samples.
    double SamplePeriod() const { return m_scales.XScale(); }
    // The codes as loaded (both envelope halves in the replay layout), without a copy: exports of codes write
    // them straight from here. Null for an absent column.
    const int16_t* Codes() const { return m_codes; }
    uint32_t CodeCount() const { return m_count; }
    bool ReplayLayout() const { return m_replayLayout; }
    // The channel's settings (absent columns: defaults).
    const WDChannelSetting& Setting() const { return m_setting; }
    // Volts of a code: the channel's y of the code (single precision) / 1000 / 1000 in single precision.
    double ValueOf(int16_t code) const;

private:
    int32_t m_index = 0;
    std::string m_label;
    bool m_present = false;
    bool m_replayLayout = false;
    bool m_restricted = false;
    uint32_t m_first = 0;
    uint32_t m_written = 0;
    const int16_t* m_codes = nullptr;
    uint32_t m_count = 0;
    PositionalSystem m_scales;
    WDChannelSetting m_setting;
};

// "CH_n" for channel number n, or "CH_n_us,CH_n_v" with times.
void AppendChannelHeader(std::string& out, int32_t number, bool exportTime);
// The same with a channel's own name instead of "CH_<number>": "NAME" or "NAME_us,NAME_v".
void AppendNamedChannelHeader(std::string& out, const std::string& name, bool exportTime);

// Writes the rows of a sample frame: each column its written rows, as many lines as the longest of them.
// `prefix`, when not empty, starts every row (the frame column of all-frames exports). With timeZeroMiddle
// the times are shifted so that the row count / 2 + 1 of the first present column is 0, the row count being
// the longest column's whole one, so that a restricted export writes the times the whole one writes for the
// same rows. False when the file failed.
bool WriteSampleRows(AtomicFileWriter& writer, const std::vector<SampleColumn>& columns,
                     const CsvExportRequest& request, const std::string& prefix, uint64_t& rows);

// Writes the traced points of the channel numbers (1 … 4), one column per channel, points in ascending
// time, as many rows as the longest column has points; times are written with exportTime. False when the
// file failed.
bool WriteImageRows(AtomicFileWriter& writer, const WaveFileUwrParser& tracer,
                    const std::vector<int32_t>& channelNumbers, const CsvExportRequest& request,
                    const std::string& prefix, uint64_t& rows);
