#pragma once

#include "model/WFileParser.h"
#include "model/WFileResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class UserMessages;

// The parser families that ParserFamilies_test.cpp runs its shared tests over. Each family's entry is made in
// its own test file, next to the helpers that write its files: DatFamily() in DatParser_test.cpp,
// GeneralWaveFileFamily() in GeneralWaveFile_test.cpp and SavFamily() in RECParse_test.cpp.

// What a file written for any family holds. Each family's writer turns the settings into its own wave
// generator description and leaves every other field at the description's default.
struct FileSettings {
    // The bytes written in place of the family's own opening tag (for SAV/REC the two bytes of the magic
    // number, little-endian); empty for the family's own.
    std::string tag;
    std::string model = "QSD4417RT";
    int vPointsPerDiv = 25;         // codes per vertical division
    uint64_t voltsPerDiv = 1000000; // of every channel, microvolts per division
    int frames = 1;                 // a DAT file always holds one frame of one channel
    int channels = 1;               // per frame
    size_t codes = 100;             // per channel, the codes SettingsCodes gives
    bool headerOnly = false;        // the file header alone, still announcing the frames
};

// The codes of one channel of a file written from settings: a ramp between 1 and 250 (never an end marker)
// that starts elsewhere for every frame and channel.
std::vector<int16_t> SettingsCodes(int frame, int channel, size_t count);

// A file and the result of opening it.
struct OpenCase {
    std::string what;
    std::string bytes;
    WFileResult expected;
};

// A file with zero, NaN or missing scale fields and the finite scales every channel of its first frame gets.
struct ScaleCase {
    std::string what;
    std::string bytes;
    double voltsPerCode;
    double samplePeriod;
};

// What `scopeline-cli info --json --codes` prints for a file, as the tests expect it.
struct ExpectedChannel {
    std::string name;
    uint64_t voltsPerDiv = 0;
    uint64_t timePerDiv = 0;
    uint16_t zeroCode = 0;
    int probeExponent = 0;
    std::vector<int16_t> codes;
};

struct ExpectedImage {
    uint32_t imageSize = 0;
    size_t imageLength = 0;
    bool hasPalette = false;
    size_t paletteLength = 0;
    int paletteGroups = 0;
    int paletteFormat = 0;
};

struct ExpectedFrame {
    int32_t number = 0;
    std::vector<ExpectedChannel> channels;
    size_t rowCount = 0;
    std::vector<std::string> rowValues; // the rows' values in order; empty when only their count is checked
    std::optional<ExpectedImage> image; // screen-image frames only
};

struct ExpectedInfo {
    std::string fileType;
    std::string deviceModel;
    int dataKind = 0;
    bool isOriginalData = false;
    size_t frameCount = 0;
    int hDivisions = 0;
    int hPointsPerDiv = 0;
    std::vector<ExpectedFrame> frames;
};

// A file for the command-line round trip: its name, its bytes (none: the wave generator tool writes its own
// sample for the extension), the info command's extra flags and what it should print.
struct CliCase {
    std::string fileName;
    std::optional<std::string> bytes;
    std::string flags;
    ExpectedInfo expected;
};

struct ParserFamily {
    std::string name;      // names the tests of the family
    std::string extension; // of the files the shared tests write
    size_t headerSize = 0; // bytes of the file header
    size_t modelFieldSize = 0;
    std::unique_ptr<WFileParser> (*makeParser)(UserMessages& messages) = nullptr;
    bool (*isItsParser)(const WFileParser* parser) = nullptr;
    std::string (*write)(const FileSettings& settings) = nullptr;

    // Where the families differ.
    WFileResult emptyFileResult = WFileResult::DataError;
    WFileResult headerAndOneByteResult = WFileResult::DataError;
    std::vector<std::string> wrongTags; // FileSettings::tag values that are not the family's tag
    // The sample period, in picoseconds, of the channel of a file written from the default settings; no
    // codes per vertical division leave it as it is.
    double samplePeriod = 0;
    // Whether the device class follows the model name (3 for "QSD4417RT", 1 for any other).
    bool modelDecidesDsoType = false;
    // Whether DescribeFrame describes the file's one frame for any frame number, instead of leaving the rows
    // alone for a number the file holds no frame for.
    bool describesAnyFrameNumber = false;
    std::vector<OpenCase> openCases;   // the family's own, beside the shared ones
    std::vector<ScaleCase> scaleCases; // the family's own, beside the shared ones
    FileSettings recording;            // as many frames and channels as the family's files hold, up to 2

    // Loading through the loader and the command-line round trip (DAT and general wave files; the SAV/REC
    // ones are tested in tests/loader and tests/tools).
    std::vector<std::string> loadNames; // names the loader must pick this family's parser for
    WDSampleStorage replayStorage = WDSampleStorage::Borrow;
    std::vector<CliCase> cliCases;
};

const ParserFamily& DatFamily();
const ParserFamily& GeneralWaveFileFamily();
const ParserFamily& SavFamily();

// Prints a family as its name, for GoogleTest's parameter listing (and so the names of CTest's tests).
void PrintTo(const ParserFamily* family, std::ostream* out);
