#include "MeasureTables.h"

#include "PathText.h"

#include "dsp/MeasureValue.h"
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
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

Json NumberOrNull(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json CountOrNull(size_t frame) {
    return frame != 0 ? Json(frame) : Json(nullptr);
}

// A CSV cell: quoted (with doubled quotes) when it holds a separator, a quote or a line end.
std::string CsvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

// A number as JSON writes it (the shortest text that reads back as the same double); empty for none.
std::string CsvNumber(const std::optional<double>& value) {
    return value ? Json(*value).dump() : std::string();
}

std::string CsvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        line += (i == 0 ? "" : ",") + cells[i];
    }
    return line + "\n";
}

std::string ValueText(const std::optional<double>& value, const std::string& unit) {
    return value ? BaseValueText(*value, unit) : "--";
}

// Prints rows as columns: each padded to its widest cell, the last one not.
void PrintColumns(const std::vector<std::vector<std::string>>& rows, std::ostream& out) {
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
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1; // three-byte sequences from U+0800 on: CJK in our texts
        i += length;
    }
    return width;
}

std::string PadTo(const std::string& text, size_t width) {
    const size_t used = DisplayWidth(text);
    return text + std::string(used < width ? width - used : 0, ' ') + "  ";
}

std::string FrameRowsCsvHeader() {
    return "file,frame,channel,id,name,value,unit\n";
}

std::string StatisticsCsvHeader() {
    return "file,channel,id,name,unit,current,min,max,mean,std,count,invalid,min_frame,max_frame\n";
}

void PrintFrameRows(const FileFrameMeasurements& file, MeasureFormat format, std::ostream& out) {
    const FrameMeasureTable& table = *file.table;
    std::vector<std::string> names;
    for (const int32_t code : table.codes) {
        names.push_back(MeasureParamName(code));
    }
    std::vector<std::vector<std::string>> plain;
    if (format == MeasureFormat::Plain) {
        out << PrintablePath(file.path)
            << StringPrintf(", every frame (%zu frame%s)", table.frameCount, table.frameCount == 1 ? "" : "s")
            << GateText(file.gate) << "\n\n";
        plain.push_back({"Frame", "Channel", LoadString(StringId::NumberHeading),
                         LoadString(StringId::ParamHeading), LoadString(StringId::ValueHeading)});
    }
    const std::string csvFile = CsvCell(PrintablePath(file.path));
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
                    out << CsvLine({csvFile, std::to_string(frame + 1), CsvCell(file.channelNames[c]),
                                    std::to_string(table.codes[k]), CsvCell(names[k]), CsvNumber(value),
                                    CsvCell(unit)});
                } else {
                    plain.push_back({std::to_string(frame + 1), file.channelNames[c], std::to_string(k),
                                     names[k], ValueText(value, unit)});
                }
            }
        }
    }
    if (format == MeasureFormat::Plain) {
        PrintColumns(plain, out);
    }
}

void PrintResultMapRows(const std::string& path, int32_t frame, const MeasureResultMap& results,
                        std::ostream& out) {
    const std::string csvFile = CsvCell(PrintablePath(path));
    for (const auto& [channel, measured] : results) {
        for (const MeasureResult& result : measured) {
            std::string unit;
            const std::optional<double> value = MeasureBaseValue(result, unit);
            out << CsvLine({csvFile, std::to_string(frame), CsvCell(channel->Name()),
                            std::to_string(result.code), CsvCell(MeasureParamName(result.code)),
                            CsvNumber(value), CsvCell(unit)});
        }
    }
}

void PrintStatistics(const FileFrameMeasurements& file, const std::vector<ParameterStatistics>& statistics,
                     MeasureFormat format, std::ostream& out) {
    const FrameMeasureTable& table = *file.table;
    const auto nameOf = [&](int32_t index) {
        const std::optional<size_t> at = table.ChannelPosition(index);
        return at ? file.channelNames[*at] : std::string();
    };
    if (format == MeasureFormat::Plain) {
        out << PrintablePath(file.path)
            << StringPrintf(", statistics over %zu frame%s, current frame %zu", table.frameCount,
                            table.frameCount == 1 ? "" : "s", file.currentFrame + 1)
            << GateText(file.gate) << "\n";
    }
    const std::string csvFile = CsvCell(PrintablePath(file.path));
    std::vector<std::vector<std::string>> plain;
    int32_t channel = -1;
    size_t line = 0;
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
            row["channel"] = nameOf(s.channel);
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
            const auto frameCell = [](size_t frame) {
                return frame != 0 ? std::to_string(frame) : std::string();
            };
            out << CsvLine({csvFile, CsvCell(nameOf(s.channel)), std::to_string(s.code), CsvCell(name),
                            CsvCell(s.unit), CsvNumber(s.current), CsvNumber(s.min), CsvNumber(s.max),
                            CsvNumber(s.mean), CsvNumber(s.std), std::to_string(s.count),
                            std::to_string(s.invalid), frameCell(s.minFrame), frameCell(s.maxFrame)});
            continue;
        }
        if (s.channel != channel) {
            flush();
            channel = s.channel;
            line = 0;
            out << "\n" << nameOf(s.channel) << "\n";
            plain.push_back({LoadString(StringId::NumberHeading), LoadString(StringId::ParamHeading),
                             "Current", "Min", "Max", "Mean", "Std", "Count", "Invalid", "Min frame",
                             "Max frame"});
        }
        const auto frameText = [](size_t frame) {
            return frame != 0 ? std::to_string(frame) : std::string("--");
        };
        plain.push_back({std::to_string(line++), name, ValueText(s.current, s.unit), ValueText(s.min, s.unit),
                         ValueText(s.max, s.unit), ValueText(s.mean, s.unit), ValueText(s.std, s.unit),
                         std::to_string(s.count), std::to_string(s.invalid), frameText(s.minFrame),
                         frameText(s.maxFrame)});
    }
    flush();
}
