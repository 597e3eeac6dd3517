#include "InfoCommand.h"

#include "JsonStream.h"
#include "LoadErrors.h"
#include "PathText.h"

#include "formats/ChannelScales.h"
#include "model/WFileInfo.h"
#include "platform/StringTable.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <set>
#include <sstream>
#include <vector>

namespace {

// A scale the file gives, or null: a scale of 0 is no value (see ChannelScales.h).
void WriteScale(JsonStreamWriter& json, const char* key, const WDChannelSetting& setting,
                ChannelScale scale) {
    json.Key(key);
    if (!HasSampleScale(setting, scale)) {
        json.Null();
    } else {
        json.Double(scale == ChannelScale::Voltage ? setting.voltsPerCode : setting.samplePeriod);
    }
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
                    err << PrintablePath(path) << ": " << LoadString(StringId::Warning) << ": " << text
                        << "\n";
                }
            }
        }
    }
}

// The settings rows of the frame at `position` in the document. The parsers that keep frame tables index
// them by position, and a general wave file's frame numbers need not count from 0, so the tool passes the
// position rather than the frame's number.
void FrameRows(const LoadedWaveform& loaded, const WDFrame& frame, std::vector<WFileInfoRow>& rows) {
    rows.clear();
    const std::vector<WDFrame>& frames = loaded.document.frames;
    loaded.parser->DescribeFrame(rows, static_cast<int32_t>(&frame - frames.data()));
}

void WriteChannelJson(JsonStreamWriter& json, const WDChannel& channel, bool withCodes) {
    const WDChannelSetting& s = channel.Setting();
    json.BeginObject();
    json.Field("name", s.name);
    json.Field("index", s.index);
    json.Field("count", channel.SampleCount());
    WriteScale(json, "samplePeriod", s, ChannelScale::Time);
    WriteScale(json, "voltsPerCode", s, ChannelScale::Voltage);
    json.Field("timePerDiv", s.timePerDiv);
    json.Field("hPointsPerDiv", s.hPointsPerDiv);
    json.Field("vPointsPerDiv", s.vPointsPerDiv);
    json.Field("zeroCode", s.zeroCode);
    json.Field("position", s.position);
    json.Field("voltsPerDiv", s.voltsPerDiv);
    json.Field("scaleRatio", s.scaleRatio);
    json.Field("inverted", s.inverted);
    json.Field("probeExponent", s.probeExponent);
    if (withCodes) {
        json.Key("codes");
        json.IntArray(channel.Samples(), channel.Samples() == nullptr ? 0 : channel.SampleCount());
    }
    json.EndObject();
}

void PrintText(const LoadedWaveform& loaded, const std::string& path, std::ostream& out) {
    const WFileInfo& info = loaded.document.info;
    const std::streamsize oldPrecision = out.precision(15);
    out << PrintablePath(path) << "\n";
    // The four file-level rows of the file-information list, then what the graticule and the signal
    // processing take from the file.
    // The type comes from the path, the model from the file: both are printed by the rule for such texts.
    out << LoadString(StringId::FileType) << ": " << PrintableText(info.fileType) << "\n";
    out << LoadString(StringId::DataSource) << ": " << PrintableText(info.deviceModel) << "\n";
    out << LoadString(StringId::FrameCount) << ": " << info.frameCount << "\n";
    out << LoadString(StringId::DataType) << ": "
        << LoadString(info.isOriginalData ? StringId::OriginalData : StringId::ScreenData) << "\n";
    out << "dsoType " << info.dsoType << ", dataKind " << info.dataKind << ", divisions " << info.hDivisions
        << " x " << info.vDivisions << ", points per division " << info.hPointsPerDiv << " x "
        << info.vPointsPerDiv << "\n";
    std::vector<WFileInfoRow> rows;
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
        if (HoldsScreenImages(info)) {
            out << "  screen image: " << frame.imageSize << " bytes, coded " << frame.image.size
                << " bytes, colour table " << frame.palette.size << " bytes (" << int{frame.paletteGroups}
                << " groups, format " << int{frame.paletteFormat} << ")\n";
        }
        FrameRows(loaded, frame, rows);
        for (const WFileInfoRow& row : rows) {
            out << "  " << row.label << ": " << row.value << "\n";
        }
    }
    out.precision(oldPrecision);
}

} // namespace

void WriteInfoJson(const LoadedWaveform& loaded, const std::string& path, bool withCodes, std::ostream& out) {
    const WFileInfo& info = loaded.document.info;
    JsonStreamWriter json(out);
    json.BeginObject();
    json.Key("file");
    json.BeginObject();
    const std::string& filePath = info.filePath.empty() ? path : info.filePath;
    json.Field("path", filePath);
    json.Field("pathEscaped", PrintablePath(filePath));
    json.Field("fileType", info.fileType);
    // Texts from the path and the file may hold bytes that are not UTF-8 (replaced in a JSON text): each
    // also comes as the plain output prints it, from which a script recovers its bytes.
    json.Field("fileName", info.fileName);
    json.Field("fileNameEscaped", PrintableText(info.fileName));
    json.Field("deviceModel", info.deviceModel);
    json.Field("deviceModelEscaped", PrintableText(info.deviceModel));
    json.Field("dsoType", info.dsoType);
    json.Field("frameCount", info.frameCount);
    json.Field("isOriginalData", info.isOriginalData);
    json.Field("dataKind", info.dataKind);
    json.Field("hDivisions", info.hDivisions);
    json.Field("vDivisions", info.vDivisions);
    json.Field("hPointsPerDiv", info.hPointsPerDiv);
    json.Field("vPointsPerDiv", info.vPointsPerDiv);
    json.EndObject();

    // Frame by frame: the settings rows of one frame at a time, its channels straight from the document.
    json.Key("frames");
    json.BeginArray();
    std::vector<WFileInfoRow> rows;
    for (const WDFrame& frame : loaded.document.frames) {
        json.BeginObject();
        json.Field("number", frame.number);
        json.Key("rows");
        json.BeginArray();
        FrameRows(loaded, frame, rows);
        for (const WFileInfoRow& row : rows) {
            json.BeginObject();
            json.Field("label", row.label);
            json.Field("value", row.value);
            json.EndObject();
        }
        json.EndArray();
        json.Key("channels");
        json.BeginArray();
        for (const WDChannel& channel : frame.channels) {
            WriteChannelJson(json, channel, withCodes);
        }
        json.EndArray();
        if (HoldsScreenImages(info)) {
            // Screen-image frames: where the coded picture and the colour table are, by size.
            json.Field("imageSize", frame.imageSize);
            json.Field("imageLength", frame.image.size);
            json.Field("hasPalette", frame.palette.data != nullptr);
            json.Field("paletteLength", frame.palette.size);
            json.Field("paletteGroups", frame.paletteGroups);
            json.Field("paletteFormat", frame.paletteFormat);
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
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
        WriteInfoJson(loaded, options.path, options.codes, out);
        out << "\n";
    } else {
        PrintText(loaded, options.path, out);
    }
    return 0;
}
