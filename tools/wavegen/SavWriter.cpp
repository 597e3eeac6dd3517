#include "wavegen/SavWriter.h"

#include "wavegen/JsonFields.h"
#include "wavegen/Signals.h"
#include "wavegen/WaveGen.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace wavegen {

namespace {

constexpr size_t kModelFieldBytes = 10;
constexpr uint32_t kMaxRepeat = 65535; // copies of one described frame
constexpr size_t kMaxFrames = 65535;   // the file header counts frames in 16 bits

void WriteFileHeader(ByteWriter& out, const SavDescription& d) {
    out.U16(d.magic);
    out.Zeros(8);
    out.FixedText(d.model, kModelFieldBytes);
    out.Zeros(17);
    out.I16(d.hPointsPerDiv); // offset 37
    out.U16(d.vPointsPerDiv);
    out.I16(d.hDivisions);
    out.I16(d.vDivisions);
    out.U16(d.frameCount ? *d.frameCount : static_cast<uint16_t>(d.frames.size())); // offset 45
    out.U8(d.originalData);
    out.Zeros(10);
    out.U8(d.doubledCodes); // offset 58
    out.Zeros(1);
}

void WriteFrameHeader(ByteWriter& out, const SavFrame& f) {
    out.U8(f.acquireType);
    out.Zeros(1);
    out.U8(f.triggerMode); // offset 2
    out.U8(f.triggerSource);
    out.Zeros(8);
    out.U8(f.triggerType); // offset 12
    out.U8(f.triggerCoupling);
    out.U8(f.edgePolarity);
    out.Zeros(8);
    out.U8(f.pulsePolarity); // offset 23
    out.U8(f.pulseCondition);
    out.U8(f.videoStandard);
    out.U8(f.videoSync);
    out.Zeros(2);
    out.I64(f.triggerVoltage);                                                          // offset 29
    out.U8(f.channelCount ? *f.channelCount : static_cast<uint8_t>(f.channels.size())); // offset 37
    out.Zeros(26);
}

void WriteChannel(ByteWriter& out, const SavChannel& c) {
    out.U8(c.index);
    out.U8(c.coupling);
    out.U8(c.bandLimit);
    out.Zeros(8);
    out.U8(c.probe); // offset 11
    out.U8(c.polarity);
    out.U16(c.zeroCode);
    out.U64(c.voltsPerDiv); // offset 15
    out.Zeros(8);
    out.U64(c.timePerDiv); // offset 31
    out.U64(c.samplePeriod);
    out.U32(c.count ? *c.count : static_cast<uint32_t>(c.codes.size())); // offset 47
    out.I32(c.position);
    out.Zeros(7);
    for (int16_t code : c.codes) {
        out.I16(code);
    }
}

// Reads one channel; a "signal" instead of "codes" is returned in `signal` with `hasSignal` set, to be
// generated once per written copy of the frame.
bool ChannelFromJson(const nlohmann::json& json, SavChannel& channel, SignalSpec& signal, bool& hasSignal,
                     std::string& error) {
    if (!json.is_object()) {
        error = "\"channels\" must hold JSON objects";
        return false;
    }
    if (!IntField(json, "index", channel.index, error) ||
        !IntField(json, "coupling", channel.coupling, error) ||
        !IntField(json, "bandLimit", channel.bandLimit, error) ||
        !IntField(json, "probe", channel.probe, error) ||
        !IntField(json, "polarity", channel.polarity, error) ||
        !IntField(json, "zeroCode", channel.zeroCode, error) ||
        !IntField(json, "voltsPerDiv", channel.voltsPerDiv, error) ||
        !IntField(json, "timePerDiv", channel.timePerDiv, error) ||
        !IntField(json, "samplePeriod", channel.samplePeriod, error) ||
        !OptionalIntField(json, "count", channel.count, error) ||
        !IntField(json, "position", channel.position, error)) {
        return false;
    }
    hasSignal = false;
    if (json.contains("codes")) {
        if (!CodesField(json, "codes", channel.codes, error)) {
            return false;
        }
    } else if (json.contains("signal")) {
        if (!SignalFromJson(json.at("signal"), signal, error)) {
            return false;
        }
        hasSignal = true;
    }
    return true;
}

bool FrameFromJson(const nlohmann::json& json, std::vector<SavFrame>& frames, std::string& error) {
    if (!json.is_object()) {
        error = "\"frames\" must hold JSON objects";
        return false;
    }
    SavFrame frame;
    uint32_t repeat = 1;
    double phaseStep = 0.0;
    if (!IntField(json, "acquireType", frame.acquireType, error) ||
        !IntField(json, "triggerMode", frame.triggerMode, error) ||
        !IntField(json, "triggerSource", frame.triggerSource, error) ||
        !IntField(json, "triggerType", frame.triggerType, error) ||
        !IntField(json, "triggerCoupling", frame.triggerCoupling, error) ||
        !IntField(json, "edgePolarity", frame.edgePolarity, error) ||
        !IntField(json, "pulsePolarity", frame.pulsePolarity, error) ||
        !IntField(json, "pulseCondition", frame.pulseCondition, error) ||
        !IntField(json, "videoStandard", frame.videoStandard, error) ||
        !IntField(json, "videoSync", frame.videoSync, error) ||
        !IntField(json, "triggerVoltage", frame.triggerVoltage, error) ||
        !OptionalIntField(json, "channelCount", frame.channelCount, error) ||
        !IntFieldIn<uint32_t>(json, "repeat", 1, kMaxRepeat, repeat, error) ||
        !NumberField(json, "phaseStep", phaseStep, error)) {
        return false;
    }
    if (frames.size() + repeat > kMaxFrames) {
        error = "\"frames\" describe more than 65535 frames, \"repeat\" counted";
        return false;
    }
    const nlohmann::json channels = json.value("channels", nlohmann::json::array());
    if (!channels.is_array() || channels.size() > 255) {
        error = "\"channels\" must be an array of at most 255 channels";
        return false;
    }
    std::vector<SignalSpec> signals(channels.size());
    std::vector<bool> hasSignal(channels.size(), false);
    for (size_t i = 0; i < channels.size(); ++i) {
        SavChannel channel;
        channel.index = static_cast<uint8_t>(i);
        bool generated = false;
        if (!ChannelFromJson(channels[i], channel, signals[i], generated, error)) {
            return false;
        }
        hasSignal[i] = generated;
        frame.channels.push_back(std::move(channel));
    }
    for (uint32_t k = 0; k < repeat; ++k) {
        SavFrame copy = frame;
        for (size_t i = 0; i < copy.channels.size(); ++i) {
            if (hasSignal[i]) {
                SignalSpec spec = signals[i];
                spec.phase += phaseStep * static_cast<double>(k);
                spec.seed += k;
                copy.channels[i].codes = Generate(spec);
            }
        }
        frames.push_back(std::move(copy));
    }
    return true;
}

} // namespace

std::string SavBytes(const SavDescription& description) {
    ByteWriter out;
    WriteFileHeader(out, description);
    for (const SavFrame& frame : description.frames) {
        WriteFrameHeader(out, frame);
        for (const SavChannel& channel : frame.channels) {
            WriteChannel(out, channel);
        }
    }
    return out.Take();
}

bool WriteSavFile(const SavDescription& description, const std::string& path, std::string& error) {
    return WriteFileBytes(path, SavBytes(description), error);
}

bool WriteRepeatedSavFile(const SavDescription& description, const SavFrame& frame, uint16_t frameCount,
                          const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    SavDescription header = description;
    header.frames.clear();
    if (!header.frameCount) {
        header.frameCount = frameCount;
    }
    ByteWriter out;
    WriteFileHeader(out, header);
    bool written = std::fwrite(out.Bytes().data(), 1, out.Size(), file) == out.Size();
    ByteWriter frameBytes;
    WriteFrameHeader(frameBytes, frame);
    for (const SavChannel& channel : frame.channels) {
        WriteChannel(frameBytes, channel);
    }
    for (uint32_t k = 0; k < frameCount && written; ++k) {
        written = std::fwrite(frameBytes.Bytes().data(), 1, frameBytes.Size(), file) == frameBytes.Size();
    }
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

SavFrame UniformSavFrame(uint8_t channelCount, uint32_t codesPerChannel) {
    SavFrame frame;
    for (uint8_t i = 0; i < channelCount; ++i) {
        SavChannel channel;
        channel.index = i;
        channel.samplePeriod = 5000000;
        SignalSpec spec;
        spec.count = codesPerChannel;
        spec.periods = 1.0 + i;
        spec.amplitude = 50.0;
        spec.offset = 128.0;
        channel.codes = Generate(spec);
        frame.channels.push_back(std::move(channel));
    }
    return frame;
}

SavDescription SampleSavDescription() {
    SavDescription d;
    d.model = "QSD4417RT";
    d.hPointsPerDiv = 50;
    d.vPointsPerDiv = 25;
    d.hDivisions = 14;
    d.vDivisions = 8;
    constexpr uint32_t kCodes = 14 * 200;                     // 200 samples per division over 14 divisions
    constexpr uint64_t kTimePerDivPs = 1000000000;            // 1 ms/div
    constexpr uint64_t kSamplePeriodPs = kTimePerDivPs / 200; // 5 us

    struct Trace {
        Shape shape;
        double periods;
        double amplitude;
        uint16_t zeroCode;
        uint64_t voltsPerDiv; // microvolts, probe included
        uint8_t probe;
        uint8_t coupling;
    };
    const Trace traces[] = {
        {Shape::Sine, 14.0, 50.0, 128, 1000000, 1, 1}, // 1 kHz sine, 2 V peak through a 10X probe
        {Shape::Square, 7.0, 40.0, 100, 500000, 0, 0}, // 500 Hz square, +-0.8 V
        {Shape::Pulse, 28.0, 60.0, 60, 2000000, 1, 0}, // 2 kHz pulses, 20 % duty
        {Shape::Noise, 0.0, 12.0, 160, 50000, 0, 1},   // noise, +-24 mV
    };
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        SavFrame frame;
        frame.triggerMode = 0;
        frame.triggerSource = 0;
        frame.triggerType = 0;
        frame.triggerCoupling = 1;
        frame.triggerVoltage = 200000;
        for (uint8_t i = 0; i < 4; ++i) {
            const Trace& t = traces[i];
            SignalSpec spec;
            spec.shape = t.shape;
            spec.count = kCodes;
            spec.periods = t.periods;
            spec.amplitude = t.amplitude;
            spec.offset = t.zeroCode;
            spec.duty = t.shape == Shape::Pulse ? 0.2 : 0.5;
            spec.seed = 7 + static_cast<uint32_t>(frameNumber);
            spec.phase = 0.4 * frameNumber;
            SavChannel channel;
            channel.index = i;
            channel.coupling = t.coupling;
            channel.probe = t.probe;
            channel.zeroCode = t.zeroCode;
            channel.voltsPerDiv = t.voltsPerDiv;
            channel.timePerDiv = kTimePerDivPs;
            channel.samplePeriod = kSamplePeriodPs;
            channel.codes = Generate(spec);
            frame.channels.push_back(std::move(channel));
        }
        d.frames.push_back(std::move(frame));
    }
    return d;
}

std::string SampleSavBytes() {
    return SavBytes(SampleSavDescription());
}

bool SavFromJson(const nlohmann::json& json, SavDescription& description, std::string& error) {
    if (!json.is_object()) {
        error = "the description must be a JSON object";
        return false;
    }
    SavDescription d;
    if (!TextField(json, "model", kModelFieldBytes, d.model, error) ||
        !IntField(json, "magic", d.magic, error) ||
        !IntField(json, "hPointsPerDiv", d.hPointsPerDiv, error) ||
        !IntField(json, "vPointsPerDiv", d.vPointsPerDiv, error) ||
        !IntField(json, "hDivisions", d.hDivisions, error) ||
        !IntField(json, "vDivisions", d.vDivisions, error) ||
        !OptionalIntField(json, "frameCount", d.frameCount, error) ||
        !IntField(json, "originalData", d.originalData, error) ||
        !IntField(json, "doubledCodes", d.doubledCodes, error)) {
        return false;
    }
    const nlohmann::json frames = json.value("frames", nlohmann::json::array());
    if (!frames.is_array()) {
        error = "\"frames\" must be an array";
        return false;
    }
    for (const nlohmann::json& frame : frames) {
        if (!FrameFromJson(frame, d.frames, error)) {
            return false;
        }
    }
    if (d.frames.size() > kMaxFrames) {
        error = "\"frames\" describe more than 65535 frames, \"repeat\" counted";
        return false;
    }
    description = std::move(d);
    return true;
}

bool SavJsonToBytes(const nlohmann::json& json, std::string& bytes, std::string& error) {
    SavDescription description;
    if (!SavFromJson(json, description, error)) {
        return false;
    }
    bytes = SavBytes(description);
    return true;
}

} // namespace wavegen
