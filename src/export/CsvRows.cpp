#include "export/CsvRows.h"

#include "export/CsvNumberFormat.h"
#include "platform/StringPrintf.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Codes of the two envelope halves closer than this are one level seen twice.
constexpr int32_t kMergeDistance = 10;

// Room for one cell with its time: two numbers and two separators.
constexpr size_t kCellReserve = 2 * kCsvNumberMaxLength + 2;
// From this many rows on, a column's value texts are made once per code instead of once per row.
constexpr uint32_t kValueTextRows = 16384;

// The value texts of one column, made the first time a code occurs: a long record holds far fewer
// distinct codes (at most 65536) than rows. Short texts are copied as one 16-byte block (the pool keeps 16
// bytes of padding after its last text, so the block never reads past it).
class ValueTexts {
public:
    ValueTexts(const SampleColumn& column, const CsvNumberFormat& format)
        : m_column(column), m_format(format), m_offsets(size_t(1) << 16, kNone),
          m_lengths(size_t(1) << 16, 0), m_pool(kBlock, '\0') {}

    // Writes the text of `code` at `out`, which has room for kCsvNumberMaxLength bytes.
    char* Write(char* out, int16_t code) {
        const int32_t fromLowest = int32_t(code) + 32768;
        const size_t slot = size_t(fromLowest);
        if (m_offsets[slot] == kNone) {
            char text[kCsvNumberMaxLength];
            const size_t length = size_t(WriteCsvNumber(text, m_column.ValueOf(code), m_format) - text);
            m_pool.resize(m_pool.size() - kBlock);
            m_offsets[slot] = uint32_t(m_pool.size());
            m_lengths[slot] = uint16_t(length);
            m_pool.append(text, length);
            m_pool.append(kBlock, '\0');
        }
        const char* text = m_pool.data() + m_offsets[slot];
        const size_t length = m_lengths[slot];
        if (length <= kBlock) {
            std::memcpy(out, text, kBlock);
        } else {
            std::memcpy(out, text, length);
        }
        return out + length;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr size_t kBlock = 16;

    const SampleColumn& m_column;
    const CsvNumberFormat& m_format;
    std::vector<uint32_t> m_offsets; // into m_pool, by code + 32768
    std::vector<uint16_t> m_lengths;
    std::string m_pool;
};

} // namespace

SampleColumn::SampleColumn(const WDChannel& channel, bool replayLayout)
    : m_index(channel.Index()), m_present(true), m_replayLayout(replayLayout), m_codes(channel.Samples()),
      m_count(channel.Samples() != nullptr ? channel.SampleCount() : 0), m_setting(channel.Setting()) {
    const WDChannelSetting& setting = channel.Setting();
    // The zero code is a signed 16-bit value, as the traces read it.
    m_scales.SetScales(setting.samplePeriod, setting.voltsPerCode, int16_t(setting.zeroCode));
}

SampleColumn SampleColumn::Absent(int32_t index) {
    SampleColumn column;
    column.m_index = index;
    return column;
}

GateCheck SampleColumn::Restrict(const TimeGate& range) {
    if (!m_present) {
        return GateCheck{};
    }
    GateCheck check = CheckGate(Rows(), m_setting, range);
    if (check) {
        m_restricted = true;
        m_first = check.span.first;
        m_written = check.span.count;
    }
    return check;
}

int16_t SampleColumn::CodeAt(uint32_t row) const {
    const int16_t a = m_codes[row];
    if (!m_replayLayout) {
        return a;
    }
    const int16_t b = m_codes[row + m_count / 2];
    if (std::abs(int32_t(a) - int32_t(b)) <= kMergeDistance) {
        return int16_t((int32_t(a) + int32_t(b)) / 2);
    }
    return a;
}

double SampleColumn::TimeAt(uint32_t row) const {
    // IndexToX's formula, with an index beyond the 32-bit signed range kept as it is.
    const float x = static_cast<float>(double(row) * m_scales.XScale());
    return double(x) / 1000000.0;
}

double SampleColumn::ValueOf(int16_t code) const {
    const float microvolts = m_scales.CodeToY(code);
    const float volts = microvolts / 1000.0f / 1000.0f;
    return double(volts);
}

void AppendChannelHeader(std::string& out, int32_t number, bool exportTime) {
    if (exportTime) {
        out += StringPrintf("CH_%d_us,CH_%d_v", number, number);
    } else {
        out += StringPrintf("CH_%d", number);
    }
}

void AppendNamedChannelHeader(std::string& out, const std::string& name, bool exportTime) {
    if (exportTime) {
        out += name + "_us," + name + "_v";
    } else {
        out += name;
    }
}

bool WriteSampleRows(AtomicFileWriter& writer, const std::vector<SampleColumn>& columns,
                     const CsvExportRequest& request, const std::string& prefix, uint64_t& rows) {
    uint32_t wholeCount = 0;
    uint32_t rowCount = 0;
    const SampleColumn* first = nullptr;
    for (const SampleColumn& column : columns) {
        wholeCount = std::max(wholeCount, column.Rows());
        rowCount = std::max(rowCount, column.WrittenRows());
        if (first == nullptr && column.Present()) {
            first = &column;
        }
    }
    const bool withTime = request.exportTime;
    double timeZero = 0.0;
    if (withTime && request.timeZeroMiddle && first != nullptr) {
        timeZero = first->TimeAt(wholeCount / 2 + 1);
    }
    const CsvNumberFormat& format = request.numbers;
    std::vector<std::unique_ptr<ValueTexts>> texts(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].WrittenRows() >= kValueTextRows) {
            texts[c] = std::make_unique<ValueTexts>(columns[c], format);
        }
    }
    for (uint32_t line = 0; line < rowCount; ++line) {
        if (!prefix.empty() && !writer.Append(prefix)) {
            return false;
        }
        char timeText[kCsvNumberMaxLength];
        size_t timeLength = 0;
        double timePeriod = 0.0;
        uint32_t timeRow = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            const SampleColumn& column = columns[c];
            char* out = writer.Reserve(kCellReserve + 2);
            if (out == nullptr) {
                return false;
            }
            if (c > 0) {
                *out++ = ',';
            }
            if (line < column.WrittenRows()) {
                const uint32_t row = column.FirstRow() + line;
                if (withTime) {
                    // Channels of one sampling share their time texts: made once per row.
                    if (timeLength == 0 || column.SamplePeriod() != timePeriod || row != timeRow) {
                        timePeriod = column.SamplePeriod();
                        timeRow = row;
                        timeLength = size_t(WriteCsvNumber(timeText, column.TimeAt(row) - timeZero, format) -
                                            timeText);
                    }
                    // One fixed-size copy: the time text is rarely longer, and `out` has the room.
                    std::memcpy(out, timeText, timeLength <= 16 ? 16 : timeLength);
                    out += timeLength;
                    *out++ = ',';
                }
                const int16_t code = column.CodeAt(row);
                out =
                    texts[c] ? texts[c]->Write(out, code) : WriteCsvNumber(out, column.ValueOf(code), format);
            } else if (withTime) {
                // Past this channel's end: empty cells keep the later columns in place.
                *out++ = ',';
            }
            if (c + 1 == columns.size()) {
                *out++ = '\r';
                *out++ = '\n';
            }
            writer.Advance(out);
        }
        ++rows;
    }
    return !writer.Failed();
}

bool WriteImageRows(AtomicFileWriter& writer, const WaveFileUwrParser& tracer,
                    const std::vector<int32_t>& channelNumbers, const CsvExportRequest& request,
                    const std::string& prefix, uint64_t& rows) {
    size_t rowCount = 0;
    for (int32_t number : channelNumbers) {
        rowCount = std::max(rowCount, tracer.Points(number).size());
    }
    const CsvNumberFormat& format = request.numbers;
    for (size_t row = 0; row < rowCount; ++row) {
        if (!prefix.empty() && !writer.Append(prefix)) {
            return false;
        }
        for (size_t c = 0; c < channelNumbers.size(); ++c) {
            const std::vector<TracedPoint>& points = tracer.Points(channelNumbers[c]);
            char* out = writer.Reserve(kCellReserve + 2);
            if (out == nullptr) {
                return false;
            }
            if (c > 0) {
                *out++ = ',';
            }
            if (row < points.size()) {
                if (request.exportTime) {
                    out = WriteCsvNumber(out, points[row].time, format);
                    *out++ = ',';
                }
                out = WriteCsvNumber(out, points[row].value, format);
            } else if (request.exportTime) {
                *out++ = ',';
            }
            if (c + 1 == channelNumbers.size()) {
                *out++ = '\r';
                *out++ = '\n';
            }
            writer.Advance(out);
        }
        ++rows;
    }
    return !writer.Failed();
}
