#include "wavegen/GwfJson.h"

#include "wavegen/ScreenImage.h"
#include "wavegen/Signals.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace wavegen {

namespace {

// Codes from "codes" or "signal" (a signal spec, advanced to the given copy of a repeated frame).
bool CodesFromJson(const nlohmann::json& json, int copy, double phaseStep, std::vector<int16_t>& codes,
                   std::string& error) {
    if (json.contains("codes")) {
        codes = json.at("codes").get<std::vector<int16_t>>();
    } else if (json.contains("signal")) {
        SignalSpec spec;
        spec.count = 1400;
        if (!SignalFromJson(json.at("signal"), spec, error)) {
            return false;
        }
        spec.phase += phaseStep * copy;
        spec.seed += static_cast<uint32_t>(copy);
        codes = Generate(spec);
    }
    return true;
}

std::string BytesFromJson(const nlohmann::json& json) {
    std::string bytes;
    for (const auto& value : json) {
        bytes += static_cast<char>(value.get<uint8_t>());
    }
    return bytes;
}

template <typename T>
void OptionalFromJson(const nlohmann::json& json, const char* key, std::optional<T>& out) {
    if (json.contains(key)) {
        out = json.at(key).get<T>();
    }
}

bool ChannelFromJson(const nlohmann::json& json, int copy, double phaseStep, GwfChannel& c,
                     std::string& error) {
    c.tag = json.value("tag", c.tag);
    c.headerLength = json.value("headerLength", c.headerLength);
    OptionalFromJson(json, "headerLengthField", c.headerLengthField);
    OptionalFromJson(json, "dataLength", c.dataLength);
    c.index = json.value("index", c.index);
    c.probeExponent = json.value("probeExponent", c.probeExponent);
    c.polarity = json.value("polarity", c.polarity);
    c.zeroCode = json.value("zeroCode", c.zeroCode);
    c.position = json.value("position", c.position);
    c.voltsPerDiv = json.value("voltsPerDiv", c.voltsPerDiv);
    c.timePerDiv = json.value("timePerDiv", c.timePerDiv);
    return CodesFromJson(json, copy, phaseStep, c.codes, error);
}

bool FrameFromJson(const nlohmann::json& json, int copy, GwfFrame& f, std::string& error) {
    const double phaseStep = json.value("phaseStep", 0.0);
    f.tag = json.value("tag", f.tag);
    f.headerLength = json.value("headerLength", f.headerLength);
    OptionalFromJson(json, "headerLengthField", f.headerLengthField);
    OptionalFromJson(json, "channelCount", f.channelCount);
    if (json.contains("number")) {
        f.number = json.at("number").get<int32_t>() + copy;
    }
    f.paletteGroups = json.value("paletteGroups", f.paletteGroups);
    f.paletteFormat = json.value("paletteFormat", f.paletteFormat);
    if (json.contains("channels")) {
        for (const auto& channelJson : json.at("channels")) {
            GwfChannel channel;
            channel.index = static_cast<int8_t>(f.channels.size());
            if (!ChannelFromJson(channelJson, copy, phaseStep, channel, error)) {
                return false;
            }
            f.channels.push_back(channel);
        }
    }
    if (json.contains("screen")) {
        const nlohmann::json& screen = json.at("screen");
        std::vector<ScreenTrace> traces;
        if (screen.contains("traces")) {
            for (const auto& traceJson : screen.at("traces")) {
                ScreenTrace trace;
                trace.bank = static_cast<uint8_t>(traces.size() & 3);
                trace.bank = traceJson.value("bank", trace.bank);
                trace.entry = traceJson.value("entry", trace.entry);
                if (!CodesFromJson(traceJson, copy, phaseStep, trace.codes, error)) {
                    return false;
                }
                traces.push_back(trace);
            }
        }
        SetScreenImage(f, traces, screen.value("skipRows", kScreenSkipRows), screen.value("grid", false),
                       f.paletteFormat);
        if (!json.value("palette", true)) {
            f.palette.clear();
        }
    }
    if (json.contains("image")) {
        f.image = BytesFromJson(json.at("image"));
    }
    if (json.contains("palette") && json.at("palette").is_array()) {
        f.palette = BytesFromJson(json.at("palette"));
    }
    f.imageSize = json.value("imageSize", f.imageSize);
    OptionalFromJson(json, "imageOffset", f.imageOffset);
    OptionalFromJson(json, "imageLength", f.imageLength);
    OptionalFromJson(json, "paletteOffset", f.paletteOffset);
    OptionalFromJson(json, "paletteLength", f.paletteLength);
    return true;
}

} // namespace

bool GwfFromJson(const nlohmann::json& json, GwfDescription& d, std::string& error) {
    if (!json.is_object()) {
        error = "a general wave file description must be a JSON object";
        return false;
    }
    try {
        d.tag = json.value("tag", d.tag);
        d.headerSize = json.value("headerSize", d.headerSize);
        OptionalFromJson(json, "frameCount", d.frameCount);
        d.version = json.value("version", d.version);
        d.dataKind = json.value("dataKind", d.dataKind);
        d.model = json.value("model", d.model);
        d.hDivisions = json.value("hDivisions", d.hDivisions);
        d.vDivisions = json.value("vDivisions", d.vDivisions);
        d.hPointsPerDiv = json.value("hPointsPerDiv", d.hPointsPerDiv);
        d.vPointsPerDiv = json.value("vPointsPerDiv", d.vPointsPerDiv);
        if (json.contains("trailer")) {
            d.trailer = BytesFromJson(json.at("trailer"));
        }
        if (json.contains("frames")) {
            for (const auto& frameJson : json.at("frames")) {
                const int repeat = frameJson.value("repeat", 1);
                for (int copy = 0; copy < repeat; ++copy) {
                    GwfFrame frame;
                    frame.number = static_cast<int32_t>(d.frames.size());
                    if (!FrameFromJson(frameJson, copy, frame, error)) {
                        return false;
                    }
                    d.frames.push_back(frame);
                }
            }
        }
    } catch (const nlohmann::json::exception& e) {
        error = std::string("bad general wave file description: ") + e.what();
        return false;
    }
    return true;
}

bool GwfJsonToBytes(const nlohmann::json& json, std::string& bytes, std::string& error) {
    GwfDescription description;
    if (!GwfFromJson(json, description, error)) {
        return false;
    }
    // The file must hold more than its header; an original-data file without frames gets a small payload.
    if (description.frames.empty() && description.trailer.empty()) {
        description.trailer.assign(64, '\0');
    }
    bytes = GwfBytes(description);
    return true;
}

} // namespace wavegen
