#include "MeasureCommand.h"

#include "PathText.h"
#include "WorkspaceSession.h"

#include "dsp/DspFormat.h"
#include "model/WDChannel.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <ostream>

namespace {

// The unit kinds of the library's values and the two that never take a prefix (degrees, percent).
constexpr uint16_t kFirstUnitKind = 1;
constexpr uint16_t kLastUnitKind = 10;
constexpr uint16_t kDegrees = 9;
constexpr uint16_t kPercent = 10;
constexpr int16_t kLastPrefix = 7;

// The measurement dialog's cell text: two decimals and the unit, or "--" without a value.
std::string CellText(const MeasureResult& result) {
    return result.valid ? StringPrintf("%0.2f%s", result.value, result.unit.c_str()) : "--";
}

// Columns a text takes in a terminal: East Asian characters take two.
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

void PrintTables(const std::string& path, int32_t frame, const MeasureResultMap& results, std::ostream& out) {
    out << PrintablePath(path) << StringPrintf(", frame %d\n", frame);
    size_t nameWidth = DisplayWidth(LoadString(StringId::ParamHeading));
    for (const auto& [channel, measured] : results) {
        for (const MeasureResult& result : measured) {
            nameWidth = std::max(nameWidth, DisplayWidth(MeasureParamName(result.code)));
        }
    }
    const size_t numberWidth = std::max<size_t>(3, DisplayWidth(LoadString(StringId::NumberHeading)));
    for (const auto& [channel, measured] : results) {
        out << "\n" << channel->Name() << "\n";
        out << PadTo(LoadString(StringId::NumberHeading), numberWidth)
            << PadTo(LoadString(StringId::ParamHeading), nameWidth) << LoadString(StringId::ValueHeading)
            << "\n";
        // Lines are numbered from 0, as the measurement dialog numbers them.
        for (size_t i = 0; i < measured.size(); ++i) {
            out << PadTo(std::to_string(i), numberWidth)
                << PadTo(MeasureParamName(measured[i].code), nameWidth) << CellText(measured[i]) << "\n";
        }
    }
}

} // namespace

std::optional<double> BaseUnitValue(float value, const std::string& unit, std::string& base) {
    base.clear();
    for (uint16_t kind = kFirstUnitKind; kind <= kLastUnitKind; ++kind) {
        for (int16_t prefix = 0; prefix <= kLastPrefix; ++prefix) {
            if (DspUnitText(prefix, kind) != unit) {
                continue;
            }
            base = DspUnitKindText(kind);
            const bool prefixed = kind != kDegrees && kind != kPercent;
            return static_cast<double>(value) * (prefixed ? std::pow(1000.0, prefix - kDspPrefixNone) : 1.0);
        }
    }
    return std::nullopt;
}

nlohmann::ordered_json MeasureJson(const std::string& path, int32_t frame, const MeasureResultMap& results) {
    nlohmann::ordered_json channels = nlohmann::ordered_json::array();
    for (const auto& [channel, measured] : results) {
        nlohmann::ordered_json measurements = nlohmann::ordered_json::array();
        for (const MeasureResult& result : measured) {
            std::string base;
            const std::optional<double> value = BaseUnitValue(result.value, result.unit, base);
            nlohmann::ordered_json entry;
            entry["id"] = result.code;
            entry["name"] = MeasureParamName(result.code);
            entry["value"] = result.valid && value && std::isfinite(*value) ? nlohmann::ordered_json(*value)
                                                                            : nlohmann::ordered_json(nullptr);
            entry["unit"] = base;
            entry["text"] = CellText(result);
            measurements.push_back(std::move(entry));
        }
        nlohmann::ordered_json entry;
        entry["name"] = channel->Name();
        entry["index"] = channel->Index();
        entry["measurements"] = std::move(measurements);
        channels.push_back(std::move(entry));
    }
    nlohmann::ordered_json json;
    json["file"] = path;
    json["fileEscaped"] = PrintablePath(path);
    json["frame"] = frame;
    json["channels"] = std::move(channels);
    return json;
}

CLI::App* AddMeasureCommand(CLI::App& app, MeasureOptions& options) {
    CLI::App* command =
        app.add_subcommand("measure", "print the 27 automatic measurements of the channels shown");
    command->add_option("FILE", options.paths, "the waveform files")->required();
    AddFrameOption(*command, options.common, "the frame to measure");
    AddChannelOption(*command, options.common, "the channel to measure alone");
    command->add_flag("--json", options.json, "one JSON document per file, one per line");
    AddReplayOption(*command, options.common);
    AddLanguageOption(*command, options.common);
    return command;
}

int RunMeasure(MeasureOptions& options, std::ostream& out, std::ostream& err) {
    if (!CheckCommonOptions(options.common, "measure", err)) {
        return 2;
    }
    const CommonOptions& common = options.common;
    std::string error;
    int status = 0;
    bool first = true;
    for (const std::string& path : options.paths) {
        WorkspaceSession session;
        const MeasureResultMap* results = nullptr;
        // Measurements are values in volts and seconds: a channel without samples or without its scales
        // has none to give.
        if (session.Load(path, common.replay, error) && session.ShowFrame(common.frame, error) &&
            session.CheckSamples(common.channel, error) && session.SelectChannel(common.channel, error)) {
            results = session.Analysis().MeasureParameters();
            if (results == nullptr) {
                error = "nothing to measure";
            }
        }
        if (results == nullptr) {
            err << PrintablePath(path) << ": " << error << "\n";
            status = 1;
            continue;
        }
        if (options.json) {
            // Invalid UTF-8 (a path from the file system) is replaced rather than aborting the output.
            out << MeasureJson(path, common.frame, *results)
                       .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                << "\n";
        } else {
            out << (first ? "" : "\n");
            PrintTables(path, common.frame, *results, out);
        }
        out.flush();
        first = false;
    }
    return status;
}
