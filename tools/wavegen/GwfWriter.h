#pragma once

#include <nlohmann/json_fwd.hpp>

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

// The file's bytes. Waveform and original-data files lay their frames out as waveform frames: the frame
// header, then each channel block preceded by L filler bytes (the frame header before the first). Image
// files: the frame header, the channel blocks back to back, the image, the colour table.
std::string GwfBytes(const GwfDescription& description);

// Screen pictures as the instruments store them: one byte per pixel, 700 pixels per row, the bits 0-5
// select a colour entry (0 is not lit) and the bits 6-7 one of four colour banks.
constexpr int kScreenColumns = 700;
constexpr int kScreenRows = 200;    // displayed rows
constexpr int kScreenSkipRows = 28; // rows above the display in the pictures of most models

// One trace on a screen picture: codes in display codes (28 at the bottom row to 227 at the top row, 25
// per division), spread over the 700 columns; consecutive columns are joined by vertical runs.
struct ScreenTrace {
    std::vector<int16_t> codes;
    uint8_t bank = 0;  // 0..3, the channel in the export's reading
    uint8_t entry = 1; // 1..63
};

// A picture of skipRows + 200 rows of 700 pixels. The skipped rows hold a bar of bank 0, entry 2 so a
// reader that forgets to skip them sees it; `grid` dots the graticule (every 50 columns and 25 rows) in
// bank 0, entry 3.
std::string RenderScreenImage(const std::vector<ScreenTrace>& traces, int skipRows, bool grid);

// Run-length codes pixels as records of four pixel bytes and a repeat count (1..255). A length that is not a
// multiple of four is padded with zero pixels.
std::string RunLengthEncode(const std::string& pixels);

// A colour table of `groups` banks of 64 colours: three bytes (blue, green, red) per colour, or, when
// twoByte, 16-bit little-endian 5-6-5 colours. Bank 0 is yellow, 1 cyan, 2 magenta, 3 green, brighter
// with the entry.
std::string MakePalette(int groups, bool twoByte);

// Fills a frame's image fields from traces: the picture, its coded block, its size and a colour table.
void SetScreenImage(GwfFrame& frame, const std::vector<ScreenTrace>& traces, int skipRows, bool grid,
                    uint8_t paletteFormat);

// Realistic recordings: a waveform file (kind 1) of `frames` frames of two channels with 1400 codes each
// (a 10X sine and a square wave, advancing per frame), and an image file (kind 2) of the same signals drawn
// as screen pictures with 28 skipped rows (none for the model "KQM5100RX").
GwfDescription SampleGwfWaveformDescription(int frames);
GwfDescription SampleGwfImageDescription(int frames, const std::string& model, uint8_t paletteFormat);
std::string SampleGwfBytes();      // the waveform sample, 4 frames
std::string SampleGwfImageBytes(); // the image sample, 3 frames

// Reads a description from JSON. Header keys as the fields ("tag", "headerSize", "frameCount", "version",
// "dataKind", "model", "hDivisions", ...), "trailer" (an array of byte values) and "frames". A frame takes
// its fields ("tag", "headerLength", "headerLengthField", "channelCount", "number", "imageSize",
// "paletteGroups", "paletteFormat", "imageOffset", "imageLength", "paletteOffset", "paletteLength"),
// "channels", and for image files "screen": {"skipRows", "grid", "traces": [{"bank", "entry", "codes" or
// "signal"}]} to draw and code its picture (with a colour table unless "palette": false), or "image" and
// "palette" as arrays of byte values. A channel takes its fields ("tag", "headerLength", "headerLengthField",
// "dataLength", "index", "probeExponent", "polarity", "zeroCode", "position", "voltsPerDiv", "timePerDiv")
// and "codes" or "signal". A frame with "repeat": N is written N times, numbered on from its "number", its
// signals advancing by "phaseStep" radians per copy. Missing keys keep their defaults; frames are numbered
// from 0 in file order.
bool GwfFromJson(const nlohmann::json& json, GwfDescription& description, std::string& error);

// GwfFromJson followed by GwfBytes, for the command-line tool's format table.
bool GwfJsonToBytes(const nlohmann::json& json, std::string& bytes, std::string& error);

} // namespace wavegen
