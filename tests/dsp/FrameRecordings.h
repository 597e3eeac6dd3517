#pragma once

// Recordings with a known variation from frame to frame, written by the wave generator and loaded as the
// application loads them, for the measurement of every frame and its statistics.

#include "loader/FileLoader.h"
#include "platform/UserMessages.h"
#include "support/TempDir.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace framerec {

// The scale of every channel: 1 V/div over 25 codes is 40 mV per code, zero at code 128; 20 us per sample.
// 1000 samples make a record of 20 ms.
constexpr uint32_t kCount = 1000;
constexpr double kVoltsPerCode = 0.04;
constexpr uint16_t kZeroCode = 128;
constexpr uint64_t kSamplePeriodPs = 20000000;
constexpr double kSamplePeriodS = 20e-6;
constexpr double kRecordS = kCount * kSamplePeriodS;

// A channel of generated codes.
inline wavegen::SavChannel Channel(uint8_t index, std::vector<int16_t> codes) {
    wavegen::SavChannel channel;
    channel.index = index;
    channel.zeroCode = kZeroCode;
    channel.voltsPerDiv = 1000000;
    channel.timePerDiv = 1000000000;
    channel.samplePeriod = kSamplePeriodPs;
    channel.codes = std::move(codes);
    return channel;
}

// A sine of `periods` periods over the record with `amplitude` codes around the zero code.
inline std::vector<int16_t> Sine(double periods, double amplitude, uint32_t count = kCount) {
    wavegen::SignalSpec spec;
    spec.count = count;
    spec.periods = periods;
    spec.amplitude = amplitude;
    spec.offset = kZeroCode;
    return wavegen::Generate(spec);
}

inline wavegen::SavDescription Recording(const std::vector<std::vector<wavegen::SavChannel>>& frames) {
    wavegen::SavDescription description;
    for (const std::vector<wavegen::SavChannel>& channels : frames) {
        wavegen::SavFrame frame;
        frame.channels = channels;
        description.frames.push_back(frame);
    }
    return description;
}

// A loaded recording: written into a temporary folder and loaded as the application loads it (copies the
// codes; `asReplay` borrows them from the parser).
class LoadedRecording {
public:
    LoadedRecording(const wavegen::SavDescription& description, bool asReplay = false,
                    const std::string& name = "frames.rec") {
        std::string error;
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
        EXPECT_TRUE(LoadFile(m_loaded, path, asReplay, m_messages));
    }

    const WDDocument& Document() const { return m_loaded.document; }

private:
    TempDir m_dir;
    RecordingUserMessages m_messages;
    LoadedWaveform m_loaded;
};

} // namespace framerec
