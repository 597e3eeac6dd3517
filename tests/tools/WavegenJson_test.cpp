// The wave generator's JSON readers: a value of the wrong type or one that does not fit its field is refused
// with an error naming the key, and nothing is written; the extremes of every field are written into the
// bytes at the field's place.

#include "wavegen/DatWriter.h"
#include "wavegen/GwfJson.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"
#include "wavegen/WaveGen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Where a row's fields go in a description.
enum class At {
    File,       // the file header
    Frame,      // the first frame of a waveform file
    ImageFrame, // the first frame of an image file (general wave files)
    Channel,    // the first channel of the first frame
    Screen,     // the "screen" of the first frame of an image file
    Trace,      // a trace of that screen, drawn at code 127 (row 100) with no skipped rows
    Signal,     // the "signal" of the first channel (the whole file for DAT)
};

// General wave file descriptions and the offsets of their blocks: the 96-byte header, the first frame, and
// in waveform files its first channel after the 64-byte frame header, its codes after the 64-byte channel
// header.
constexpr size_t kGwfFrame = 96;
// Each block starts where the previous one ends: the frame at 96, its first channel at 96 + 64 =
// 160, that channel's codes at 160 + 64 = 224.
constexpr size_t kGwfChannel = kGwfFrame + 64;
constexpr size_t kGwfCodes = kGwfChannel + 64;

// Wraps `fields` in the smallest description that reaches the object `at` names, so a row sets
// only the keys under test and everything else keeps the reader's defaults. Frame, Channel and
// Signal use dataKind 1 and ImageFrame, Screen and Trace dataKind 2, the layouts the At comments
// name; each nests exactly one frame, and Channel and Signal one channel in it.
std::string Gwf(At at, const std::string& fields) {
    switch (at) {
    case At::File:
        return "{" + fields + "}";
    case At::Frame:
        return R"({"dataKind": 1, "frames": [{)" + fields + "}]}";
    case At::ImageFrame:
        return R"({"dataKind": 2, "frames": [{)" + fields + "}]}";
    case At::Channel:
        return R"({"dataKind": 1, "frames": [{"channels": [{)" + fields + "}]}]}";
    case At::Screen:
        return R"({"dataKind": 2, "frames": [{"screen": {)" + fields + "}}]}";
    // The trace holds one code, 127, and skipRows 0 keeps the picture at 200 rows, so only the
    // trace's own fields vary between rows of a table.
    case At::Trace:
        return R"({"dataKind": 2, "frames": [{"screen": {"skipRows": 0, "traces": [{"codes": [127], )" +
               fields + "}]}}]}";
    case At::Signal:
        return R"({"dataKind": 1, "frames": [{"channels": [{"signal": {)" + fields + "}}]}]}";
    }
    // Reached only for a value outside the enumerators; the empty text then fails to parse and
    // Convert reports it.
    return {};
}

// DAT descriptions: one 142-byte header, the codes after it.
constexpr size_t kDatCodes = 142;

// A DAT description has no frames or channels: every key sits at the top level except the
// signal's, so Signal is the only place that nests.
std::string Dat(At at, const std::string& fields) {
    return at == At::Signal ? R"({"signal": {)" + fields + "}}" : "{" + fields + "}";
}

// SAV descriptions: the 60-byte file header, the 64-byte frame header, the 62-byte channel record, its codes.
constexpr size_t kSavFrame = 60;
// The channel record starts at 60 + 64 = 124 and its codes at 124 + 62 = 186.
constexpr size_t kSavChannel = kSavFrame + 64;
constexpr size_t kSavCodes = kSavChannel + 62;

std::string Sav(At at, const std::string& fields) {
    switch (at) {
    case At::Frame:
        return R"({"frames": [{)" + fields + "}]}";
    case At::Channel:
        return R"({"frames": [{"channels": [{)" + fields + "}]}]}";
    case At::Signal:
        return R"({"frames": [{"channels": [{"signal": {)" + fields + "}}]}]}";
    // File and every value with no SAV layout of its own, ImageFrame, Screen and Trace, fall here
    // and give a flat top-level object.
    default:
        return "{" + fields + "}";
    }
}

// `count` empty objects, comma separated.
std::string EmptyObjects(size_t count) {
    // For 3 this builds "{}, {}, {}"; for 0 it is empty. The tests use it for channel lists of 255
    // and 256 entries.
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += i == 0 ? "{}" : ", {}";
    }
    return out;
}

// The little-endian value of `size` bytes at `offset`.
uint64_t ReadBits(const std::string& bytes, size_t offset, int size) {
    // An out-of-range read is reported as a test failure and gives 0, so the caller goes on
    // without reading past the string.
    if (offset + static_cast<size_t>(size) > bytes.size()) {
        ADD_FAILURE() << "no " << size << " bytes at " << offset << " in " << bytes.size();
        return 0;
    }
    uint64_t value = 0;
    // Walks from the highest byte down so the byte at `offset` ends in the low bits: the bytes 01
    // 02 read as 0x0201.
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

// The lower `size` bytes of a value's two's complement, for comparing negative values with ReadBits.
uint64_t Bits(int64_t value, int size) {
    const uint64_t bits = static_cast<uint64_t>(value);
    // Bits(-1, 2) is 0xFFFF and Bits(-2147483648, 4) is 0x80000000. Size 8 skips the mask because
    // shifting a 64-bit one by 64 places is undefined.
    return size == 8 ? bits : bits & ((uint64_t{1} << (8 * size)) - 1);
}

// Runs a format's JSON writer on a description's text.
bool Convert(wavegen::JsonToBytes convert, const std::string& text, std::string& bytes, std::string& error) {
    // Parsing with exceptions off turns a malformed test string into a discarded value; that is
    // flagged as the test's own fault, and the writer is still run on it.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << "the test's JSON does not parse";
    return convert(json, bytes, error);
}

// One row of a refusal table: the format's writer, the whole JSON text, and the key that must be
// given as the reason.
struct Refused {
    wavegen::JsonToBytes convert;
    std::string description;
    const char* key; // the error must name it
};

// Every row must fail naming its key, and leave the output as it was.
void ExpectRefused(const std::vector<Refused>& rows) {
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.description);
        // Starting from a marker text means any write to the output, even a partial or an empty
        // one, shows as a change.
        std::string bytes = "untouched";
        std::string error;
        EXPECT_FALSE(Convert(row.convert, row.description, bytes, error));
        // The key is looked for in double quotes, so the error has to quote it as a key; the same
        // letters inside a longer word or in plain text do not count.
        EXPECT_NE(error.find(std::string("\"") + row.key + "\""), std::string::npos) << error;
        EXPECT_TRUE(bytes == "untouched") << "written anyway: " << bytes.size() << " bytes";
    }
}

// One row of a writing table: the description must be accepted and the `size` bytes at `offset`
// must hold `bits`.
struct Written {
    wavegen::JsonToBytes convert;
    std::string description;
    size_t offset; // of the field in the file
    int size;      // bytes
    uint64_t bits; // the little-endian value expected there (negative values through Bits)
};

// Every row must be accepted and put its value at its place.
void ExpectWritten(const std::vector<Written>& rows) {
    for (const Written& row : rows) {
        SCOPED_TRACE(row.description);
        std::string bytes;
        std::string error;
        // An ASSERT inside this helper returns from the helper only, so the first refused row ends
        // the table and the rows after it go unchecked.
        ASSERT_TRUE(Convert(row.convert, row.description, bytes, error)) << error;
        // Both sides are cut to `size` bytes. kU64Max passes through int64 as -1 and comes back
        // whole at size 8, and a value already passed through Bits is unchanged by a second cut.
        EXPECT_EQ(ReadBits(bytes, row.offset, row.size), Bits(static_cast<int64_t>(row.bits), row.size))
            << "at " << row.offset;
    }
}

// The three writers share the JsonToBytes signature, so one helper and one row type serve every
// format.
const wavegen::JsonToBytes kGwf = &wavegen::GwfJsonToBytes;
const wavegen::JsonToBytes kDat = &wavegen::DatJsonToBytes;
const wavegen::JsonToBytes kSav = &wavegen::SavJsonToBytes;

constexpr uint64_t kU64Max = UINT64_MAX;
constexpr uint64_t kU32Max = UINT32_MAX;

// Each row breaks one field of an otherwise minimal description: one past the end of its range
// (65536 for two unsigned bytes, 128 or -129 for a signed byte, 2147483648 for four signed bytes,
// 4294967296 for four unsigned), a fraction, or a JSON type the field does not take. The error
// must name that field, and the output must stay untouched.
TEST(WavegenJsonTest, GeneralWaveFileRefusesValuesThatDoNotFit) {
    // Some limits come from sums: a frame repeated 65535 times plus one more frame makes 65536,
    // one over the two-byte frame count, so the refusal names frames; and number 2147483647 with
    // repeat 2 would give the second copy 2147483648. Texts are refused one byte over their field,
    // 21 bytes for the 20-byte model, and a five-letter tag is refused where four letters are
    // written.
    ExpectRefused({
        // File header.
        {kGwf, Gwf(At::File, R"("tag": "DSOWX")"), "tag"},
        {kGwf, Gwf(At::File, R"("tag": 4)"), "tag"},
        {kGwf, Gwf(At::File, R"("headerSize": 65536)"), "headerSize"},
        {kGwf, Gwf(At::File, R"("headerSize": -1)"), "headerSize"},
        {kGwf, Gwf(At::File, R"("frameCount": 65536)"), "frameCount"},
        {kGwf, Gwf(At::File, R"("version": 2147483648)"), "version"},
        {kGwf, Gwf(At::File, R"("version": "1")"), "version"},
        {kGwf, Gwf(At::File, R"("dataKind": 128)"), "dataKind"},
        {kGwf, Gwf(At::File, R"("dataKind": -129)"), "dataKind"},
        {kGwf, Gwf(At::File, R"("model": "ABCDEFGHIJKLMNOPQRSTU")"), "model"}, // 21 bytes
        {kGwf, Gwf(At::File, R"("model": ["M"])"), "model"},
        {kGwf, Gwf(At::File, R"("hDivisions": 300)"), "hDivisions"},
        {kGwf, Gwf(At::File, R"("hDivisions": -1)"), "hDivisions"},
        {kGwf, Gwf(At::File, R"("hDivisions": 14.5)"), "hDivisions"},
        {kGwf, Gwf(At::File, R"("hDivisions": true)"), "hDivisions"},
        {kGwf, Gwf(At::File, R"("vDivisions": 256)"), "vDivisions"},
        {kGwf, Gwf(At::File, R"("hPointsPerDiv": 256)"), "hPointsPerDiv"},
        {kGwf, Gwf(At::File, R"("vPointsPerDiv": "25")"), "vPointsPerDiv"},
        {kGwf, Gwf(At::File, R"("trailer": [1, 256])"), "trailer"},
        {kGwf, Gwf(At::File, R"("trailer": [-1])"), "trailer"},
        {kGwf, Gwf(At::File, R"("trailer": [1.5])"), "trailer"},
        {kGwf, Gwf(At::File, R"("trailer": "bytes")"), "trailer"},
        {kGwf, Gwf(At::File, R"("frames": {})"), "frames"},
        {kGwf, Gwf(At::File, R"("frames": [3])"), "frames"},
        {kGwf, Gwf(At::File, R"("frames": [{"repeat": 65535}, {}])"), "frames"},
        // Frames.
        {kGwf, Gwf(At::Frame, R"("repeat": 0)"), "repeat"},
        {kGwf, Gwf(At::Frame, R"("repeat": 65536)"), "repeat"},
        {kGwf, Gwf(At::Frame, R"("repeat": 1000000000)"), "repeat"},
        {kGwf, Gwf(At::Frame, R"("repeat": 2.0)"), "repeat"},
        {kGwf, Gwf(At::Frame, R"("phaseStep": "0.5")"), "phaseStep"},
        {kGwf, Gwf(At::Frame, R"("tag": "FRAME")"), "tag"},
        {kGwf, Gwf(At::Frame, R"("headerLength": 65536)"), "headerLength"},
        {kGwf, Gwf(At::Frame, R"("headerLengthField": -1)"), "headerLengthField"},
        {kGwf, Gwf(At::Frame, R"("channelCount": 128)"), "channelCount"},
        {kGwf, Gwf(At::Frame, R"("number": 2147483648)"), "number"},
        {kGwf, Gwf(At::Frame, R"("number": 2147483647, "repeat": 2)"), "number"},
        {kGwf, Gwf(At::Frame, R"("channels": {})"), "channels"},
        {kGwf, Gwf(At::Frame, R"("channels": [1])"), "channels"},
        {kGwf, Gwf(At::Frame, R"("channels": [)" + EmptyObjects(256) + "]"), "channels"},
        {kGwf, Gwf(At::ImageFrame, R"("paletteGroups": 256)"), "paletteGroups"},
        {kGwf, Gwf(At::ImageFrame, R"("paletteFormat": -1)"), "paletteFormat"},
        {kGwf, Gwf(At::ImageFrame, R"("imageSize": 4294967296)"), "imageSize"},
        {kGwf, Gwf(At::ImageFrame, R"("imageOffset": -1)"), "imageOffset"},
        {kGwf, Gwf(At::ImageFrame, R"("imageLength": 4294967296)"), "imageLength"},
        {kGwf, Gwf(At::ImageFrame, R"("paletteOffset": 1.5)"), "paletteOffset"},
        {kGwf, Gwf(At::ImageFrame, R"("paletteLength": -1)"), "paletteLength"},
        {kGwf, Gwf(At::ImageFrame, R"("image": [256])"), "image"},
        {kGwf, Gwf(At::ImageFrame, R"("palette": [0, 300])"), "palette"},
        {kGwf, Gwf(At::ImageFrame, R"("palette": "none")"), "palette"},
        {kGwf, Gwf(At::ImageFrame, R"("screen": true)"), "screen"},
        // Screen pictures.
        {kGwf, Gwf(At::Screen, R"("skipRows": -1)"), "skipRows"},
        {kGwf, Gwf(At::Screen, R"("skipRows": 65536)"), "skipRows"},
        {kGwf, Gwf(At::Screen, R"("grid": 1)"), "grid"},
        {kGwf, Gwf(At::Screen, R"("traces": {})"), "traces"},
        {kGwf, Gwf(At::Screen, R"("traces": [7])"), "traces"},
        {kGwf, Gwf(At::Trace, R"("bank": 4)"), "bank"},
        {kGwf, Gwf(At::Trace, R"("entry": 64)"), "entry"},
        {kGwf, Gwf(At::Trace, R"("entry": -1)"), "entry"},
        {kGwf, Gwf(At::Screen, R"("traces": [{"codes": [32768]}])"), "codes"},
        // Channels.
        {kGwf, Gwf(At::Channel, R"("tag": "CHANNEL")"), "tag"},
        {kGwf, Gwf(At::Channel, R"("headerLength": -1)"), "headerLength"},
        {kGwf, Gwf(At::Channel, R"("headerLengthField": 65536)"), "headerLengthField"},
        {kGwf, Gwf(At::Channel, R"("dataLength": 4294967296)"), "dataLength"},
        {kGwf, Gwf(At::Channel, R"("index": 200)"), "index"},
        {kGwf, Gwf(At::Channel, R"("index": -129)"), "index"},
        {kGwf, Gwf(At::Channel, R"("probeExponent": 128)"), "probeExponent"},
        {kGwf, Gwf(At::Channel, R"("polarity": 256)"), "polarity"},
        {kGwf, Gwf(At::Channel, R"("zeroCode": 65536)"), "zeroCode"},
        {kGwf, Gwf(At::Channel, R"("position": 32768)"), "position"},
        {kGwf, Gwf(At::Channel, R"("voltsPerDiv": -1)"), "voltsPerDiv"},
        {kGwf, Gwf(At::Channel, R"("timePerDiv": 18446744073709551616)"), "timePerDiv"},
        {kGwf, Gwf(At::Channel, R"("codes": [1, 40000])"), "codes"},
        {kGwf, Gwf(At::Channel, R"("codes": [-32769])"), "codes"},
        {kGwf, Gwf(At::Channel, R"("codes": "none")"), "codes"},
        {kGwf, Gwf(At::Channel, R"("signal": 5)"), "signal"},
        // Signals.
        {kGwf, Gwf(At::Signal, R"("count": -1)"), "count"},
        {kGwf, Gwf(At::Signal, R"("count": 4294967296)"), "count"},
        {kGwf, Gwf(At::Signal, R"("seed": -1)"), "seed"},
        {kGwf, Gwf(At::Signal, R"("shape": 1)"), "shape"},
        {kGwf, Gwf(At::Signal, R"("shape": "triangle")"), "shape"},
        {kGwf, Gwf(At::Signal, R"("periods": "two")"), "periods"},
        {kGwf, Gwf(At::Signal, R"("amplitude": null)"), "amplitude"},
        {kGwf, Gwf(At::Signal, R"("offset": [128])"), "offset"},
        {kGwf, Gwf(At::Signal, R"("phase": false)"), "phase"},
        {kGwf, Gwf(At::Signal, R"("duty": "half")"), "duty"},
        {kGwf, Gwf(At::Signal, R"("avoidEndMarkers": 0)"), "avoidEndMarkers"},
    });
}

// Each row puts a field at one end of its range and reads the bytes back at the field's offset,
// checking both where the field lies and how it is encoded. Signed values come back in two's
// complement, so -128 reads as 0x80 and -32768 as 0x8000; the tag "ABCD" reads as 0x44434241
// because its first letter is the lowest byte. Explicit lengths and offsets are written as given
// even when codes, image or palette bytes are also present.
TEST(WavegenJsonTest, GeneralWaveFileWritesFieldExtremesInPlace) {
    // Some rows check derived values: repeat 65535 sets the header's frame count to 65535, and the
    // last copy of a frame numbered 2147418113 lies at 96 + 65534 · 64 + 12, since a frame without
    // channels takes 64 bytes, and holds 2147418113 + 65534 = 2147483647. Codes -32768 and 32767
    // give the bytes 00 80 FF 7F, read as 0x7FFF8000, and a data length of 4. With skipRows 65535
    // the image size is 65735 · 700 = 46014500.
    ExpectWritten({
        // File header.
        {kGwf, Gwf(At::File, R"("tag": "ABCD")"), 0, 4, 0x44434241},
        {kGwf, Gwf(At::File, R"("tag": "")"), 0, 4, 0},
        {kGwf, Gwf(At::File, R"("headerSize": 0)"), 8, 2, 0},
        {kGwf, Gwf(At::File, R"("headerSize": 65535)"), 8, 2, 65535},
        {kGwf, Gwf(At::File, R"("frameCount": 0)"), 12, 2, 0},
        {kGwf, Gwf(At::File, R"("frameCount": 65535)"), 12, 2, 65535},
        {kGwf, Gwf(At::File, R"("version": -2147483648)"), 16, 4, Bits(-2147483648LL, 4)},
        {kGwf, Gwf(At::File, R"("version": 2147483647)"), 16, 4, 2147483647},
        {kGwf, Gwf(At::File, R"("dataKind": -128)"), 20, 1, 0x80},
        {kGwf, Gwf(At::File, R"("dataKind": 127)"), 20, 1, 127},
        {kGwf, Gwf(At::File, R"("hDivisions": 0)"), 82, 1, 0},
        {kGwf, Gwf(At::File, R"("hDivisions": 255)"), 82, 1, 255},
        {kGwf, Gwf(At::File, R"("vDivisions": 0)"), 83, 1, 0},
        {kGwf, Gwf(At::File, R"("vDivisions": 255)"), 83, 1, 255},
        {kGwf, Gwf(At::File, R"("hPointsPerDiv": 0)"), 84, 1, 0},
        {kGwf, Gwf(At::File, R"("hPointsPerDiv": 255)"), 84, 1, 255},
        {kGwf, Gwf(At::File, R"("vPointsPerDiv": 0)"), 85, 1, 0},
        {kGwf, Gwf(At::File, R"("vPointsPerDiv": 255)"), 85, 1, 255},
        {kGwf, Gwf(At::File, R"("dataKind": 0, "trailer": [0, 255])"), 96, 2, 0xFF00},
        // Frame header.
        {kGwf, Gwf(At::Frame, R"("tag": "WXYZ")"), kGwfFrame, 4, 0x5A595857},
        {kGwf, Gwf(At::Frame, R"("headerLengthField": 0)"), kGwfFrame + 6, 2, 0},
        {kGwf, Gwf(At::Frame, R"("headerLengthField": 65535)"), kGwfFrame + 6, 2, 65535},
        {kGwf, Gwf(At::Frame, R"("channelCount": -128)"), kGwfFrame + 8, 1, 0x80},
        {kGwf, Gwf(At::Frame, R"("channelCount": 127)"), kGwfFrame + 8, 1, 127},
        {kGwf, Gwf(At::Frame, R"("channels": [)" + EmptyObjects(255) + "]"), kGwfFrame + 8, 1, 255},
        {kGwf, Gwf(At::Frame, R"("number": -2147483648)"), kGwfFrame + 12, 4, Bits(-2147483648LL, 4)},
        {kGwf, Gwf(At::Frame, R"("number": 2147483647)"), kGwfFrame + 12, 4, 2147483647},
        // The most copies, the last numbered at the top of its field.
        {kGwf, Gwf(At::Frame, R"("number": 2147418113, "repeat": 65535)"), 12, 2, 65535},
        {kGwf, Gwf(At::Frame, R"("number": 2147418113, "repeat": 65535)"), kGwfFrame + 65534 * 64 + 12, 4,
         2147483647},
        {kGwf, Gwf(At::ImageFrame, R"("imageSize": 0)"), kGwfFrame + 28, 4, 0},
        {kGwf, Gwf(At::ImageFrame, R"("imageSize": 4294967295)"), kGwfFrame + 28, 4, kU32Max},
        {kGwf, Gwf(At::ImageFrame, R"("imageOffset": 0)"), kGwfFrame + 32, 4, 0},
        {kGwf, Gwf(At::ImageFrame, R"("imageOffset": 4294967295)"), kGwfFrame + 32, 4, kU32Max},
        {kGwf, Gwf(At::ImageFrame, R"("imageLength": 0, "image": [1, 2])"), kGwfFrame + 36, 4, 0},
        {kGwf, Gwf(At::ImageFrame, R"("imageLength": 4294967295)"), kGwfFrame + 36, 4, kU32Max},
        {kGwf, Gwf(At::ImageFrame, R"("paletteOffset": 0, "palette": [1])"), kGwfFrame + 40, 4, 0},
        {kGwf, Gwf(At::ImageFrame, R"("paletteOffset": 4294967295)"), kGwfFrame + 40, 4, kU32Max},
        {kGwf, Gwf(At::ImageFrame, R"("paletteLength": 0, "palette": [1])"), kGwfFrame + 44, 4, 0},
        {kGwf, Gwf(At::ImageFrame, R"("paletteLength": 4294967295)"), kGwfFrame + 44, 4, kU32Max},
        {kGwf, Gwf(At::ImageFrame, R"("paletteGroups": 0)"), kGwfFrame + 48, 1, 0},
        {kGwf, Gwf(At::ImageFrame, R"("paletteGroups": 255)"), kGwfFrame + 48, 1, 255},
        {kGwf, Gwf(At::ImageFrame, R"("paletteFormat": 0)"), kGwfFrame + 49, 1, 0},
        {kGwf, Gwf(At::ImageFrame, R"("paletteFormat": 255)"), kGwfFrame + 49, 1, 255},
        // The image and colour table bytes follow the 64-byte frame header of a frame without channels.
        {kGwf, Gwf(At::ImageFrame, R"("image": [0, 255], "palette": [255, 0])"), kGwfFrame + 64, 4,
         0x00FFFF00},
        // A picture's size follows its skipped rows: (skipRows + 200) rows of 700 pixels.
        {kGwf, Gwf(At::Screen, R"("skipRows": 0)"), kGwfFrame + 28, 4, 200 * 700},
        {kGwf, Gwf(At::Screen, R"("skipRows": 65535)"), kGwfFrame + 28, 4, (65535 + 200) * 700},
        // Channel block.
        {kGwf, Gwf(At::Channel, R"("tag": "QRST")"), kGwfChannel, 4, 0x54535251},
        {kGwf, Gwf(At::Channel, R"("headerLengthField": 0)"), kGwfChannel + 4, 4, 0},
        {kGwf, Gwf(At::Channel, R"("headerLengthField": 65535)"), kGwfChannel + 4, 4, kU32Max},
        {kGwf, Gwf(At::Channel, R"("dataLength": 0, "codes": [5])"), kGwfChannel + 8, 4, 0},
        {kGwf, Gwf(At::Channel, R"("dataLength": 4294967295)"), kGwfChannel + 8, 4, kU32Max},
        {kGwf, Gwf(At::Channel, R"("index": -128)"), kGwfChannel + 12, 1, 0x80},
        {kGwf, Gwf(At::Channel, R"("index": 127)"), kGwfChannel + 12, 1, 127},
        {kGwf, Gwf(At::Channel, R"("probeExponent": -128)"), kGwfChannel + 15, 1, 0x80},
        {kGwf, Gwf(At::Channel, R"("probeExponent": 127)"), kGwfChannel + 15, 1, 127},
        {kGwf, Gwf(At::Channel, R"("polarity": 0)"), kGwfChannel + 16, 1, 0},
        {kGwf, Gwf(At::Channel, R"("polarity": 255)"), kGwfChannel + 16, 1, 255},
        {kGwf, Gwf(At::Channel, R"("zeroCode": 0)"), kGwfChannel + 32, 2, 0},
        {kGwf, Gwf(At::Channel, R"("zeroCode": 65535)"), kGwfChannel + 32, 2, 65535},
        {kGwf, Gwf(At::Channel, R"("position": -32768)"), kGwfChannel + 34, 2, 0x8000},
        {kGwf, Gwf(At::Channel, R"("position": 32767)"), kGwfChannel + 34, 2, 32767},
        {kGwf, Gwf(At::Channel, R"("voltsPerDiv": 0)"), kGwfChannel + 48, 8, 0},
        {kGwf, Gwf(At::Channel, R"("voltsPerDiv": 18446744073709551615)"), kGwfChannel + 48, 8, kU64Max},
        {kGwf, Gwf(At::Channel, R"("timePerDiv": 0)"), kGwfChannel + 56, 8, 0},
        {kGwf, Gwf(At::Channel, R"("timePerDiv": 18446744073709551615)"), kGwfChannel + 56, 8, kU64Max},
        {kGwf, Gwf(At::Channel, R"("codes": [-32768, 32767])"), kGwfCodes, 4, 0x7FFF8000},
        {kGwf, Gwf(At::Channel, R"("codes": [-32768, 32767])"), kGwfChannel + 8, 4, 4},
        // Signals: the code count sets the data length.
        {kGwf, Gwf(At::Signal, R"("count": 0)"), kGwfChannel + 8, 4, 0},
        {kGwf, Gwf(At::Signal, R"("shape": "noise", "count": 3, "seed": 4294967295)"), kGwfChannel + 8, 4, 6},
    });
}

// A trace's bank and entry are the bits 6-7 and 0-5 of the pixels it draws.
TEST(WavegenJsonTest, GeneralWaveFileTraceColoursReachThePixels) {
    // Renders one trace and unpacks its picture to read back the byte drawn at row 100.
    struct Case {
        const char* fields;
        uint8_t pixel;
    };
    // The expected pixel is bank · 64 + entry: bank 2 and entry 1 give 128 + 1 = 0x81, and bank 3
    // and entry 63 give 0xFF.
    const Case cases[] = {
        {R"("bank": 0, "entry": 0)", 0x00},
        {R"("bank": 3, "entry": 63)", 0xFF},
        {R"("bank": 2, "entry": 1)", 0x81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        std::string bytes;
        std::string error;
        ASSERT_TRUE(Convert(kGwf, Gwf(At::Trace, c.fields), bytes, error)) << error;
        // The image offset at frame + 32 counts from the frame's start, so the frame's own
        // position is added to reach file bytes.
        const size_t offset = kGwfFrame + ReadBits(bytes, kGwfFrame + 32, 4);
        const size_t length = ReadBits(bytes, kGwfFrame + 36, 4);
        ASSERT_LE(offset + length, bytes.size());
        // The image is a list of 5-byte records, so its length must divide by 5 before the loop
        // below steps through it record by record.
        ASSERT_EQ(length % 5, 0u);
        std::string pixels;
        for (size_t record = offset; record < offset + length; record += 5) {
            // Each record is four pixel bytes followed by how many times to repeat them; a count
            // of 0 adds nothing.
            for (uint8_t k = 0; k < static_cast<uint8_t>(bytes[record + 4]); ++k) {
                pixels.append(bytes, record, 4);
            }
        }
        // Unpacked, the pixels must make up the whole picture the frame declares, 200 · 700 =
        // 140000 bytes with no skipped rows.
        ASSERT_EQ(pixels.size(), ReadBits(bytes, kGwfFrame + 28, 4));
        // Code 127 is row 227 - 127 = 100, drawn across every column; the rows around it stay dark.
        for (const size_t column : {size_t{0}, size_t{350}, size_t{699}}) {
            // Pixel (row, column) sits at row · 700 + column; row 99, just above the trace, must
            // be 0.
            EXPECT_EQ(static_cast<uint8_t>(pixels[100 * 700 + column]), c.pixel) << column;
            EXPECT_EQ(pixels[99 * 700 + column], '\0') << column;
        }
    }
}

// The DAT header's numeric fields are mostly two signed bytes, so 32768 and -32769 fall just
// outside; position takes four signed bytes and is refused at 2147483648. lengthFactor is refused
// at 3.5e38, above the largest single-precision float, and the model at 85 bytes, one over its
// 84-byte field. oddTrailingByte is refused as the number 1 though true is accepted, and the
// signal's keys are checked inside its nested object.
TEST(WavegenJsonTest, DatRefusesValuesThatDoNotFit) {
    // zeroCode stands apart from the other two-byte fields: it is unsigned, refused at 65536 and
    // at -1, and written up to 65535.
    ExpectRefused({
        {kDat, Dat(At::File, R"("tag": "DATWX")"), "tag"},
        {kDat, Dat(At::File, R"("tag": 1)"), "tag"},
        {kDat, Dat(At::File, R"("channelIndex": 32768)"), "channelIndex"},
        {kDat, Dat(At::File, R"("hDivisions": -32769)"), "hDivisions"},
        {kDat, Dat(At::File, R"("vDivisions": 8.5)"), "vDivisions"},
        {kDat, Dat(At::File, R"("hPointsPerDiv": "50")"), "hPointsPerDiv"},
        {kDat, Dat(At::File, R"("vPointsPerDiv": true)"), "vPointsPerDiv"},
        {kDat, Dat(At::File, R"("voltsPerDiv": -1)"), "voltsPerDiv"},
        {kDat, Dat(At::File, R"("probeSetting": 40000)"), "probeSetting"},
        {kDat, Dat(At::File, R"("zeroCode": 65536)"), "zeroCode"},
        {kDat, Dat(At::File, R"("zeroCode": -1)"), "zeroCode"},
        {kDat, Dat(At::File, R"("polarity": 32768)"), "polarity"},
        {kDat, Dat(At::File, R"("timePerDiv": -5)"), "timePerDiv"},
        {kDat, Dat(At::File, R"("position": 2147483648)"), "position"},
        {kDat, Dat(At::File, R"("lengthFactor": "5")"), "lengthFactor"},
        {kDat, Dat(At::File, R"("lengthFactor": 3.5e38)"), "lengthFactor"},
        {kDat, Dat(At::File, R"("sampleRateCode": 32768)"), "sampleRateCode"},
        {kDat, Dat(At::File, R"("model": ")" + std::string(85, 'M') + "\""), "model"},
        {kDat, Dat(At::File, R"("model": 5)"), "model"},
        {kDat, Dat(At::File, R"("oddTrailingByte": 1)"), "oddTrailingByte"},
        {kDat, Dat(At::File, R"("codes": [32768])"), "codes"},
        {kDat, Dat(At::File, R"("codes": {})"), "codes"},
        {kDat, Dat(At::File, R"("signal": [])"), "signal"},
        {kDat, Dat(At::Signal, R"("count": 4294967296)"), "count"},
        {kDat, Dat(At::Signal, R"("periods": "5")"), "periods"},
    });
}

// Header fields lie at fixed offsets from 0 to 54, and the codes start after the 142-byte header,
// each as two little-endian bytes: -32768 and 32767 read as 0x7FFF8000. A noise signal with
// amplitude 0 gives two codes of exactly the offset, 100 = 0x64, whatever the seed, so its bytes
// can be predicted.
TEST(WavegenJsonTest, DatWritesFieldExtremesInPlace) {
    // 0x7F7FFFFF is the IEEE 754 bit pattern of the largest finite single-precision float,
    // 3.4028234663852886e38; its negative differs only in the sign bit, 0x80000000.
    constexpr uint32_t kFloatMaxBits = 0x7F7FFFFF;
    // With codes [1] and oddTrailingByte true, one extra byte follows the two code bytes, and the
    // test expects it to read 0x7F.
    ExpectWritten({
        {kDat, Dat(At::File, R"("tag": "ABCD")"), 0, 4, 0x44434241},
        {kDat, Dat(At::File, R"("channelIndex": -32768)"), 6, 2, 0x8000},
        {kDat, Dat(At::File, R"("channelIndex": 32767)"), 6, 2, 32767},
        {kDat, Dat(At::File, R"("hDivisions": -32768)"), 8, 2, 0x8000},
        {kDat, Dat(At::File, R"("hDivisions": 32767)"), 8, 2, 32767},
        {kDat, Dat(At::File, R"("vDivisions": -32768)"), 10, 2, 0x8000},
        {kDat, Dat(At::File, R"("vDivisions": 32767)"), 10, 2, 32767},
        {kDat, Dat(At::File, R"("hPointsPerDiv": -32768)"), 12, 2, 0x8000},
        {kDat, Dat(At::File, R"("hPointsPerDiv": 32767)"), 12, 2, 32767},
        {kDat, Dat(At::File, R"("vPointsPerDiv": -32768)"), 14, 2, 0x8000},
        {kDat, Dat(At::File, R"("vPointsPerDiv": 32767)"), 14, 2, 32767},
        {kDat, Dat(At::File, R"("voltsPerDiv": 0)"), 18, 8, 0},
        {kDat, Dat(At::File, R"("voltsPerDiv": 18446744073709551615)"), 18, 8, kU64Max},
        {kDat, Dat(At::File, R"("probeSetting": -32768)"), 26, 2, 0x8000},
        {kDat, Dat(At::File, R"("probeSetting": 32767)"), 26, 2, 32767},
        {kDat, Dat(At::File, R"("zeroCode": 0)"), 32, 2, 0},
        {kDat, Dat(At::File, R"("zeroCode": 65535)"), 32, 2, 65535},
        {kDat, Dat(At::File, R"("polarity": -32768)"), 34, 2, 0x8000},
        {kDat, Dat(At::File, R"("polarity": 32767)"), 34, 2, 32767},
        {kDat, Dat(At::File, R"("timePerDiv": 0)"), 38, 8, 0},
        {kDat, Dat(At::File, R"("timePerDiv": 18446744073709551615)"), 38, 8, kU64Max},
        {kDat, Dat(At::File, R"("position": -2147483648)"), 46, 4, Bits(-2147483648LL, 4)},
        {kDat, Dat(At::File, R"("position": 2147483647)"), 46, 4, 2147483647},
        {kDat, Dat(At::File, R"("lengthFactor": 3.4028234663852886e38)"), 50, 4, kFloatMaxBits},
        {kDat, Dat(At::File, R"("lengthFactor": -3.4028234663852886e38)"), 50, 4,
         0x80000000u | kFloatMaxBits},
        {kDat, Dat(At::File, R"("lengthFactor": 0)"), 50, 4, 0},
        {kDat, Dat(At::File, R"("sampleRateCode": -32768)"), 54, 2, 0x8000},
        {kDat, Dat(At::File, R"("sampleRateCode": 32767)"), 54, 2, 32767},
        {kDat, Dat(At::File, R"("codes": [-32768, 32767])"), kDatCodes, 4, 0x7FFF8000},
        {kDat, Dat(At::File, R"("codes": [1], "oddTrailingByte": true)"), kDatCodes + 2, 1, 0x7F},
        {kDat, Dat(At::Signal, R"("count": 2, "seed": 4294967295, "shape": "noise", "amplitude": 0,
                                   "offset": 100)"),
         kDatCodes, 4, 0x00640064},
    });
}

// SAV fields refuse one past their range in the same way: the 10-byte model at 11 bytes, the
// two-byte magic and frame count at 65536, the one-byte frame and channel settings at 256 or -1,
// triggerVoltage at 2^63 as eight signed bytes, and codes outside -32768 to 32767. A frame
// repeated 65535 times plus one more frame makes 65536 frames, one too many for the count at
// offset 45.
TEST(WavegenJsonTest, SavRefusesValuesThatDoNotFit) {
    // hPointsPerDiv is signed and refused at 32768, while vPointsPerDiv is unsigned and refused at
    // -1; the writing table accepts 65535 for it.
    ExpectRefused({
        {kSav, Sav(At::File, R"("model": "ABCDEFGHIJK")"), "model"}, // 11 bytes
        {kSav, Sav(At::File, R"("magic": 65536)"), "magic"},
        {kSav, Sav(At::File, R"("hPointsPerDiv": 32768)"), "hPointsPerDiv"},
        {kSav, Sav(At::File, R"("vPointsPerDiv": -1)"), "vPointsPerDiv"},
        {kSav, Sav(At::File, R"("hDivisions": 1.5)"), "hDivisions"},
        {kSav, Sav(At::File, R"("vDivisions": "8")"), "vDivisions"},
        {kSav, Sav(At::File, R"("frameCount": 65536)"), "frameCount"},
        {kSav, Sav(At::File, R"("originalData": 256)"), "originalData"},
        {kSav, Sav(At::File, R"("doubledCodes": -1)"), "doubledCodes"},
        {kSav, Sav(At::File, R"("frames": {})"), "frames"},
        {kSav, Sav(At::File, R"("frames": [1])"), "frames"},
        {kSav, Sav(At::File, R"("frames": [{"repeat": 65535}, {}])"), "frames"},
        {kSav, Sav(At::Frame, R"("acquireType": 256)"), "acquireType"},
        {kSav, Sav(At::Frame, R"("triggerMode": -1)"), "triggerMode"},
        {kSav, Sav(At::Frame, R"("triggerSource": 256)"), "triggerSource"},
        {kSav, Sav(At::Frame, R"("triggerType": 256)"), "triggerType"},
        {kSav, Sav(At::Frame, R"("triggerCoupling": 256)"), "triggerCoupling"},
        {kSav, Sav(At::Frame, R"("edgePolarity": 256)"), "edgePolarity"},
        {kSav, Sav(At::Frame, R"("pulsePolarity": 256)"), "pulsePolarity"},
        {kSav, Sav(At::Frame, R"("pulseCondition": 256)"), "pulseCondition"},
        {kSav, Sav(At::Frame, R"("videoStandard": 256)"), "videoStandard"},
        {kSav, Sav(At::Frame, R"("videoSync": 256)"), "videoSync"},
        {kSav, Sav(At::Frame, R"("triggerVoltage": 9223372036854775808)"), "triggerVoltage"},
        {kSav, Sav(At::Frame, R"("channelCount": 256)"), "channelCount"},
        {kSav, Sav(At::Frame, R"("repeat": 0)"), "repeat"},
        {kSav, Sav(At::Frame, R"("repeat": 65536)"), "repeat"},
        {kSav, Sav(At::Frame, R"("repeat": 1000000000)"), "repeat"},
        {kSav, Sav(At::Frame, R"("phaseStep": "x")"), "phaseStep"},
        {kSav, Sav(At::Frame, R"("channels": {})"), "channels"},
        {kSav, Sav(At::Frame, R"("channels": [2])"), "channels"},
        {kSav, Sav(At::Channel, R"("index": 256)"), "index"},
        {kSav, Sav(At::Channel, R"("coupling": -1)"), "coupling"},
        {kSav, Sav(At::Channel, R"("bandLimit": 256)"), "bandLimit"},
        {kSav, Sav(At::Channel, R"("probe": 256)"), "probe"},
        {kSav, Sav(At::Channel, R"("polarity": 256)"), "polarity"},
        {kSav, Sav(At::Channel, R"("zeroCode": 65536)"), "zeroCode"},
        {kSav, Sav(At::Channel, R"("voltsPerDiv": -1)"), "voltsPerDiv"},
        {kSav, Sav(At::Channel, R"("timePerDiv": 0.5)"), "timePerDiv"},
        {kSav, Sav(At::Channel, R"("samplePeriod": -1)"), "samplePeriod"},
        {kSav, Sav(At::Channel, R"("count": 4294967296)"), "count"},
        {kSav, Sav(At::Channel, R"("position": 2147483648)"), "position"},
        {kSav, Sav(At::Channel, R"("codes": [32768])"), "codes"},
        {kSav, Sav(At::Channel, R"("codes": [18446744073709551615])"), "codes"},
        {kSav, Sav(At::Signal, R"("count": -1)"), "count"},
        {kSav, Sav(At::Signal, R"("avoidEndMarkers": "no")"), "avoidEndMarkers"},
    });
}

// Frame fields are read at 60 plus their offset, channel fields at 124 plus theirs and codes from
// 186. Two rows check derived values: a frame with repeat 65535 sets the file's frame count at
// offset 45, and a signal of count 3 sets the channel's count field at 124 + 47. An explicit
// channelCount of 0 is written as given although the frame lists one channel.
TEST(WavegenJsonTest, SavWritesFieldExtremesInPlace) {
    // triggerVoltage's extremes, -2^63 and 2^63 - 1, read back as 0x8000000000000000 and
    // 0x7FFFFFFFFFFFFFFF in eight bytes.
    ExpectWritten({
        {kSav, Sav(At::File, R"("magic": 0)"), 0, 2, 0},
        {kSav, Sav(At::File, R"("magic": 65535)"), 0, 2, 65535},
        {kSav, Sav(At::File, R"("hPointsPerDiv": -32768)"), 37, 2, 0x8000},
        {kSav, Sav(At::File, R"("hPointsPerDiv": 32767)"), 37, 2, 32767},
        {kSav, Sav(At::File, R"("vPointsPerDiv": 0)"), 39, 2, 0},
        {kSav, Sav(At::File, R"("vPointsPerDiv": 65535)"), 39, 2, 65535},
        {kSav, Sav(At::File, R"("hDivisions": -32768)"), 41, 2, 0x8000},
        {kSav, Sav(At::File, R"("hDivisions": 32767)"), 41, 2, 32767},
        {kSav, Sav(At::File, R"("vDivisions": -32768)"), 43, 2, 0x8000},
        {kSav, Sav(At::File, R"("vDivisions": 32767)"), 43, 2, 32767},
        {kSav, Sav(At::File, R"("frameCount": 0)"), 45, 2, 0},
        {kSav, Sav(At::File, R"("frameCount": 65535)"), 45, 2, 65535},
        {kSav, Sav(At::File, R"("originalData": 0)"), 47, 1, 0},
        {kSav, Sav(At::File, R"("originalData": 255)"), 47, 1, 255},
        {kSav, Sav(At::File, R"("doubledCodes": 0)"), 58, 1, 0},
        {kSav, Sav(At::File, R"("doubledCodes": 255)"), 58, 1, 255},
        {kSav, Sav(At::Frame, R"("acquireType": 255)"), kSavFrame, 1, 255},
        {kSav, Sav(At::Frame, R"("triggerMode": 255)"), kSavFrame + 2, 1, 255},
        {kSav, Sav(At::Frame, R"("triggerSource": 255)"), kSavFrame + 3, 1, 255},
        {kSav, Sav(At::Frame, R"("triggerType": 255)"), kSavFrame + 12, 1, 255},
        {kSav, Sav(At::Frame, R"("triggerCoupling": 0)"), kSavFrame + 13, 1, 0},
        {kSav, Sav(At::Frame, R"("edgePolarity": 255)"), kSavFrame + 14, 1, 255},
        {kSav, Sav(At::Frame, R"("pulsePolarity": 255)"), kSavFrame + 23, 1, 255},
        {kSav, Sav(At::Frame, R"("pulseCondition": 255)"), kSavFrame + 24, 1, 255},
        {kSav, Sav(At::Frame, R"("videoStandard": 255)"), kSavFrame + 25, 1, 255},
        {kSav, Sav(At::Frame, R"("videoSync": 255)"), kSavFrame + 26, 1, 255},
        {kSav, Sav(At::Frame, R"("triggerVoltage": -9223372036854775808)"), kSavFrame + 29, 8,
         0x8000000000000000u},
        {kSav, Sav(At::Frame, R"("triggerVoltage": 9223372036854775807)"), kSavFrame + 29, 8,
         0x7FFFFFFFFFFFFFFFu},
        {kSav, Sav(At::Frame, R"("channelCount": 0, "channels": [{}])"), kSavFrame + 37, 1, 0},
        {kSav, Sav(At::Frame, R"("channelCount": 255)"), kSavFrame + 37, 1, 255},
        {kSav, Sav(At::Frame, R"("repeat": 65535)"), 45, 2, 65535},
        {kSav, Sav(At::Channel, R"("index": 255)"), kSavChannel, 1, 255},
        {kSav, Sav(At::Channel, R"("coupling": 255)"), kSavChannel + 1, 1, 255},
        {kSav, Sav(At::Channel, R"("bandLimit": 255)"), kSavChannel + 2, 1, 255},
        {kSav, Sav(At::Channel, R"("probe": 255)"), kSavChannel + 11, 1, 255},
        {kSav, Sav(At::Channel, R"("polarity": 255)"), kSavChannel + 12, 1, 255},
        {kSav, Sav(At::Channel, R"("zeroCode": 0)"), kSavChannel + 13, 2, 0},
        {kSav, Sav(At::Channel, R"("zeroCode": 65535)"), kSavChannel + 13, 2, 65535},
        {kSav, Sav(At::Channel, R"("voltsPerDiv": 18446744073709551615)"), kSavChannel + 15, 8, kU64Max},
        {kSav, Sav(At::Channel, R"("timePerDiv": 18446744073709551615)"), kSavChannel + 31, 8, kU64Max},
        {kSav, Sav(At::Channel, R"("samplePeriod": 0)"), kSavChannel + 39, 8, 0},
        {kSav, Sav(At::Channel, R"("samplePeriod": 18446744073709551615)"), kSavChannel + 39, 8, kU64Max},
        {kSav, Sav(At::Channel, R"("count": 4294967295)"), kSavChannel + 47, 4, kU32Max},
        {kSav, Sav(At::Channel, R"("position": -2147483648)"), kSavChannel + 51, 4, Bits(-2147483648LL, 4)},
        {kSav, Sav(At::Channel, R"("position": 2147483647)"), kSavChannel + 51, 4, 2147483647},
        {kSav, Sav(At::Channel, R"("codes": [-32768, 32767])"), kSavCodes, 4, 0x7FFF8000},
        {kSav, Sav(At::Signal, R"("count": 3)"), kSavChannel + 47, 4, 3},
    });
}

// Text fields take up to their size: the longest model fills its field without a NUL.
TEST(WavegenJsonTest, LongestTextsFillTheirFields) {
    struct Case {
        wavegen::JsonToBytes convert;
        std::string text;
        size_t offset;
        size_t fieldSize;
    };
    // Offset and size of each format's model field: 20 bytes at 62 for general wave files, 84 at
    // 58 for DAT, 10 at 10 for SAV; each text is exactly the field's size.
    const Case cases[] = {
        {kGwf, "ABCDEFGHIJKLMNOPQRST", 62, 20},
        {kDat, std::string(84, 'M'), 58, 84},
        {kSav, "ABCDEFGHIJ", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string bytes;
        std::string error;
        ASSERT_TRUE(Convert(c.convert, R"({"model": ")" + c.text + "\"}", bytes, error)) << error;
        // One byte past the field must exist so the check below can look at it.
        ASSERT_GE(bytes.size(), c.offset + c.fieldSize + 1);
        EXPECT_EQ(bytes.substr(c.offset, c.fieldSize), c.text);
        EXPECT_NE(bytes[c.offset + c.fieldSize], c.text.back()) << "the model runs past its field";
    }
}

// A refused description leaves what the reader was given as it was, even after keys read before the fault.
TEST(WavegenJsonTest, RefusedDescriptionsLeaveTheirDestinationAlone) {
    std::string error;

    wavegen::GwfDescription gwf;
    gwf.model = "KEEP";
    gwf.frames.resize(1);
    // The model, hDivisions and the first frame are all valid; only the second frame's channel
    // index 200 fails, outside the signed byte the index takes. Nothing read before that may reach
    // gwf.
    EXPECT_FALSE(wavegen::GwfFromJson(nlohmann::json::parse(R"({"model": "NEW", "hDivisions": 10,
        "frames": [{"repeat": 3}, {"channels": [{"index": 200}]}]})"),
                                      gwf, error));
    EXPECT_EQ(gwf.model, "KEEP");
    // hDivisions was never set here, so 14 is the value a GwfDescription starts with, and frames
    // keeps the single frame resized in above.
    EXPECT_EQ(gwf.hDivisions, 14);
    EXPECT_EQ(gwf.frames.size(), 1u);

    wavegen::DatDescription dat;
    dat.model = "KEEP";
    // model and codes are valid and zeroCode -1 is refused, so dat must keep its model and still
    // hold no codes.
    EXPECT_FALSE(wavegen::DatFromJson(
        nlohmann::json::parse(R"({"model": "NEW", "codes": [1], "zeroCode": -1})"), dat, error));
    EXPECT_EQ(dat.model, "KEEP");
    EXPECT_TRUE(dat.codes.empty());

    wavegen::SignalSpec spec;
    spec.count = 5;
    // count 7 is valid and duty has the wrong type; spec.count must stay 5.
    EXPECT_FALSE(
        wavegen::SignalFromJson(nlohmann::json::parse(R"({"count": 7, "duty": "half"})"), spec, error));
    EXPECT_EQ(spec.count, 5u);

    // A good description still takes the values given and keeps the others.
    wavegen::DatDescription kept;
    // hDivisions is set beforehand and absent from the JSON, so a successful read must take the
    // new model and leave 10 in place.
    kept.hDivisions = 10;
    ASSERT_TRUE(wavegen::DatFromJson(nlohmann::json::parse(R"({"model": "NEW"})"), kept, error)) << error;
    EXPECT_EQ(kept.model, "NEW");
    EXPECT_EQ(kept.hDivisions, 10);
}

} // namespace
