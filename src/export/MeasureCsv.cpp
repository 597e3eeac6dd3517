/*
 * Builds the measurement CSV text: each row is a list of cells, with text cells quoted by CsvCell
 * and numbers written by CsvNumber, joined by Line with commas and a closing newline. Each row
 * function keeps the column order of its matching header string, so a header and its rows must
 * change together.
 */
#include "export/MeasureCsv.h"

#include "dsp/MeasureResult.h"

#include <charconv>
#include <vector>

namespace {

// Joins cells as given, without quoting, so callers pass cells already run through CsvCell or
// numeric text.
std::string Line(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        line += (i == 0 ? "" : ",") + cells[i];
    }
    return line + "\n";
}

// Frame 0 becomes an empty cell and any other frame its number, so 7 gives "7".
std::string FrameCell(size_t frame) {
    return frame != 0 ? std::to_string(frame) : std::string();
}

} // namespace

std::string CsvCell(const std::string& text) {
    // Only text holding a comma, a quote, a CR or an LF is quoted: a"b becomes "a""b" and a,b
    // becomes "a,b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

std::string CsvNumber(const std::optional<double>& value) {
    if (!value) {
        return std::string();
    }
    char text[32];
    // std::to_chars without a format writes the shortest text that reads back as the same double,
    // and it does not depend on the locale.
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, *value);
    return std::string(text, end.ptr);
}

std::string FrameRowsCsvHeader() {
    return "file,frame,channel,id,name,value,unit\n";
}

std::string FrameRowCsv(const std::string& file, size_t frame, const std::string& channel, int32_t code,
                        const std::optional<double>& value, const std::string& unit) {
    return Line({CsvCell(file), std::to_string(frame), CsvCell(channel), std::to_string(code),
                 CsvCell(MeasureParamName(code)), CsvNumber(value), CsvCell(unit)});
}

std::string StatisticsCsvHeader() {
    return "file,channel,id,name,unit,current,min,max,mean,std,count,invalid,min_frame,max_frame\n";
}

std::string StatisticsCsvRow(const std::string& file, const std::string& channel,
                             const ParameterStatistics& s) {
    return Line({CsvCell(file), CsvCell(channel), std::to_string(s.code), CsvCell(MeasureParamName(s.code)),
                 CsvCell(s.unit), CsvNumber(s.current), CsvNumber(s.min), CsvNumber(s.max), CsvNumber(s.mean),
                 CsvNumber(s.std), std::to_string(s.count), std::to_string(s.invalid), FrameCell(s.minFrame),
                 FrameCell(s.maxFrame)});
}
