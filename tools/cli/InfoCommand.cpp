#include "InfoCommand.h"

#include "platform/StringTable.h"
#include "platform/UserMessages.h"

#include <ostream>
#include <vector>

namespace {

// Forwards the file layer's reports (they name the file and the system's reason) to another UserMessages and
// keeps the loader's message boxes back: the tool says itself which file failed and why.
class FileErrorsOnly : public UserMessages {
public:
    explicit FileErrorsOnly(UserMessages& target) : m_target(target) {}
    int Show(const MessageBoxRequest& /*request*/) override { return 0; }
    void FileError(FileOperation operation, const std::string& path, const std::string& reason) override {
        m_reported = true;
        m_target.FileError(operation, path, reason);
    }
    bool Reported() const { return m_reported; }

private:
    UserMessages& m_target;
    bool m_reported = false;
};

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
    json["samplePeriod"] = s.samplePeriod;
    json["voltsPerCode"] = s.voltsPerCode;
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
    out << path << "\n";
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
                << "    samplePeriod " << s.samplePeriod << " ps, voltsPerCode " << s.voltsPerCode
                << " uV, timePerDiv " << s.timePerDiv << " ps, voltsPerDiv " << s.voltsPerDiv << " uV\n"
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
    file["path"] = info.filePath.empty() ? path : info.filePath;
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

int RunInfo(const InfoOptions& options, std::ostream& out, UserMessages& messages) {
    FileErrorsOnly fileErrors(messages);
    LoadedWaveform loaded;
    LoadFailure failure;
    if (!LoadFile(loaded, options.path, options.replay, fileErrors, &failure)) {
        if (!fileErrors.Reported()) {
            ShowMessage(messages, "\"" + options.path + "\": " + LoadFailureText(failure), std::nullopt,
                        kMbOk | kMbIconExclamation);
        }
        return 1;
    }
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
