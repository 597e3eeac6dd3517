/*
 * Reads a JSON description of a general wave file into a GwfDescription and turns it into bytes
 * through GwfBytes. GwfFromJson reads the file-level keys onto a copy, then hands each entry of
 * "frames" to FramesFromJson, which expands a "repeat" count into copies. FrameFromJson reads each
 * copy's header, its channels through ChannelFromJson and an optional drawn picture through
 * ScreenFromJson. The copy number is passed down this chain, so generated signals advance in phase
 * and seed, and frame numbers step by one from copy to copy. A failure stops the chain with a
 * reason in `error`, and the caller's description is replaced only on success.
 */
#include "wavegen/GwfJson.h"

#include "wavegen/JsonFields.h"
#include "wavegen/ScreenImage.h"
#include "wavegen/Signals.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <utility>
#include <vector>

namespace wavegen {

namespace {

constexpr size_t kTagBytes = 4;
constexpr size_t kModelBytes = 20;
// Bounds "repeat" on its own; FramesFromJson also bounds the running total of frames by
// kMaxFrames.
constexpr uint32_t kMaxRepeat = 65535; // copies of one described frame
constexpr size_t kMaxFrames = 65535;   // the file header counts frames in 16 bits
constexpr size_t kMaxChannels = 255;   // the frame header counts channels in one byte
constexpr int kMaxSkipRows = 65535;    // rows above the display; keeps a picture's size well within 32 bits
constexpr uint8_t kMaxBank = 3;        // the pixel's two bank bits
constexpr uint8_t kMaxEntry = 63;      // the pixel's six colour entry bits

// Codes from "codes" or "signal" (a signal spec, advanced to the given copy of a repeated frame).
bool CodesFromJson(const nlohmann::json& json, int copy, double phaseStep, std::vector<int16_t>& codes,
                   std::string& error) {
    // "codes" takes precedence over "signal", and with neither key the codes are left as they
    // were.
    if (json.contains("codes")) {
        return CodesField(json, "codes", codes, error);
    }
    if (json.contains("signal")) {
        SignalSpec spec;
        spec.count = 1400;
        if (!SignalFromJson(json.at("signal"), spec, error)) {
            return false;
        }
        // Copy k of a repeated frame shifts the phase by k times phaseStep and the seed by k. With
        // phaseStep 0.25, the third copy (k = 2) starts 0.5 further on, while copy 0 keeps the
        // spec as written.
        spec.phase += phaseStep * copy;
        spec.seed += static_cast<uint32_t>(copy);
        codes = Generate(spec);
    }
    return true;
}

bool ChannelFromJson(const nlohmann::json& json, int copy, double phaseStep, GwfChannel& c,
                     std::string& error) {
    if (!json.is_object()) {
        error = "\"channels\" must hold JSON objects";
        return false;
    }
    // The chain stops at the first key that fails and leaves its reason in `error`; keys read
    // before it have already changed `c`.
    return TextField(json, "tag", kTagBytes, c.tag, error) &&
           IntField(json, "headerLength", c.headerLength, error) &&
           OptionalIntField(json, "headerLengthField", c.headerLengthField, error) &&
           OptionalIntField(json, "dataLength", c.dataLength, error) &&
           IntField(json, "index", c.index, error) &&
           IntField(json, "probeExponent", c.probeExponent, error) &&
           IntField(json, "polarity", c.polarity, error) && IntField(json, "zeroCode", c.zeroCode, error) &&
           IntField(json, "position", c.position, error) &&
           IntField(json, "voltsPerDiv", c.voltsPerDiv, error) &&
           IntField(json, "timePerDiv", c.timePerDiv, error) &&
           CodesFromJson(json, copy, phaseStep, c.codes, error);
}

// Draws and codes the picture "screen" describes into the frame.
bool ScreenFromJson(const nlohmann::json& screen, int copy, double phaseStep, GwfFrame& f,
                    std::string& error) {
    int skipRows = kScreenSkipRows;
    bool grid = false;
    const nlohmann::json* tracesJson = nullptr;
    if (!IntFieldIn(screen, "skipRows", 0, kMaxSkipRows, skipRows, error) ||
        !BoolField(screen, "grid", grid, error) || !ArrayField(screen, "traces", tracesJson, error)) {
        return false;
    }
    std::vector<ScreenTrace> traces;
    if (tracesJson != nullptr) {
        for (const auto& traceJson : *tracesJson) {
            if (!traceJson.is_object()) {
                error = "\"traces\" must hold JSON objects";
                return false;
            }
            ScreenTrace trace;
            // Unless "bank" is given, the bank cycles with the trace's place in the list, so the
            // fifth trace (four before it) gets bank 0 again.
            trace.bank = static_cast<uint8_t>(traces.size() & 3);
            if (!IntFieldIn<uint8_t>(traceJson, "bank", 0, kMaxBank, trace.bank, error) ||
                !IntFieldIn<uint8_t>(traceJson, "entry", 0, kMaxEntry, trace.entry, error) ||
                !CodesFromJson(traceJson, copy, phaseStep, trace.codes, error)) {
                return false;
            }
            traces.push_back(trace);
        }
    }
    // The picture is coded with the frame's paletteFormat, which FrameFromJson reads before
    // calling here, so that key shapes the drawn picture.
    SetScreenImage(f, traces, skipRows, grid, f.paletteFormat);
    return true;
}

bool FrameFromJson(const nlohmann::json& json, int copy, GwfFrame& f, std::string& error) {
    double phaseStep = 0.0;
    int32_t number = 0;
    const nlohmann::json* channels = nullptr;
    const nlohmann::json* screen = nullptr;
    // phaseStep and paletteFormat are read in this first pass because the channels and the screen
    // below use them.
    if (!NumberField(json, "phaseStep", phaseStep, error) ||
        !TextField(json, "tag", kTagBytes, f.tag, error) ||
        !IntField(json, "headerLength", f.headerLength, error) ||
        !OptionalIntField(json, "headerLengthField", f.headerLengthField, error) ||
        !OptionalIntField(json, "channelCount", f.channelCount, error) ||
        !IntField(json, "number", number, error) ||
        !IntField(json, "paletteGroups", f.paletteGroups, error) ||
        !IntField(json, "paletteFormat", f.paletteFormat, error) ||
        !ArrayField(json, "channels", channels, error, kMaxChannels) ||
        !ObjectField(json, "screen", screen, error)) {
        return false;
    }
    // Only a given "number" replaces the caller's default, which is the frame's place in the file.
    // A given 10 with repeat 3 numbers the copies 10, 11 and 12.
    if (json.contains("number")) {
        // The caller has checked that the number of the last copy fits.
        f.number = static_cast<int32_t>(static_cast<int64_t>(number) + copy);
    }
    if (channels != nullptr) {
        for (const auto& channelJson : *channels) {
            GwfChannel channel;
            // A channel's index defaults to its place in the frame, so the third channel gets 2
            // unless "index" says otherwise.
            channel.index = static_cast<int8_t>(f.channels.size());
            if (!ChannelFromJson(channelJson, copy, phaseStep, channel, error)) {
                return false;
            }
            f.channels.push_back(channel);
        }
    }
    // "palette" is false (no colour table with a drawn picture), true (the drawn picture's table) or the
    // table's bytes.
    const auto palette = json.find("palette");
    // Checked before any picture is drawn, so a "palette" of the wrong type fails without drawing.
    if (palette != json.end() && !palette->is_boolean() && !palette->is_array()) {
        error = "\"palette\" must be true, false or an array of integers from 0 to 255";
        return false;
    }
    if (screen != nullptr) {
        if (!ScreenFromJson(*screen, copy, phaseStep, f, error)) {
            return false;
        }
        // false drops the colour table the drawing just made, and true keeps it.
        if (palette != json.end() && palette->is_boolean() && !palette->get<bool>()) {
            f.palette.clear();
        }
    }
    // These keys are read after the picture is drawn, so the image bytes, a palette array and the
    // size and offset fields here are applied last. "palette" is read as bytes only when it is an
    // array, since the boolean forms were handled above.
    return ByteArrayField(json, "image", f.image, error) &&
           (palette == json.end() || !palette->is_array() ||
            ByteArrayField(json, "palette", f.palette, error)) &&
           IntField(json, "imageSize", f.imageSize, error) &&
           OptionalIntField(json, "imageOffset", f.imageOffset, error) &&
           OptionalIntField(json, "imageLength", f.imageLength, error) &&
           OptionalIntField(json, "paletteOffset", f.paletteOffset, error) &&
           OptionalIntField(json, "paletteLength", f.paletteLength, error);
}

// Appends the copies of one described frame.
bool FramesFromJson(const nlohmann::json& json, std::vector<GwfFrame>& frames, std::string& error) {
    if (!json.is_object()) {
        error = "\"frames\" must hold JSON objects";
        return false;
    }
    uint32_t repeat = 1;
    int32_t number = 0;
    if (!IntFieldIn<uint32_t>(json, "repeat", 1, kMaxRepeat, repeat, error) ||
        !IntField(json, "number", number, error)) {
        return false;
    }
    // Counts the frames already collected from earlier entries. With 65000 frames so far, repeat
    // 600 would make 65600, and it is refused before any copy is built.
    if (frames.size() + repeat > kMaxFrames) {
        error = "\"frames\" describe more than 65535 frames, \"repeat\" counted";
        return false;
    }
    // Computed in 64 bits so the sum cannot overflow. Number 2147483647 with repeat 2 would put
    // the second copy at 2147483648, so it is refused.
    if (json.contains("number") &&
        static_cast<int64_t>(number) + repeat - 1 > std::numeric_limits<int32_t>::max()) {
        error = "\"number\" of the last copy of a repeated frame must fit its field, up to 2147483647";
        return false;
    }
    for (uint32_t copy = 0; copy < repeat; ++copy) {
        GwfFrame frame;
        frame.number = static_cast<int32_t>(frames.size());
        // Each copy rereads the same JSON object and differs only in the copy number passed down.
        if (!FrameFromJson(json, static_cast<int>(copy), frame, error)) {
            return false;
        }
        frames.push_back(std::move(frame));
    }
    return true;
}

} // namespace

bool GwfFromJson(const nlohmann::json& json, GwfDescription& description, std::string& error) {
    if (!json.is_object()) {
        error = "a general wave file description must be a JSON object";
        return false;
    }
    // Works on a copy, so a failure in any frame leaves `description` as it was.
    GwfDescription d = description;
    const nlohmann::json* frames = nullptr;
    if (!TextField(json, "tag", kTagBytes, d.tag, error) ||
        !IntField(json, "headerSize", d.headerSize, error) ||
        !OptionalIntField(json, "frameCount", d.frameCount, error) ||
        !IntField(json, "version", d.version, error) || !IntField(json, "dataKind", d.dataKind, error) ||
        !TextField(json, "model", kModelBytes, d.model, error) ||
        !IntField(json, "hDivisions", d.hDivisions, error) ||
        !IntField(json, "vDivisions", d.vDivisions, error) ||
        !IntField(json, "hPointsPerDiv", d.hPointsPerDiv, error) ||
        !IntField(json, "vPointsPerDiv", d.vPointsPerDiv, error) ||
        !ByteArrayField(json, "trailer", d.trailer, error) || !ArrayField(json, "frames", frames, error)) {
        return false;
    }
    if (frames != nullptr) {
        for (const auto& frameJson : *frames) {
            if (!FramesFromJson(frameJson, d.frames, error)) {
                return false;
            }
        }
    }
    description = std::move(d);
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
