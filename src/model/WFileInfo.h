#pragma once

#include <cstdint>
#include <string>

// File-level information of a loaded waveform file, filled by the parser's Open and copied into the
// document by BuildFrames.
struct WFileInfo {
    int16_t hDivisions = 50;    // horizontal graticule divisions of the instrument screen
    int16_t vDivisions = 50;    // vertical graticule divisions
    int16_t hPointsPerDiv = 50; // display points per horizontal division
    int16_t vPointsPerDiv = 25; // sample codes per vertical division
    int32_t dsoType = 0;        // instrument class code (1 or 3)
    std::string deviceModel;    // model name of the instrument that wrote the file
    int32_t frameCount = 0;     // frames announced by the file header
    bool isOriginalData = true; // true "Original data", false "Screen data"
    std::string filePath;       // the path as given to Open
    std::string fileType;       // extension without the dot, as typed
    std::string fileName;       // SAV/REC only: the file-name component (after the last "/")
    int32_t dataKind = 0;       // SAV/REC: 0 ".sav", 1 other; DAT: 0; general wave file: its data kind
};

// The data kind of a general wave file whose frames are the instrument's screen images instead of samples.
inline constexpr int32_t kScreenImageDataKind = 2;

// Whether the file's frames are screen images.
inline bool HoldsScreenImages(const WFileInfo& info) {
    return info.dataKind == kScreenImageDataKind;
}

// One line of the file-information list.
struct WFileInfoRow {
    std::string label;
    std::string value;
};
