#include "wavegen/GwfSamples.h"

#include "wavegen/ScreenImage.h"
#include "wavegen/Signals.h"

#include <vector>

namespace wavegen {

namespace {

// The two sample signals of frame k: a sine on CH1 (10X probe) and a square wave on CH2.
std::vector<int16_t> SampleSignal(int channel, int frame) {
    SignalSpec spec;
    spec.count = 1400;
    spec.offset = 128.0;
    if (channel == 0) {
        spec.shape = Shape::Sine;
        spec.periods = 7.0;
        spec.amplitude = 60.0;
        spec.phase = 0.4 * frame;
    } else {
        spec.shape = Shape::Square;
        spec.periods = 14.0;
        spec.amplitude = 40.0;
        spec.offset = 118.0;
        spec.phase = 0.2 * frame;
    }
    return Generate(spec);
}

GwfChannel SampleChannel(int channel) {
    GwfChannel c;
    c.index = static_cast<int8_t>(channel);
    c.timePerDiv = 100000000; // 100 us/div
    if (channel == 0) {
        c.probeExponent = 1;
        c.voltsPerDiv = 2000000; // 2 V/div through the 10X probe
    } else {
        c.voltsPerDiv = 500000; // 500 mV/div
        c.zeroCode = 118;
    }
    return c;
}

} // namespace

GwfDescription SampleGwfWaveformDescription(int frames) {
    GwfDescription d;
    d.dataKind = 1;
    for (int k = 0; k < frames; ++k) {
        GwfFrame frame;
        frame.number = k;
        for (int ch = 0; ch < 2; ++ch) {
            GwfChannel channel = SampleChannel(ch);
            channel.codes = SampleSignal(ch, k);
            frame.channels.push_back(channel);
        }
        d.frames.push_back(frame);
    }
    return d;
}

GwfDescription SampleGwfImageDescription(int frames, const std::string& model, uint8_t paletteFormat) {
    GwfDescription d;
    d.dataKind = kGwfImageKind;
    d.model = model;
    const int skipRows = model == "KQM5100RX" ? 0 : kScreenSkipRows;
    for (int k = 0; k < frames; ++k) {
        GwfFrame frame;
        frame.number = k;
        std::vector<ScreenTrace> traces;
        for (int ch = 0; ch < 2; ++ch) {
            frame.channels.push_back(SampleChannel(ch));
            traces.push_back({SampleSignal(ch, k), static_cast<uint8_t>(ch), 40});
        }
        SetScreenImage(frame, traces, skipRows, false, paletteFormat);
        d.frames.push_back(frame);
    }
    return d;
}

std::string SampleGwfBytes() {
    return GwfBytes(SampleGwfWaveformDescription(4));
}

std::string SampleGwfImageBytes() {
    return GwfBytes(SampleGwfImageDescription(3, "QSD4417RT", 0));
}

} // namespace wavegen
