/*
 * Prints one file's measurements for the measure command as a plain table, JSON lines or CSV rows,
 * either one row per frame, channel and parameter, or statistics per channel and parameter. Plain
 * layout rests on DisplayWidth and PadTo: a cell is padded to its column's terminal width and
 * followed by two blanks. PrintFrameRows fixes its column widths before the first row and then
 * streams each row as it is made. PrintStatistics instead buffers one channel's rows and lays them
 * out through PrintColumns when the channel changes or the input ends. Plain and CSV output name
 * the file through PrintablePath, while JSON carries the path as it is.
 */
#include "MeasureTables.h"

#include "PathText.h"

#include "dsp/MeasureValue.h"
#include "export/MeasureCsv.h"
#include "model/WDChannel.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>

namespace {

using Json = nlohmann::ordered_json;

// A JSON line: invalid UTF-8 (a path from the file system) is replaced rather than aborting the output.
std::string JsonLine(const Json& json) {
    // An indent of -1 gives the compact one-line form, and the replace handler writes U+FFFD for
    // invalid UTF-8 instead of throwing.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

Json NumberOrNull(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Frame numbers here count from 1, so 0 stands for no frame and becomes null.
Json CountOrNull(size_t frame) {
    return frame != 0 ? Json(frame) : Json(nullptr);
}

// Prints rows as columns: each padded to its widest cell, the last one not.
void PrintColumns(const std::vector<std::vector<std::string>>& rows, std::ostream& out) {
    // The widths vector grows to the longest row, so rows of unequal length still line up column
    // by column.
    std::vector<size_t> widths;
    for (const std::vector<std::string>& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        }
    }
    for (const std::vector<std::string>& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            // The last cell is left unpadded, so no line ends in blanks.
            line += i + 1 < row.size() ? PadTo(row[i], widths[i]) : row[i];
        }
        out << line << "\n";
    }
}

std::string GateText(const std::optional<TimeGate>& gate) {
    return gate ? StringPrintf(", between %gs and %gs", gate->start, gate->end) : std::string();
}

} // namespace

size_t DisplayWidth(const std::string& text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone sets the step: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, else four. For example, "é" (C3 A9) counts 1 and "日" (E6 97 A5) counts 2.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1; // three-byte sequences from U+0800 on: CJK in our texts
        i += length;
    }
    return width;
}

std::string PadTo(const std::string& text, size_t width) {
    const size_t used = DisplayWidth(text);
    // For example, PadTo("ab", 5) gives "ab" plus three blanks plus the two separators. A text
    // already wider than `width` gets only the two separators.
    return text + std::string(used < width ? width - used : 0, ' ') + "  ";
}

void PrintFrameRows(const FileFrameMeasurements& file, MeasureFormat format, std::ostream& out) {
    // The table pointer is dereferenced without a check, so the caller must set it.
    const FrameMeasureTable& table = *file.table;
    std::vector<std::string> names;
    for (const int32_t code : table.codes) {
        names.push_back(MeasureParamName(code));
    }
    const std::string printable = PrintablePath(file.path);
    // The plain table's columns before the value, as wide as their widest cell: known before the first row,
    // so the rows go out as they are made (a long recording gives millions).
    std::vector<std::string> headings;
    std::vector<size_t> widths;
    if (format == MeasureFormat::Plain) {
        out << printable
            << StringPrintf(", every frame (%zu frame%s)", table.frameCount, table.frameCount == 1 ? "" : "s")
            << GateText(file.gate) << "\n\n";
        headings = {LoadString(StringId::TrendFrameAxis), LoadString(StringId::StatsChannelHeading),
                    LoadString(StringId::NumberHeading), LoadString(StringId::ParamHeading)};
        // The frame column starts as wide as the digits of frameCount, since frames print from 1
        // (1200 frames gives 4). The number column uses the digits of the code count, which covers
        // indices 0 to count-1.
        widths = {std::to_string(table.frameCount).size(), 0, std::to_string(table.codes.size()).size(), 0};
        for (const std::string& channel : file.channelNames) {
            widths[1] = std::max(widths[1], DisplayWidth(channel));
        }
        for (const std::string& name : names) {
            widths[3] = std::max(widths[3], DisplayWidth(name));
        }
        std::string line;
        for (size_t i = 0; i < headings.size(); ++i) {
            // A heading wider than every cell widens its column.
            widths[i] = std::max(widths[i], DisplayWidth(headings[i]));
            line += PadTo(headings[i], widths[i]);
        }
        // The value column comes last and is not padded, as in PrintColumns.
        out << line << LoadString(StringId::ValueHeading) << "\n";
    }
    // Rows go frame by frame, then channel, then parameter. channelNames is indexed by the table's
    // channel index, so it needs one name per channel.
    for (size_t frame = 0; frame < table.frameCount; ++frame) {
        for (size_t c = 0; c < table.channels.size(); ++c) {
            for (size_t k = 0; k < table.codes.size(); ++k) {
                const std::optional<double> value = table.Value(frame, c, k);
                const std::string& unit = table.units[k];
                if (format == MeasureFormat::Json) {
                    Json row;
                    row["file"] = file.path;
                    row["frame"] = frame + 1;
                    row["channel"] = file.channelNames[c];
                    row["id"] = table.codes[k];
                    row["name"] = names[k];
                    row["value"] = NumberOrNull(value);
                    row["unit"] = unit;
                    out << JsonLine(row);
                } else if (format == MeasureFormat::Csv) {
                    out << FrameRowCsv(printable, frame + 1, file.channelNames[c], table.codes[k], value,
                                       unit);
                } else {
                    // In the plain table the frame prints from 1 and the parameter number from 0.
                    out << PadTo(std::to_string(frame + 1), widths[0])
                        << PadTo(file.channelNames[c], widths[1]) << PadTo(std::to_string(k), widths[2])
                        << PadTo(names[k], widths[3]) << BaseValueText(value, unit) << "\n";
                }
            }
        }
    }
}

void PrintResultMapRows(const std::string& path, int32_t frame, const MeasureResultMap& results,
                        std::ostream& out) {
    const std::string printable = PrintablePath(path);
    // Output follows the map's own iteration order over channels and the stored order of each
    // channel's results.
    for (const auto& [channel, measured] : results) {
        for (const MeasureResult& result : measured) {
            std::string unit;
            const std::optional<double> value = MeasureBaseValue(result, unit);
            // `frame` is printed as given, so the caller passes it counted from 1.
            out << FrameRowCsv(printable, static_cast<size_t>(frame), channel->Name(), result.code, value,
                               unit);
        }
    }
}

void PrintStatistics(const FileFrameMeasurements& file, const std::vector<ParameterStatistics>& statistics,
                     MeasureFormat format, std::ostream& out) {
    const FrameMeasureTable& table = *file.table;
    const auto nameOf = [&](const ParameterStatistics& s) {
        // A position beyond the channel names gives an empty name instead of an out-of-range read.
        return s.position < file.channelNames.size() ? file.channelNames[s.position] : std::string();
    };
    if (format == MeasureFormat::Plain) {
        out << PrintablePath(file.path)
            << StringPrintf(", statistics over %zu frame%s, current frame %zu", table.frameCount,
                            table.frameCount == 1 ? "" : "s", file.currentFrame + 1)
            << GateText(file.gate) << "\n";
    }
    const std::string printable = PrintablePath(file.path);
    std::vector<std::vector<std::string>> plain;
    // Empty at the start, so the first plain statistic always opens a channel section.
    std::optional<size_t> position;
    size_t line = 0;
    // Flushing lays out only the buffered channel's rows, so each channel's table has its own
    // column widths.
    const auto flush = [&] {
        if (!plain.empty()) {
            PrintColumns(plain, out);
            plain.clear();
        }
    };
    for (const ParameterStatistics& s : statistics) {
        const std::string name = MeasureParamName(s.code);
        if (format == MeasureFormat::Json) {
            Json row;
            row["file"] = file.path;
            row["channel"] = nameOf(s);
            row["id"] = s.code;
            row["name"] = name;
            row["unit"] = s.unit;
            row["current"] = NumberOrNull(s.current);
            row["min"] = NumberOrNull(s.min);
            row["max"] = NumberOrNull(s.max);
            row["mean"] = NumberOrNull(s.mean);
            row["std"] = NumberOrNull(s.std);
            row["count"] = s.count;
            row["invalid"] = s.invalid;
            row["min_frame"] = CountOrNull(s.minFrame);
            row["max_frame"] = CountOrNull(s.maxFrame);
            out << JsonLine(row);
            continue;
        }
        if (format == MeasureFormat::Csv) {
            out << StatisticsCsvRow(printable, nameOf(s), s);
            continue;
        }
        // Statistics are expected grouped by position. A new position prints the previous
        // channel's table, a blank line and the channel name, then starts a new heading row.
        // Interleaved positions would split a channel into several sections.
        if (position != s.position) {
            flush();
            position = s.position;
            // Parameter numbers restart at 0 for each channel.
            line = 0;
            out << "\n" << nameOf(s) << "\n";
            plain.push_back({LoadString(StringId::NumberHeading), LoadString(StringId::ParamHeading),
                             LoadString(StringId::StatsCurrentHeading), LoadString(StringId::StatsMinHeading),
                             LoadString(StringId::StatsMaxHeading), LoadString(StringId::StatsMeanHeading),
                             LoadString(StringId::StatsStdHeading), LoadString(StringId::StatsCountHeading),
                             LoadString(StringId::StatsInvalidHeading),
                             LoadString(StringId::StatsMinFrameHeading),
                             LoadString(StringId::StatsMaxFrameHeading)});
        }
        const auto frameText = [](size_t frame) {
            // Frames count from 1, so 0 (no frame) shows as "--" here and as null in JSON.
            return frame != 0 ? std::to_string(frame) : std::string("--");
        };
        plain.push_back({std::to_string(line++), name, BaseValueText(s.current, s.unit),
                         BaseValueText(s.min, s.unit), BaseValueText(s.max, s.unit),
                         BaseValueText(s.mean, s.unit), BaseValueText(s.std, s.unit), std::to_string(s.count),
                         std::to_string(s.invalid), frameText(s.minFrame), frameText(s.maxFrame)});
    }
    // This prints the last channel's table. Nothing is printed for JSON, CSV or an empty list.
    flush();
}
