#include "InfoCommand.h"

#include "LoadErrors.h"
#include "PathText.h"

#include "formats/ChannelScales.h"
#include "platform/StringTable.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <set>
#include <sstream>
#include <vector>

namespace {

constexpr int kWarningText = 545; // "warning"

// A scale the file gives, or null: a scale of 0 is no value (see ChannelScales.h).
nlohmann::ordered_json ScaleJson(const WDChannelSetting& setting, ChannelScale scale) {
    if (!HasSampleScale(setting, scale)) {
        return nullptr;
    }
    return scale == ChannelScale::Voltage ? setting.voltsPerCode : setting.samplePeriod;
}

// The scale as the text output prints it: "--" when the file gives none.
std::string ScaleText(const WDChannelSetting& setting, ChannelScale scale, const char* unit) {
    if (!HasSampleScale(setting, scale)) {
        return "--";
    }
    std::ostringstream text;
    text.precision(15);
    text << (scale == ChannelScale::Voltage ? setting.voltsPerCode : setting.samplePeriod) << " " << unit;
    return text.str();
}

// Names every channel whose file gives no voltage scale or no sample period, once for each reason however
// many frames share it: the load succeeds as in the application, but the values are missing.
void WarnOfMissingScales(const LoadedWaveform& loaded, const std::string& path, std::ostream& err) {
    std::set<std::string> said;
    for (const WDFrame& frame : loaded.document.frames) {
        for (const WDChannel& channel : frame.channels) {
            for (const ChannelScale scale : {ChannelScale::Voltage, ChannelScale::Time}) {
                const std::string text =
                    MissingSampleScaleText(channel.Setting(), loaded.document.info, scale);
                if (!text.empty() && said.insert(text).second) {
                    err << PrintablePath(path) << ": " << LoadString(kWarningText) << ": " << text << "\n";
                }
            }
        }
    }
}

// The settings rows of the frame at `position` in the document. The parsers that keep frame tables index
// them by position, and a general wave file's frame numbers need not count from 0, so the tool passes the
// position rather than the frame's number.
std::vector<WFileInfoRow> FrameRows(const LoadedWaveform& loaded, const WDFrame& frame) {
    std::vector<WFileInfoRow> rows;
    const std::vector<WDFrame>& frames = loaded.document.frames;
    loaded.parser->DescribeFrame(rows, static_cast<int32_t>(&frame - frames.data()));
    return rows;
}

nlohmann::ordered_json ChannelJson(const WDChannel& channel, bool withCodes) {
    const WDChannelSetting& s = channel.Setting();
    nlohmann::ordered_json json;
    json["name"] = s.name;
    json["index"] = s.index;
    json["count"] = channel.SampleCount();
    json["samplePeriod"] = ScaleJson(s, ChannelScale::Time);
    json["voltsPerCode"] = ScaleJson(s, ChannelScale::Voltage);
    json["timePerDiv"] = s.timePerDiv;
    json["hPointsPerDiv"] = s.hPointsPerDiv;
    json["vPointsPerDiv"] = s.vPointsPerDiv;
    json["zeroCode"] = s.zeroCode;
    json["position"] = s.position;
    json["voltsPerDiv"] = s.voltsPerDiv;
    json["scaleRatio"] = s.scaleRatio;
    json["inverted"] = s.inverted;
    json["probeExponent"] = s.probeExponent;
    if (withCodes) {
        const int16_t* codes = channel.Samples();
        json["codes"] = codes == nullptr ? std::vector<int16_t>()
                                         : std::vector<int16_t>(codes, codes + channel.SampleCount());
    }
    return json;
}

void PrintText(const LoadedWaveform& loaded, const std::string& path, std::ostream& out) {
    const WFileInfo& info = loaded.document.info;
    const std::streamsize oldPrecision = out.precision(15);
    out << PrintablePath(path) << "\n";
    // The four file-level rows of the file-information list, then what the graticule and the signal
    // processing take from the file.
    out << LoadString(120) << ": " << info.fileType << "\n";
    out << LoadString(121) << ": " << info.deviceModel << "\n";
    out << LoadString(126) << ": " << info.frameCount << "\n";
    out << LoadString(127) << ": " << LoadString(info.isOriginalData ? 129 : 130) << "\n";
    out << "dsoType " << info.dsoType << ", dataKind " << info.dataKind << ", divisions " << info.hDivisions
        << " x " << info.vDivisions << ", points per division " << info.hPointsPerDiv << " x "
        << info.vPointsPerDiv << "\n";
    for (const WDFrame& frame : loaded.document.frames) {
        out << "\n#" << frame.number << "\n";
        for (const WDChannel& channel : frame.channels) {
            const WDChannelSetting& s = channel.Setting();
            out << "  " << s.name << " (index " << s.index << "): " << channel.SampleCount() << " codes\n"
                << "    samplePeriod " << ScaleText(s, ChannelScale::Time, "ps") << ", voltsPerCode "
                << ScaleText(s, ChannelScale::Voltage, "uV") << ", timePerDiv " << s.timePerDiv
                << " ps, voltsPerDiv " << s.voltsPerDiv << " uV\n"
                << "    hPointsPerDiv " << s.hPointsPerDiv << ", vPointsPerDiv " << s.vPointsPerDiv
                << ", zeroCode " << s.zeroCode << ", position " << s.position << ", scaleRatio "
                << s.scaleRatio << ", inverted " << (s.inverted ? "yes" : "no") << ", probeExponent "
                << s.probeExponent << "\n";
        }
        if (info.dataKind == 2) {
            out << "  screen image: " << frame.imageSize << " bytes, coded " << frame.image.size
                << " bytes, colour table " << frame.palette.size << " bytes (" << int{frame.paletteGroups}
                << " groups, format " << int{frame.paletteFormat} << ")\n";
        }
        for (const WFileInfoRow& row : FrameRows(loaded, frame)) {
            out << "  " << row.label << ": " << row.value << "\n";
        }
    }
    out.precision(oldPrecision);
}

} // namespace

nlohmann::ordered_json InfoJson(const LoadedWaveform& loaded, const std::string& path, bool withCodes) {
    const WFileInfo& info = loaded.document.info;
    nlohmann::ordered_json file;
    const std::string& filePath = info.filePath.empty() ? path : info.filePath;
    file["path"] = filePath;
    file["pathEscaped"] = PrintablePath(filePath);
    file["fileType"] = info.fileType;
    file["fileName"] = info.fileName;
    file["deviceModel"] = info.deviceModel;
    file["dsoType"] = info.dsoType;
    file["frameCount"] = info.frameCount;
    file["isOriginalData"] = info.isOriginalData;
    file["dataKind"] = info.dataKind;
    file["hDivisions"] = info.hDivisions;
    file["vDivisions"] = info.vDivisions;
    file["hPointsPerDiv"] = info.hPointsPerDiv;
    file["vPointsPerDiv"] = info.vPointsPerDiv;

    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (const WDFrame& frame : loaded.document.frames) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const WFileInfoRow& row : FrameRows(loaded, frame)) {
            rows.push_back({{"label", row.label}, {"value", row.value}});
        }
        nlohmann::ordered_json channels = nlohmann::ordered_json::array();
        for (const WDChannel& channel : frame.channels) {
            channels.push_back(ChannelJson(channel, withCodes));
        }
        nlohmann::ordered_json entry;
        entry["number"] = frame.number;
        entry["rows"] = std::move(rows);
        entry["channels"] = std::move(channels);
        if (loaded.document.info.dataKind == 2) {
            // Screen-image frames: where the coded picture and the colour table are, by size.
            entry["imageSize"] = frame.imageSize;
            entry["imageLength"] = frame.image.size;
            entry["hasPalette"] = frame.palette.data != nullptr;
            entry["paletteLength"] = frame.palette.size;
            entry["paletteGroups"] = frame.paletteGroups;
            entry["paletteFormat"] = frame.paletteFormat;
        }
        frames.push_back(std::move(entry));
    }
    nlohmann::ordered_json json;
    json["file"] = std::move(file);
    json["frames"] = std::move(frames);
    return json;
}

CLI::App* AddInfoCommand(CLI::App& app, InfoOptions& options) {
    CLI::App* command = app.add_subcommand("info", "print what Scopeline reads from a waveform file");
    command->add_option("FILE", options.path, "the waveform file")->required();
    command->add_flag("--json", options.json, "print one JSON document");
    command->add_flag("--codes", options.codes, "with --json: list every channel's sample codes");
    AddReplayOption(*command, options.common);
    AddLanguageOption(*command, options.common);
    return command;
}

int RunInfo(InfoOptions& options, std::ostream& out, std::ostream& err) {
    if (!CheckCommonOptions(options.common, "info", err)) {
        return 2;
    }
    LoadedWaveform loaded;
    std::string error;
    if (!LoadQuietly(loaded, options.path, options.common.replay, error)) {
        err << PrintablePath(options.path) << ": " << error << "\n";
        return 1;
    }
    WarnOfMissingScales(loaded, options.path, err);
    if (options.json) {
        // Invalid UTF-8 (a path from the file system) is replaced rather than aborting the output.
        out << InfoJson(loaded, options.path, options.codes)
                   .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
    } else {
        PrintText(loaded, options.path, out);
    }
    return 0;
}
