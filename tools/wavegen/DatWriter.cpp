/*
 * Builds the bytes of a ".dat" waveform file from a DatDescription and fills such descriptions
 * from JSON. DatBytes writes the header in a fixed field order with zero padding, then the codes.
 * DatFromJson reads each key onto a copy and commits it only when every key succeeds.
 * DatJsonToBytes joins the two, starting from the sample acquisition.
 */
#include "wavegen/DatWriter.h"

#include "wavegen/JsonFields.h"
#include "wavegen/Signals.h"
#include "wavegen/WaveGen.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <utility>

namespace wavegen {

namespace {

constexpr size_t kHeaderSize = 142;
constexpr size_t kTagSize = 4;
constexpr size_t kModelSize = 84;

uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// The header adds up as tag 4, pad 2, five int16 fields 10, pad 2, voltsPerDiv 8, probe 2, pad 4,
// zero code 2, polarity 2, pad 2, timePerDiv 8, position 4, length factor 4, sample rate code 2
// and pad 2. That makes 58 bytes, and the 84-byte model brings it to 142.
std::string DatBytes(const DatDescription& d) {
    ByteWriter out;
    out.FixedText(d.tag, kTagSize);
    out.Zeros(2);
    out.I16(d.channelIndex);
    out.I16(d.hDivisions);
    out.I16(d.vDivisions);
    out.I16(d.hPointsPerDiv);
    out.I16(d.vPointsPerDiv);
    out.Zeros(2);
    out.U64(d.voltsPerDiv);
    out.I16(d.probeSetting);
    out.Zeros(4);
    out.U16(d.zeroCode);
    out.I16(d.polarity);
    out.Zeros(2);
    out.U64(d.timePerDiv);
    out.I32(d.position);
    out.U32(FloatBits(d.lengthFactor));
    out.I16(d.sampleRateCode);
    out.Zeros(2);
    out.FixedText(d.model, kModelSize);
    // The codes follow the header directly: the sample's 3500 codes make 7000 bytes and a file of
    // 7142, or 7143 with the odd trailing byte.
    for (int16_t code : d.codes) {
        out.I16(code);
    }
    if (d.oddTrailingByte) {
        out.U8(0x7F);
    }
    static_assert(kHeaderSize == 58 + kModelSize, "header layout");
    return out.Take();
}

bool DatFromJson(const nlohmann::json& json, DatDescription& description, std::string& error) {
    if (!json.is_object()) {
        error = "a DAT description must be a JSON object";
        return false;
    }
    DatDescription d = description;
    if (!TextField(json, "tag", kTagSize, d.tag, error) ||
        !IntField(json, "channelIndex", d.channelIndex, error) ||
        !IntField(json, "hDivisions", d.hDivisions, error) ||
        !IntField(json, "vDivisions", d.vDivisions, error) ||
        !IntField(json, "hPointsPerDiv", d.hPointsPerDiv, error) ||
        !IntField(json, "vPointsPerDiv", d.vPointsPerDiv, error) ||
        !IntField(json, "voltsPerDiv", d.voltsPerDiv, error) ||
        !IntField(json, "probeSetting", d.probeSetting, error) ||
        !IntField(json, "zeroCode", d.zeroCode, error) || !IntField(json, "polarity", d.polarity, error) ||
        !IntField(json, "timePerDiv", d.timePerDiv, error) ||
        !IntField(json, "position", d.position, error) ||
        !FloatField(json, "lengthFactor", d.lengthFactor, error) ||
        !IntField(json, "sampleRateCode", d.sampleRateCode, error) ||
        !TextField(json, "model", kModelSize, d.model, error) ||
        !BoolField(json, "oddTrailingByte", d.oddTrailingByte, error)) {
        return false;
    }
    // "codes" wins when both keys are present. With neither key, the codes already in the
    // description stay as they are.
    if (json.contains("codes")) {
        if (!CodesField(json, "codes", d.codes, error)) {
            return false;
        }
    } else if (json.contains("signal")) {
        SignalSpec spec;
        // Preset before the spec is read, matching the 5 x 700 samples of the default length
        // factor.
        spec.count = 3500;
        if (!SignalFromJson(json.at("signal"), spec, error)) {
            return false;
        }
        d.codes = Generate(spec);
    }
    description = std::move(d);
    return true;
}

bool DatJsonToBytes(const nlohmann::json& json, std::string& bytes, std::string& error) {
    DatDescription description = SampleDatDescription();
    // The codes are cleared so the sample's codes come back only when the JSON has no "codes" key
    // and no signal produced any. An explicit empty "codes" array leaves a file of the header
    // alone, plus any trailing byte.
    description.codes.clear();
    if (!DatFromJson(json, description, error)) {
        return false;
    }
    if (description.codes.empty() && !json.contains("codes")) {
        description.codes = SampleDatDescription().codes;
    }
    bytes = DatBytes(description);
    return true;
}

DatDescription SampleDatDescription() {
    DatDescription d;
    SignalSpec spec;
    spec.shape = Shape::Sine;
    spec.count = 3500;
    spec.periods = 5.0;
    spec.amplitude = 75.0; // three divisions of 25 codes
    // The sine is centred on 128, the default zeroCode.
    spec.offset = 128.0;
    d.codes = Generate(spec);
    return d;
}

std::string SampleDatBytes() {
    return DatBytes(SampleDatDescription());
}

} // namespace wavegen
