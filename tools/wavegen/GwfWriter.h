#pragma once

#include "wavegen/ScreenImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavegen {

// One "CHAD" channel block of a general wave file: the 64 header bytes the reader uses, padded or cut to
// the header length, followed by the data.
struct GwfChannel {
    std::string tag = "CHAD";
    uint16_t headerLength = 64;                // stored at offset 4 (image files) and 6 (waveform files)
    std::optional<uint16_t> headerLengthField; // as stored, when it should differ from the real length
    std::optional<uint32_t> dataLength;        // D as stored; the byte size of `codes` when not given
    int8_t index = 0;                          // 0 is CH1
    int8_t probeExponent = 0;                  // 0 is 1X, 1 is 10X
    uint8_t polarity = 0;                      // 1 Invert
    uint16_t zeroCode = 128;
    int16_t position = 0;
    uint64_t voltsPerDiv = 1000000; // microvolts per division, probe included
    uint64_t timePerDiv = 1000000;  // picoseconds per division
    std::vector<int16_t> codes;     // the data after the channel header (waveform files)
};

// One "FRMD" frame block: the frame header (L bytes), its channel blocks and, in image files, the
// run-length coded screen image and the colour table.
struct GwfFrame {
    std::string tag = "FRMD";
    uint16_t headerLength = 64; // L; waveform files also leave L bytes before each later channel
    std::optional<uint16_t> headerLengthField; // as stored, when it should differ from the real length
    std::optional<int8_t> channelCount;        // as stored; the number of channels when not given
    int32_t number = 0;
    std::vector<GwfChannel> channels;
    // Image files only.
    uint32_t imageSize = 0;                // bytes of the decoded image
    std::string image;                     // the run-length coded block (see RunLengthEncode)
    std::string palette;                   // the colour table block; empty for none
    uint8_t paletteGroups = 4;             // 64-colour groups in the table
    uint8_t paletteFormat = 0;             // 0 three-byte colours, other values two-byte colours
    std::optional<uint32_t> imageOffset;   // from the frame start; right after the channels when not given
    std::optional<uint32_t> imageLength;   // the size of `image` when not given
    std::optional<uint32_t> paletteOffset; // right after the image (0 without a table) when not given
    std::optional<uint32_t> paletteLength; // the size of `palette` when not given
};

// A whole general wave file: the 96-byte header and the frames.
struct GwfDescription {
    std::string tag = "DSOW";
    uint16_t headerSize = 96;           // the stored field; the header itself is always 96 bytes
    std::optional<uint16_t> frameCount; // as stored; the number of frames when not given
    int32_t version = 1;
    int8_t dataKind = 1;             // 0 original data, 1 screen waveform data, 2 screen image
    std::string model = "QSD4417RT"; // 20-byte field; a name of 20 bytes or more has no NUL
    uint8_t hDivisions = 14;
    uint8_t vDivisions = 8;
    uint8_t hPointsPerDiv = 50;
    uint8_t vPointsPerDiv = 25;
    std::vector<GwfFrame> frames;
    std::string trailer; // raw bytes after the last frame (the payload of an original-data file)
};

// The data kind of image files (0 is original data, 1 screen waveform data).
constexpr int8_t kGwfImageKind = 2;

// The file's bytes. Waveform and original-data files lay their frames out as waveform frames: the frame
// header, then each channel block preceded by L filler bytes (the frame header before the first). Image
// files: the frame header, the channel blocks back to back, the image, the colour table.
std::string GwfBytes(const GwfDescription& description);

// Fills a frame's image fields from traces: the picture, its coded block, its size and a colour table.
void SetScreenImage(GwfFrame& frame, const std::vector<ScreenTrace>& traces, int skipRows, bool grid,
                    uint8_t paletteFormat);

} // namespace wavegen
