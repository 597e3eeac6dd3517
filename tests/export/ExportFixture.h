#pragma once

// Small documents, files and a headless workspace for the export tests, and helpers that read back what an
// export left in its folder.

#include "model/WDDocument.h"
#include "platform/HeadlessWindow.h"
#include "platform/UserMessages.h"
#include "platform/messages.h"
#include "support/RunInChild.h"
#include "support/TempDir.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"
#include "workspace/WaveformAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace exportfix {

// The whole content of a file; none when it cannot be read.
inline std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder (hidden ones included), sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Forked children for what must not touch the test process, as the other suites run them.
using ::RunInChild;

// A channel at `voltsPerDiv` microvolts per division with 25 codes per division, zero code 128, 20 µs per
// sample; every code kept as given.
inline WDChannel MakeChannel(int32_t index, std::vector<int16_t> codes, uint64_t voltsPerDiv = 1000000) {
    WDChannelSetting setting;
    setting.index = index;
    setting.name = "CH" + std::to_string(index + 1);
    setting.samplePeriod = 20000000.0;
    setting.voltsPerDiv = voltsPerDiv;
    setting.vPointsPerDiv = 25;
    setting.hPointsPerDiv = 50;
    setting.timePerDiv = 1000000000;
    setting.voltsPerCode = double(voltsPerDiv) / 25.0;
    setting.zeroCode = 128;
    WDChannel channel;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    channel.SetComputedSamples(std::move(codes));
    return channel;
}

inline WDFrame MakeFrame(int32_t number, std::vector<WDChannel> channels) {
    WDFrame frame;
    frame.number = number;
    frame.channels = std::move(channels);
    return frame;
}

inline WDDocument MakeDocument(std::vector<WDFrame> frames) {
    WDDocument document;
    document.frames = std::move(frames);
    return document;
}

// A SAV channel like MakeChannel's.
inline wavegen::SavChannel SavChannel(uint8_t index, std::vector<int16_t> codes,
                                      uint64_t voltsPerDiv = 1000000) {
    wavegen::SavChannel channel;
    channel.index = index;
    channel.zeroCode = 128;
    channel.voltsPerDiv = voltsPerDiv;
    channel.timePerDiv = 1000000000;
    channel.samplePeriod = 20000000;
    channel.codes = std::move(codes);
    return channel;
}

inline std::string WriteSav(const TempDir& dir, const std::string& name,
                            const wavegen::SavDescription& file) {
    const std::string path = dir.File(name);
    std::string error;
    EXPECT_TRUE(wavegen::WriteSavFile(file, path, error)) << error;
    return path;
}

inline std::string WriteGwf(const TempDir& dir, const std::string& name,
                            const wavegen::GwfDescription& file) {
    const std::string path = dir.File(name);
    const std::string bytes = wavegen::GwfBytes(file);
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
}

// The analysis workspace in a headless 860 × 500 window, as the client view sets it up.
class Workspace {
public:
    Workspace() : window(860, 500), analysis(messages) {
        window.SetMessageHandler([this](uint32_t message, WPARAM wParam, LPARAM lParam) {
            return analysis.WindowProc(message, wParam, lParam);
        });
        analysis.Attach(&window, window.GetClientRect());
        window.SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(860, 500));
    }

    RecordingUserMessages messages;
    HeadlessWindow window;
    WaveformAnalysis analysis;
};

} // namespace exportfix
