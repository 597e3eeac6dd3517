/*
 * Tests the general wave file parser by writing files in memory from GwfDescription values,
 * opening them through ParserFixture and checking the built WDDocument, the per-frame info rows
 * and the file information. Ramp, Channel, Waveform and Image build descriptions of waveform (kind
 * 1) and screen-image (kind 2) files. The tests then change single fields or cut bytes off the
 * end, and check that damaged files still open with Ok and keep only the frames before the damage.
 * Each test opens a file before calling Build or Rows. Further tests cover the JSON description
 * reader and the wave generator and command-line tools. MakeGeneralWaveFileFamily builds the
 * ParserFamily that GeneralWaveFileFamily hands to the tests shared by all families.
 */
#include "formats/GeneralWaveFile.h"

#include "ParserFamilies.h"
#include "platform/UserMessages.h"
#include "render/KQMWFRender.h"
#include "support/CliInfo.h"
#include "support/ModelReadback.h"
#include "support/ParserFixture.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/GwfJson.h"
#include "wavegen/GwfSamples.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/ScreenImage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using wavegen::GwfChannel;
using wavegen::GwfDescription;
using wavegen::GwfFrame;

// The codes run start, start + 1, ..., start + 199 and then wrap back to start because of i % 200.
// For example, start 10 gives 10..209, so the largest code is always start + 199.
std::vector<int16_t> Ramp(size_t count, int16_t start) {
    std::vector<int16_t> codes(count);
    for (size_t i = 0; i < count; ++i) {
        codes[i] = static_cast<int16_t>(start + static_cast<int16_t>(i % 200)); // never an end marker
    }
    return codes;
}

// Each channel gets its own starting code, 10 + 20 x index: channel 0 ramps from 10 and channel 1
// from 30. A parser that swapped or merged channels would therefore fail the code comparisons.
GwfChannel Channel(int8_t index, size_t codes) {
    GwfChannel c;
    c.index = index;
    c.codes = Ramp(codes, static_cast<int16_t>(10 + 20 * index));
    return c;
}

// A waveform file (kind 1) of `frames` frames, each with channels of the given code counts.
GwfDescription Waveform(int frames, std::vector<size_t> channelCodes, uint16_t frameHeaderLength = 64) {
    GwfDescription d;
    d.dataKind = 1;
    for (int f = 0; f < frames; ++f) {
        GwfFrame frame;
        // Frame numbers start at 100, so frame f carries 100 + f and a test can tell a frame's
        // number from its position.
        frame.number = 100 + f;
        // Every frame gets the same frame header length, 64 unless the caller passes another. The
        // writer places this many bytes before each channel block.
        frame.headerLength = frameHeaderLength;
        for (size_t c = 0; c < channelCodes.size(); ++c) {
            frame.channels.push_back(Channel(static_cast<int8_t>(c), channelCodes[c]));
        }
        d.frames.push_back(frame);
    }
    return d;
}

// An image file (kind 2) of `frames` frames with two settings-only channels and a drawn picture.
GwfDescription Image(int frames, uint8_t paletteFormat = 0) {
    GwfDescription d;
    d.dataKind = 2;
    for (int f = 0; f < frames; ++f) {
        GwfFrame frame;
        // Image frames are numbered from 0, unlike waveform frames.
        frame.number = f;
        // Both channels carry settings but no codes; the picture holds what is shown.
        frame.channels = {Channel(0, 0), Channel(1, 0)};
        // The arguments after the traces are 28 skipped rows, no grid and the colour-table format.
        // A frame drawn this way decodes to (28 + 200) x 700 = 159600 bytes, which the tests below
        // expect as imageSize.
        wavegen::SetScreenImage(frame, {{Ramp(1400, 40), 0, 9}, {Ramp(700, 60), 1, 12}}, 28, false,
                                paletteFormat);
        d.frames.push_back(frame);
    }
    return d;
}

// A view with a null pointer becomes an empty string, so it compares equal to an empty expected
// string. Otherwise exactly size bytes are copied, zero bytes included.
std::string ViewText(const ByteView& view) {
    return view.data == nullptr ? std::string()
                                : std::string(reinterpret_cast<const char*>(view.data), view.size);
}

class GeneralWaveFileTest : public ParserFixture<wf::GeneralWaveFile> {
protected:
    GeneralWaveFileTest() : ParserFixture("wave.wf") {}

    // Writes the description with GwfBytes and opens the result under the fixture's default name.
    WFileResult Open(const GwfDescription& d) { return OpenBytes(wavegen::GwfBytes(d)); }
};

TEST_F(GeneralWaveFileTest, OriginalDataHasNoFrames) {
    GwfDescription d = Waveform(2, {1400});
    // Kind 0 marks original data. The two frames are still written, so the file holds frame blocks
    // that the parser must not turn into frames.
    d.dataKind = 0;
    d.model = "QSD4417RT";
    // The extension keeps its case: fileType comes out as "UWR", not lower-cased.
    ASSERT_EQ(OpenBytes(wavegen::GwfBytes(d), "orig.UWR"), WFileResult::Ok);
    const WDDocument document = Build();
    EXPECT_TRUE(document.frames.empty());
    EXPECT_TRUE(document.info.isOriginalData);
    EXPECT_EQ(document.info.dataKind, 0);
    EXPECT_EQ(document.info.frameCount, 2);
    EXPECT_EQ(document.info.fileType, "UWR");
    // The DSO type is 3 whatever the model string says.
    EXPECT_EQ(document.info.dsoType, 3);
    // The vector starts with one row, to show that DescribeFrame adds nothing for original data
    // and leaves the rows it was given untouched.
    std::vector<WFileInfoRow> rows{{"kept", "row"}};
    m_parser->DescribeFrame(rows, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "kept");
}

TEST_F(GeneralWaveFileTest, WaveformFramesAndChannels) {
    const GwfDescription d = Waveform(2, {1400, 1400});
    for (WDSampleStorage storage : {WDSampleStorage::Copy, WDSampleStorage::Borrow}) {
        SCOPED_TRACE(static_cast<int>(storage));
        // The file is reopened on each pass, so each storage mode builds from a freshly opened
        // file.
        ASSERT_EQ(Open(d), WFileResult::Ok);
        const WDDocument document = Build(storage);
        EXPECT_FALSE(document.info.isOriginalData);
        EXPECT_EQ(document.info.dataKind, 1);
        EXPECT_EQ(document.info.frameCount, 2);
        ASSERT_EQ(document.frames.size(), 2u);
        for (size_t f = 0; f < 2; ++f) {
            const WDFrame& frame = document.frames[f];
            EXPECT_EQ(frame.number, static_cast<int32_t>(100 + f));
            // Waveform frames have no picture and no colour table, yet still report 4 colour
            // groups.
            EXPECT_EQ(frame.image.data, nullptr);
            EXPECT_EQ(frame.palette.data, nullptr);
            EXPECT_EQ(frame.paletteGroups, 4);
            ASSERT_EQ(frame.channels.size(), 2u);
            for (size_t c = 0; c < 2; ++c) {
                EXPECT_EQ(frame.channels[c].Storage(), storage);
                EXPECT_EQ(CodesOf(frame.channels[c]), d.frames[f].channels[c].codes);
            }
        }
    }
}

TEST_F(GeneralWaveFileTest, CodeCountFollowsTheDataLength) {
    struct Case {
        const char* what;
        size_t codes;
        std::optional<uint32_t> dataLength;
        uint32_t expected;
    };
    // The code count is the data length in bytes / 2, capped at 1400. For example, 500 codes
    // written as 1000 bytes give 500, 2000 codes give 1400, and a length field of 999 gives 999 /
    // 2 = 499.
    const Case cases[] = {
        {"2800 bytes: 1400 codes", 1400, std::nullopt, 1400},
        {"1000 bytes: 500 codes", 500, std::nullopt, 500},
        {"more than 1400 codes keeps 1400", 2000, std::nullopt, 1400},
        {"odd data length ignores the last byte", 500, 999, 499},
        {"no data: no codes", 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GwfDescription d = Waveform(1, {c.codes, 1400});
        // With nullopt the writer stores codes x 2 as the length. A value here overrides only the
        // length field, not the codes written.
        d.frames[0].channels[0].dataLength = c.dataLength;
        std::string bytes = wavegen::GwfBytes(d);
        // For the 999 case the writer emitted 500 codes, or 1000 bytes. Erasing 1000 - 999 = 1
        // byte at offset 96 + 64 + 64 + 999 = 1223 leaves exactly 999 data bytes.
        if (c.dataLength) {
            // Drop the bytes after D so the next block follows exactly D data bytes (96-byte file header,
            // 64-byte frame header, 64-byte channel header).
            bytes.erase(96 + 64 + 64 + *c.dataLength, c.codes * 2 - *c.dataLength);
        }
        ASSERT_EQ(OpenBytes(bytes), WFileResult::Ok);
        const WDDocument document = Build();
        ASSERT_EQ(document.frames.size(), 1u);
        ASSERT_EQ(document.frames[0].channels.size(), 2u);
        EXPECT_EQ(document.frames[0].channels[0].SampleCount(), c.expected);
        // The second channel reads intact only if the parser found its block right after the first
        // channel's D bytes.
        EXPECT_EQ(CodesOf(document.frames[0].channels[1]), d.frames[0].channels[1].codes);
        const std::vector<WFileInfoRow> rows = Rows(0);
        // Five rows per channel, times two channels.
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[4].label, "CH1_Data count");
        // The data-count row shows 700 in every case, including the case with no data, so it does
        // not follow the channel's codes.
        EXPECT_EQ(rows[4].value, "700") << "byte 84 x byte 82, whatever the data";
    }
}

TEST_F(GeneralWaveFileTest, FrameHeaderLengthSeparatesWaveformChannels) {
    // L bytes lie before every channel block; the writer fills the gaps with 0xA5 so a reader that does not
    // skip them finds no channel tag.
    for (uint16_t headerLength : {16, 17, 64, 200}) {
        SCOPED_TRACE(headerLength);
        const GwfDescription d = Waveform(2, {700, 1400, 300}, headerLength);
        for (WDSampleStorage storage : {WDSampleStorage::Copy, WDSampleStorage::Borrow}) {
            ASSERT_EQ(Open(d), WFileResult::Ok);
            const WDDocument document = Build(storage);
            ASSERT_EQ(document.frames.size(), 2u);
            for (size_t f = 0; f < 2; ++f) {
                EXPECT_EQ(document.frames[f].number, static_cast<int32_t>(100 + f));
                ASSERT_EQ(document.frames[f].channels.size(), 3u);
                for (size_t c = 0; c < 3; ++c) {
                    EXPECT_EQ(CodesOf(document.frames[f].channels[c]), d.frames[f].channels[c].codes);
                }
            }
        }
    }
}

TEST_F(GeneralWaveFileTest, ChannelHeaderLengthPlacesTheData) {
    GwfDescription d = Waveform(1, {600, 600});
    d.frames[0].channels[0].headerLength = 80;
    // The first channel's header is longer than the default and the second's is odd-sized.
    d.frames[0].channels[1].headerLength = 65; // odd: the codes lie at an odd place in the file
    ASSERT_EQ(Open(d), WFileResult::Ok);
    // One Open serves two Builds, so the parsed state can be built more than once.
    for (WDSampleStorage storage : {WDSampleStorage::Copy, WDSampleStorage::Borrow}) {
        const WDDocument document = Build(storage);
        ASSERT_EQ(document.frames.at(0).channels.size(), 2u);
        EXPECT_EQ(CodesOf(document.frames[0].channels[0]), d.frames[0].channels[0].codes);
        EXPECT_EQ(CodesOf(document.frames[0].channels[1]), d.frames[0].channels[1].codes);
    }
}

TEST_F(GeneralWaveFileTest, ChannelSettings) {
    GwfDescription d = Waveform(1, {1400, 1000});
    // These file-wide fields feed the channel scale below: hDivisions gives the sample period and
    // vPointsPerDiv gives voltsPerCode.
    d.hDivisions = 14;
    d.hPointsPerDiv = 50;
    d.vPointsPerDiv = 25;
    GwfChannel& a = d.frames[0].channels[0];
    a.index = 0;
    a.probeExponent = 1;
    a.polarity = 1;
    a.zeroCode = 130;
    a.position = -300;
    a.voltsPerDiv = 2000000;
    a.timePerDiv = 1000000;
    GwfChannel& b = d.frames[0].channels[1];
    // Index -1 gives the name "CH0", because the name is "CH" followed by index + 1.
    b.index = -1;
    b.probeExponent = -1;
    b.polarity = 2;
    b.position = 1234;
    b.voltsPerDiv = 50000;
    b.timePerDiv = 200000000;
    ASSERT_EQ(Open(d), WFileResult::Ok);
    const WDDocument document = Build();
    const WDChannelSetting& s = document.frames.at(0).channels.at(0).Setting();
    EXPECT_EQ(s.index, 0);
    EXPECT_EQ(s.name, "CH1");
    // The period is hDivisions x timePerDiv / codes: 14 x 1000000 / 1400 = 10000.
    EXPECT_DOUBLE_EQ(s.samplePeriod, 14.0 * 1000000 / 1400); // 14 divisions over 2800 bytes / 2
    // The volts per code is voltsPerDiv / vPointsPerDiv: 2000000 / 25 = 80000.
    EXPECT_DOUBLE_EQ(s.voltsPerCode, 80000.0);
    EXPECT_EQ(s.timePerDiv, 1000000u);
    EXPECT_EQ(s.hPointsPerDiv, 50);
    EXPECT_EQ(s.vPointsPerDiv, 25);
    EXPECT_EQ(s.zeroCode, 130);
    EXPECT_EQ(s.position, -300);
    EXPECT_EQ(s.voltsPerDiv, 2000000u);
    // Polarity 1 reads as inverted; b's polarity 2 below does not.
    EXPECT_TRUE(s.inverted);
    EXPECT_EQ(s.probeExponent, 1);
    EXPECT_FLOAT_EQ(s.scaleRatio, 1.0f);

    const WDChannelSetting& t = document.frames[0].channels.at(1).Setting();
    EXPECT_EQ(t.index, -1);
    EXPECT_EQ(t.name, "CH0");
    // The period is 14 x 200000000 / 1000 = 2800000, from 1000 codes in the second channel.
    EXPECT_DOUBLE_EQ(t.samplePeriod, 14.0 * 200000000 / 1000);
    EXPECT_EQ(t.position, 1234);
    EXPECT_FALSE(t.inverted);
    EXPECT_EQ(t.probeExponent, -1);
    EXPECT_FLOAT_EQ(t.scaleRatio, 1.0f) << "scales are not normalised";
}

TEST_F(GeneralWaveFileTest, DescribeFrameRows) {
    GwfDescription d = Waveform(2, {1400, 1400});
    // Only frame 1 changes, so the test also shows that Rows(1) describes the second frame, not
    // the first.
    d.frames[1].channels[0].index = 2;
    d.frames[1].channels[0].probeExponent = 1;
    d.frames[1].channels[0].polarity = 1;
    d.frames[1].channels[0].voltsPerDiv = 500000;
    d.frames[1].channels[0].timePerDiv = 1000000;
    d.frames[1].channels[1].probeExponent = -1;
    ASSERT_EQ(Open(d), WFileResult::Ok);
    const std::vector<WFileInfoRow> rows = Rows(1);
    ASSERT_EQ(rows.size(), 10u);
    // Each channel gives five rows in this order: polarity, probe, volts per division, time per
    // division, data count. Channel index 2 is named CH3. Probe exponent 1 shows as 10X, 500000 as
    // 500mV and 1000000 as 1μs.
    const std::vector<WFileInfoRow> expected = {
        {"CH3_Probe polar", "Invert"}, {"CH3_Probe", "10X"},      {"CH3_Vol/div", "500mV"},
        {"CH3_Time/div", "1\u03bcs"},  {"CH3_Data count", "700"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[i].label, expected[i].label) << i;
        EXPECT_EQ(rows[i].value, expected[i].value) << i;
    }
    // Rows 5 to 9 belong to the second channel, index 1, named CH2. Its default polarity shows as
    // Normal and probe exponent -1 as 0.1X.
    EXPECT_EQ(rows[5].label, "CH2_Probe polar");
    EXPECT_EQ(rows[5].value, "Normal");
    EXPECT_EQ(rows[6].value, "0.1X");
}

TEST_F(GeneralWaveFileTest, ScreenImageFrames) {
    const GwfDescription d = Image(2, 0);
    ASSERT_EQ(Open(d), WFileResult::Ok);
    const WDDocument document = Build(WDSampleStorage::Borrow);
    EXPECT_EQ(document.info.dataKind, 2);
    EXPECT_FALSE(document.info.isOriginalData);
    ASSERT_EQ(document.frames.size(), 2u);
    for (size_t f = 0; f < 2; ++f) {
        const WDFrame& frame = document.frames[f];
        // The decoded size is (28 skipped rows + 200) x 700 = 159600 bytes.
        EXPECT_EQ(frame.imageSize, 228u * 700u);
        EXPECT_EQ(ViewText(frame.image), d.frames[f].image);
        // The coded block is a whole number of 5-byte records.
        EXPECT_EQ(frame.image.size % 5, 0u);
        EXPECT_EQ(ViewText(frame.palette), d.frames[f].palette);
        // The default three-byte table holds 4 groups of 64 colours of 3 bytes each: 768 bytes.
        EXPECT_EQ(frame.palette.size, 4u * 64u * 3u);
        EXPECT_EQ(frame.paletteGroups, 4);
        EXPECT_EQ(frame.paletteFormat, 0);
        ASSERT_EQ(frame.channels.size(), 2u);
        for (const WDChannel& channel : frame.channels) {
            EXPECT_EQ(channel.SampleCount(), 0u);
            EXPECT_EQ(channel.Samples(), nullptr);
            // 14 divisions of 1 us over (50 x 14) / 2 points.
            EXPECT_DOUBLE_EQ(channel.Setting().samplePeriod, 14.0 * 1000000 / 350);
        }
    }
    const std::vector<WFileInfoRow> rows = Rows(1);
    ASSERT_EQ(rows.size(), 10u);
    // The data-count row shows 700 for image frames too, although their channels hold no codes.
    EXPECT_EQ(rows[4].value, "700");
}

TEST_F(GeneralWaveFileTest, ScreenImageWithoutPalette) {
    GwfDescription d = Image(1, 1);
    // With the table removed, the writer stores its offset and length as 0, which the parser reads
    // as no table.
    d.frames[0].palette.clear(); // offset and length 0
    d.frames[0].paletteGroups = 2;
    // The group count and the format are passed through even when no table exists.
    d.frames[0].paletteFormat = 7;
    ASSERT_EQ(Open(d), WFileResult::Ok);
    const WDDocument document = Build();
    ASSERT_EQ(document.frames.size(), 1u);
    EXPECT_EQ(document.frames[0].palette.data, nullptr);
    EXPECT_EQ(document.frames[0].palette.size, 0u);
    EXPECT_EQ(document.frames[0].paletteGroups, 2);
    EXPECT_EQ(document.frames[0].paletteFormat, 7);
    EXPECT_EQ(ViewText(document.frames[0].image), d.frames[0].image);

    // Offset 0 with a length is a table at the frame start, not an absent one.
    d.frames[0].paletteLength = 8;
    ASSERT_EQ(Open(d), WFileResult::Ok);
    const WDDocument second = Build();
    ASSERT_EQ(second.frames.size(), 1u);
    ASSERT_NE(second.frames[0].palette.data, nullptr);
    // The view starts at the frame's own first bytes, which begin with the frame tag.
    EXPECT_EQ(ViewText(second.frames[0].palette).substr(0, 4), "FRMD");
}

TEST_F(GeneralWaveFileTest, TwoByteColourTable) {
    const GwfDescription d = Image(1, 1);
    ASSERT_EQ(Open(d), WFileResult::Ok);
    const WDDocument document = Build();
    ASSERT_EQ(document.frames.size(), 1u);
    EXPECT_EQ(document.frames[0].paletteFormat, 1);
    // Format 1 stores 2 bytes per colour: 4 x 64 x 2 = 512 bytes.
    EXPECT_EQ(document.frames[0].palette.size, 4u * 64u * 2u);
}

TEST_F(GeneralWaveFileTest, DamagedSecondFrameTagKeepsTheFirstFrame) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        GwfDescription d = kind == 1 ? Waveform(3, {1400, 1400}) : Image(3);
        // A bad tag on the second frame ends the walk there for both kinds. The header's frame
        // count of 3 is still reported unchanged.
        d.frames[1].tag = "FRMX";
        ASSERT_EQ(Open(d), WFileResult::Ok);
        const WDDocument document = Build();
        ASSERT_EQ(document.frames.size(), 1u);
        EXPECT_EQ(document.frames[0].channels.size(), 2u);
        EXPECT_EQ(document.info.frameCount, 3);
    }
}

// Damaged files: each must open with Ok, keep the frames before the damage and never read outside what it
// read from the file (the sanitizer build checks the last part).
TEST_F(GeneralWaveFileTest, DamagedFilesStopTheWalk) {
    struct Case {
        const char* what;
        int kind;
        void (*damage)(GwfDescription&);
        size_t cut;    // bytes cut off the end of the file
        size_t frames; // frames the document keeps
    };
    // Cut sizes are measured from the end of a two-frame file whose channels hold 1400 codes. A
    // cut of 2800 + 10 removes the last channel's 2800 data bytes and 10 bytes of its 64-byte
    // header. A cut of 2 x (64 + 2800) + 60 removes both channel blocks of frame 2 and 60 of its
    // 64 header bytes, so only the 4-byte tag remains.
    const Case cases[] = {
        {"wrong channel tag in frame 2", 1, [](GwfDescription& d) { d.frames[1].channels[1].tag = "CHAX"; },
         0, 1},
        {"data of frame 2 past the end", 1,
         [](GwfDescription& d) { d.frames[1].channels[1].dataLength = 0xFFFFFFF0u; }, 0, 1},
        {"data of frame 1 past the end", 1,
         [](GwfDescription& d) { d.frames[0].channels[0].dataLength = 100000; }, 0, 0},
        {"channel header past the end", 1,
         [](GwfDescription& d) { d.frames[1].channels[0].headerLengthField = 65000; }, 0, 1},
        {"frame header past the end", 1, [](GwfDescription& d) { d.frames[0].headerLengthField = 65535; }, 0,
         0},
        {"frame header length 0 finds no channel", 1, [](GwfDescription& d) { d.frames[0].headerLength = 0; },
         0, 0},
        {"channel count 0", 1, [](GwfDescription& d) { d.frames[1].channelCount = 0; }, 0, 1},
        {"channel count -1", 1, [](GwfDescription& d) { d.frames[0].channelCount = -1; }, 0, 0},
        {"channel count -128", 1, [](GwfDescription& d) { d.frames[1].channelCount = -128; }, 0, 1},
        {"more channels announced than stored", 1, [](GwfDescription& d) { d.frames[1].channelCount = 3; }, 0,
         1},
        {"127 channels announced", 1, [](GwfDescription& d) { d.frames[0].channelCount = 127; }, 0, 0},
        {"more frames announced than stored", 1, [](GwfDescription& d) { d.frameCount = 500; }, 0, 2},
        {"fewer frames announced than stored", 1, [](GwfDescription& d) { d.frameCount = 1; }, 0, 1},
        {"file cut inside the last channel's data", 1, [](GwfDescription&) {}, 1, 1},
        {"file cut inside the last channel header", 1, [](GwfDescription&) {}, 2800 + 10, 1},
        {"file cut after the second frame tag", 1, [](GwfDescription&) {}, 2 * (64 + 2800) + 60, 1},
        {"image offset past the end", 2, [](GwfDescription& d) { d.frames[0].imageOffset = 0x7FFFFFFFu; }, 0,
         0},
        {"image length past the end", 2, [](GwfDescription& d) { d.frames[1].imageLength = 0xFFFFFFFFu; }, 0,
         1},
        {"palette offset past the end", 2, [](GwfDescription& d) { d.frames[1].paletteOffset = 0xFFFFFFFFu; },
         0, 1},
        {"palette length past the end", 2, [](GwfDescription& d) { d.frames[0].paletteLength = 0x80000000u; },
         0, 0},
        {"image channel header past the end", 2,
         [](GwfDescription& d) { d.frames[1].channels[1].headerLengthField = 65535; }, 0, 1},
        {"image channel data past the end", 2,
         [](GwfDescription& d) { d.frames[0].channels[0].dataLength = 0xFFFFFFFFu; }, 0, 0},
        {"image channel count 0", 2, [](GwfDescription& d) { d.frames[0].channelCount = 0; }, 0, 0},
        {"image file cut inside the colour table", 2, [](GwfDescription&) {}, 1, 1},
        {"image frame header of 20 bytes: fields past the end", 2,
         [](GwfDescription& d) {
             // One frame with no channels, picture or colour table, a 20-byte header and a claim
             // of one channel; the fields the image reader needs would lie past the end of the
             // file.
             d.frames.resize(1);
             d.frames[0].channels.clear();
             d.frames[0].headerLength = 20;
             d.frames[0].image.clear();
             d.frames[0].palette.clear();
             d.frames[0].channelCount = 1;
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a two-frame file of the given kind, so a kept count of 2 means
        // the damage was ignored.
        GwfDescription d = c.kind == 1 ? Waveform(2, {1400, 1400}) : Image(2);
        c.damage(d);
        std::string bytes = wavegen::GwfBytes(d);
        // At least the 96-byte header and one further byte remain after the cut, so every case
        // gets past the header checks.
        ASSERT_GT(bytes.size(), c.cut + 97);
        bytes.resize(bytes.size() - c.cut);
        ASSERT_EQ(OpenBytes(bytes), WFileResult::Ok);
        // Both storage modes must stop at the same frame.
        const WDDocument document = Build(WDSampleStorage::Copy);
        EXPECT_EQ(document.frames.size(), c.frames);
        const WDDocument borrowed = Build(WDSampleStorage::Borrow);
        EXPECT_EQ(borrowed.frames.size(), c.frames);
        for (size_t f = 0; f < document.frames.size(); ++f) {
            // Each kept frame describes five rows for each channel it kept, so no row refers to a
            // dropped channel.
            EXPECT_EQ(Rows(static_cast<int32_t>(f)).size(), 5 * document.frames[f].channels.size());
        }
    }
}

TEST_F(GeneralWaveFileTest, FileInformation) {
    GwfDescription d = Waveform(1, {10});
    d.hDivisions = 10;
    d.vDivisions = 8;
    d.hPointsPerDiv = 70;
    d.vPointsPerDiv = 32;
    d.frameCount = 1;
    struct Case {
        const char* name;
        const char* fileType;
    };
    // The file type is the text after the last dot with its case kept: "c.tar.Uwr" gives "Uwr".
    for (const Case& c : {Case{"a.wf", "wf"}, Case{"b.WFR", "WFR"}, Case{"c.tar.Uwr", "Uwr"}}) {
        ASSERT_EQ(OpenBytes(wavegen::GwfBytes(d), c.name), WFileResult::Ok);
        const WFileInfo& info = m_parser->Info();
        EXPECT_EQ(info.fileType, c.fileType);
        EXPECT_EQ(info.filePath, m_dir.File(c.name));
        // The file name field stays empty, while filePath holds the full path.
        EXPECT_EQ(info.fileName, "");
        EXPECT_EQ(info.dsoType, 3);
        EXPECT_EQ(info.hDivisions, 10);
        EXPECT_EQ(info.vDivisions, 8);
        EXPECT_EQ(info.hPointsPerDiv, 70);
        EXPECT_EQ(info.vPointsPerDiv, 32);
        EXPECT_EQ(info.frameCount, 1);
    }
}

// The screen pictures the generator writes decode, through the file and the renderer's run-length decoder,
// back to the picture that was drawn, and their colour tables load into the renderer.
TEST_F(GeneralWaveFileTest, ScreenImagesDecodeToTheDrawnPicture) {
    struct Case {
        const char* what;
        int skipRows;
        bool grid;
        uint8_t paletteFormat;
    };
    const Case cases[] = {{"28 skipped rows", 28, false, 0}, {"no skipped rows, grid", 0, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int16_t> flat(300, 128); // display code 128: row 227 - 128 = 99
        GwfDescription d = Image(1);
        wavegen::SetScreenImage(d.frames[0], {{flat, 1, 12}, {Ramp(1400, 40), 2, 5}}, c.skipRows, c.grid,
                                c.paletteFormat);
        ASSERT_EQ(Open(d), WFileResult::Ok);
        const WDDocument document = Build();
        ASSERT_EQ(document.frames.size(), 1u);
        const WDFrame& frame = document.frames[0];
        // The decoded size is (skipRows + 200) x 700: 159600 bytes for 28 skipped rows and 140000
        // bytes for none.
        const size_t size = static_cast<size_t>(c.skipRows + 200) * 700;
        ASSERT_EQ(frame.imageSize, size);

        std::vector<uint8_t> pixels(size);
        // The decoder must report exactly the claimed size; a shorter or longer expansion fails
        // here.
        ASSERT_EQ(DecodeRunLength(frame.image.data, frame.image.size, pixels.data(), pixels.size(), 4, 1),
                  static_cast<int64_t>(size));
        const std::string drawn =
            wavegen::RenderScreenImage({{flat, 1, 12}, {Ramp(1400, 40), 2, 5}}, c.skipRows, c.grid);
        EXPECT_EQ(std::string(pixels.begin(), pixels.end()), drawn);
        // The rows above the display hold the bar; the flat trace lies on row 99 of the display in bank 1.
        for (size_t i = 0; i < static_cast<size_t>(c.skipRows) * 700; i += 97) {
            ASSERT_EQ(pixels[i], 0x02) << i;
        }
        for (size_t x = 0; x < 700; x += 7) {
            const size_t row = static_cast<size_t>(c.skipRows) + 99;
            // Every seventh pixel along the flat trace's row must hold one of the two values
            // allowed there.
            EXPECT_EQ(pixels[row * 700 + x] == 0x4C || pixels[row * 700 + x] == 0x85, true) << x;
        }

        KQMWFRender render;
        render.SetLayout(700, 200, gdi::Rect{0, 0, 700, 200}, frame.paletteGroups);
        // The colour table must load in the format the frame reports, nonzero meaning the two-byte
        // form.
        ASSERT_TRUE(render.LoadPalette(frame.paletteFormat != 0, frame.palette.data, frame.palette.size));
        const KQMWFRender::Rgb8 cyan = render.BankAt(1)[63]; // level 64 + 3 x 63 = 253
        EXPECT_EQ(cyan.red, 0);
        // The same colour comes out as 253, 253 from the three-byte table but as 252, 248 from the
        // two-byte one.
        EXPECT_EQ(cyan.green, c.paletteFormat == 0 ? 253 : 252);
        EXPECT_EQ(cyan.blue, c.paletteFormat == 0 ? 253 : 248);
    }
}

// A frame's claimed decoded image size is checked before any reader allocates for it: a claim beyond any
// screen (a 109 KB file claimed 1.88 GB) or beyond what the coded block expands to loses the picture; the
// frame and its channels stay.
TEST_F(GeneralWaveFileTest, ImageSizeClaimsBeyondAnyScreenLoseThePicture) {
    // 228 x 700 = 159600, the size the second frame keeps in every case.
    const uint32_t drawn = 228u * 700u;
    const struct {
        const char* what;
        uint32_t imageSize;
        bool kept;
    } cases[] = {
        {"the drawn picture", drawn, true},
        {"the largest screen", kMaxScreenImageBytes, true},
        {"one byte beyond the largest screen", kMaxScreenImageBytes + 1, false},
        {"1.88 GB", 1880000000u, false},
        {"the largest 32-bit size", 0xFFFFFFFFu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GwfDescription d = Image(2);
        // Runs of 255 make the coded block able to hold any of these sizes up to the screen limit.
        d.frames[0].image = std::string(kMaxScreenImageBytes / 1020 * 5 + 5, '\xFF');
        // Only the claimed size changes; the coded block stays the same for every case.
        d.frames[0].imageSize = c.imageSize;
        ASSERT_EQ(Open(d), WFileResult::Ok);
        const WDDocument document = Build();
        ASSERT_EQ(document.frames.size(), 2u);
        const WDFrame& frame = document.frames[0];
        EXPECT_EQ(frame.channels.size(), 2u);
        // A rejected claim clears the size and the picture, while the channels and the 768-byte
        // colour table stay.
        EXPECT_EQ(frame.imageSize, c.kept ? c.imageSize : 0u);
        EXPECT_EQ(frame.image.data != nullptr, c.kept);
        EXPECT_EQ(frame.palette.size, 4u * 64u * 3u);
        // The next frame is read as before.
        EXPECT_EQ(document.frames[1].imageSize, drawn);
        EXPECT_EQ(ViewText(document.frames[1].image), d.frames[1].image);
    }

    // A coded block of n records (5 bytes each) expands to at most n x 4 x 255 bytes.
    const struct {
        const char* what;
        size_t codedBytes;
        uint32_t imageSize;
        bool kept;
    } coded[] = {
        {"one record, its largest expansion", 5, 1020, true},
        {"one record, one byte more", 5, 1021, false},
        {"two records", 10, 2040, true},
        {"no whole record", 4, 4, false},
    };
    for (const auto& c : coded) {
        SCOPED_TRACE(c.what);
        GwfDescription d = Image(1);
        d.frames[0].image = std::string(c.codedBytes, '\xFF');
        d.frames[0].imageSize = c.imageSize;
        ASSERT_EQ(Open(d), WFileResult::Ok);
        const WDDocument document = Build();
        ASSERT_EQ(document.frames.size(), 1u);
        EXPECT_EQ(document.frames[0].imageSize, c.kept ? c.imageSize : 0u);
        // A rejected claim also leaves an empty coded block.
        EXPECT_EQ(document.frames[0].image.size, c.kept ? c.codedBytes : 0u);
    }
}

TEST(GwfDescriptionTest, JsonDescriptionsAndTheirErrors) {
    wavegen::GwfDescription d;
    std::string error;
    // "repeat": 3 expands one frame entry into three frames numbered 7, 8 and 9, each with the
    // same header length and channels.
    ASSERT_TRUE(wavegen::GwfFromJson(nlohmann::json::parse(R"({"dataKind": 1, "model": "M", "frames": [
        {"number": 7, "repeat": 3, "headerLength": 16, "channels": [{"codes": [1, 2, 3]}, {"index": 3}]}]})"),
                                     d, error))
        << error;
    EXPECT_EQ(d.model, "M");
    ASSERT_EQ(d.frames.size(), 3u);
    for (size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(d.frames[f].number, static_cast<int32_t>(7 + f));
        EXPECT_EQ(d.frames[f].headerLength, 16);
        ASSERT_EQ(d.frames[f].channels.size(), 2u);
        EXPECT_EQ(d.frames[f].channels[0].codes, (std::vector<int16_t>{1, 2, 3}));
        EXPECT_EQ(d.frames[f].channels[1].index, 3);
    }

    // Each text must be rejected with a non-empty error: a top-level array, a dataKind that is a
    // string, a signal shape that is not accepted, and codes that are not an array.
    const char* bad[] = {
        R"([1, 2])",
        R"({"dataKind": "one"})",
        R"({"frames": [{"channels": [{"signal": {"shape": "triangle"}}]}]})",
        R"({"frames": [{"channels": [{"codes": "none"}]}]})",
    };
    for (const char* text : bad) {
        // A fresh description each time, so a partly filled result from an earlier case cannot
        // hide a failure.
        wavegen::GwfDescription ignored;
        error.clear();
        EXPECT_FALSE(wavegen::GwfFromJson(nlohmann::json::parse(text), ignored, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Files written by the wave generator tool itself, from its samples and from JSON descriptions.
TEST(GeneralWaveFileCliTest, WaveGeneratorFilesLoad) {
    // The test fails, rather than skips, when the tools are missing, and prints the path it looked
    // for.
    ASSERT_TRUE(ToolsAreBuilt()) << "scopeline-cli and scopeline-wavegen are built with the tests: "
                                 << CliPath();
    TempDir dir;
    struct Case {
        const char* name;
        const char* description; // JSON, or null for --sample
        int dataKind;
        size_t frames;
    };
    const Case cases[] = {
        {"sample.uwr", nullptr, 1, 4},
        {"sample.wf", nullptr, 1, 4},
        {"sample.wfr", nullptr, 2, 3},
        {"orig.uwr", R"({"dataKind": 0, "frameCount": 3})", 0, 0},
        {"rec.uwr",
         R"({"dataKind": 1, "frames": [{"repeat": 5, "phaseStep": 0.5, "headerLength": 16,
             "channels": [{"signal": {"shape": "sine", "count": 1400}}, {"index": 1, "signal": {"shape": "square"}}]}]})",
         1, 5},
        {"img.wfr",
         R"({"dataKind": 2, "model": "KQM5100RX", "frames": [{"repeat": 2, "paletteFormat": 1,
             "channels": [{}, {"index": 1}],
             "screen": {"skipRows": 0, "grid": true, "traces": [{"signal": {"shape": "sine"}}]}}]})",
         2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string command = Quote(WavegenPath()) + " ";
        // A case with no description writes the built-in sample; otherwise the JSON goes to d.json
        // and its path is passed before the output path.
        if (c.description == nullptr) {
            command += "--sample " + Quote(dir.File(c.name));
        } else {
            ASSERT_TRUE(WriteBytes(dir.File("d.json"), c.description));
            command += Quote(dir.File("d.json")) + " " + Quote(dir.File(c.name));
        }
        const RunResult written = RunCommand(command);
        ASSERT_EQ(written.status, 0) << command << "\n" << written.err;
        std::string error;
        // The command-line tool reads the written file back as JSON, and its frames and channels
        // are checked against each case.
        const std::optional<nlohmann::json> json = CliInfo(dir.File(c.name), "", error);
        ASSERT_TRUE(json.has_value()) << error;
        EXPECT_EQ(json->at("file").at("dataKind").get<int>(), c.dataKind);
        ASSERT_EQ(json->at("frames").size(), c.frames);
        for (const auto& frame : json->at("frames")) {
            for (const auto& channel : frame.at("channels")) {
                // Waveform channels from the generator hold 1400 codes; image channels hold none.
                EXPECT_EQ(channel.at("count").get<uint32_t>(), c.dataKind == 1 ? 1400u : 0u);
            }
            if (c.dataKind == 2) {
                EXPECT_EQ(frame.at("imageSize").get<uint32_t>(),
                          std::string(c.name) == "img.wfr" ? 200u * 700u : 228u * 700u);
            }
        }
    }
}

// A waveform file (kind 1) from the settings every family shares.
std::string GwfFileFor(const FileSettings& settings) {
    // The channel code counts given here are zero, since the codes are replaced from the settings
    // below.
    GwfDescription d = Waveform(settings.frames, std::vector<size_t>(static_cast<size_t>(settings.channels)));
    if (!settings.tag.empty()) {
        // An empty tag keeps the writer's default tag.
        d.tag = settings.tag;
    }
    d.model = settings.model;
    d.vPointsPerDiv = static_cast<uint8_t>(settings.vPointsPerDiv);
    for (size_t f = 0; f < d.frames.size(); ++f) {
        for (size_t c = 0; c < d.frames[f].channels.size(); ++c) {
            GwfChannel& channel = d.frames[f].channels[c];
            channel.codes = SettingsCodes(static_cast<int>(f), static_cast<int>(c), settings.codes);
            channel.voltsPerDiv = settings.voltsPerDiv;
        }
    }
    // For a header-only file the header still announces the frames, but no frame blocks are
    // written.
    if (settings.headerOnly) {
        d.frameCount = static_cast<uint16_t>(d.frames.size());
        d.frames.clear();
    }
    return wavegen::GwfBytes(d);
}

// What the command-line tool prints for a general wave file written from `d` under a name with the extension
// `fileType`: no frames for original data, five rows per channel, at most 1400 codes per waveform channel and
// none for screen images, whose frames also give their picture's and colour table's sizes.
ExpectedInfo GwfExpected(const GwfDescription& d, const std::string& fileType) {
    ExpectedInfo info;
    info.fileType = fileType;
    info.deviceModel = d.model;
    info.dataKind = d.dataKind;
    info.isOriginalData = d.dataKind == 0;
    // Without an explicit frame count, the count of written frames is expected.
    info.frameCount = d.frameCount.value_or(d.frames.size());
    info.hDivisions = d.hDivisions;
    info.hPointsPerDiv = d.hPointsPerDiv;
    // Original data lists no frames, matching the parser building none.
    if (d.dataKind == 0) {
        return info;
    }
    for (const GwfFrame& source : d.frames) {
        ExpectedFrame frame;
        frame.number = source.number;
        // Five rows per channel, as the parser describes them.
        frame.rowCount = 5 * source.channels.size();
        for (const GwfChannel& c : source.channels) {
            ExpectedChannel channel;
            // The name is "CH" followed by index + 1, as in ChannelSettings.
            channel.name = "CH" + std::to_string(c.index + 1);
            channel.voltsPerDiv = c.voltsPerDiv;
            channel.timePerDiv = c.timePerDiv;
            channel.zeroCode = c.zeroCode;
            channel.probeExponent = c.probeExponent;
            if (d.dataKind != 2) {
                // Only the first 1400 codes are expected, matching the parser's cap.
                channel.codes.assign(c.codes.begin(),
                                     c.codes.begin() +
                                         static_cast<ptrdiff_t>(std::min<size_t>(c.codes.size(), 1400)));
            }
            frame.channels.push_back(channel);
        }
        if (d.dataKind == 2) {
            // Image frames also give the claimed decoded size, the coded size, whether a colour
            // table exists, its size, the group count and the format.
            frame.image = ExpectedImage{source.imageSize,      source.image.size(),  !source.palette.empty(),
                                        source.palette.size(), source.paletteGroups, source.paletteFormat};
        }
        info.frames.push_back(frame);
    }
    return info;
}

CliCase GwfCliCase(const std::string& fileName, const GwfDescription& d, const std::string& flags) {
    // The file type is the text after the last dot. With no dot, rfind returns npos and npos + 1
    // wraps to 0, so the whole name is taken.
    return {fileName, wavegen::GwfBytes(d), flags, GwfExpected(d, fileName.substr(fileName.rfind('.') + 1))};
}

ParserFamily MakeGeneralWaveFileFamily() {
    ParserFamily family;
    family.name = "GeneralWaveFile";
    family.extension = "wfr";
    // The header is 96 bytes, matching the offsets used in CodeCountFollowsTheDataLength.
    family.headerSize = 96;
    family.modelFieldSize = 20;
    family.makeParser = [](UserMessages& messages) -> std::unique_ptr<WFileParser> {
        return std::make_unique<wf::GeneralWaveFile>(messages);
    };
    family.isItsParser = [](const WFileParser* parser) {
        return dynamic_cast<const wf::GeneralWaveFile*>(parser) != nullptr;
    };
    family.write = GwfFileFor;
    // An empty file is a data error, unlike a whole header followed by one byte.
    family.emptyFileResult = WFileResult::DataError;
    // The header is whole; the walk finds no whole frame block after it and keeps no frame.
    family.headerAndOneByteResult = WFileResult::Ok;
    // A wrong file tag must be rejected.
    family.wrongTags = {"DSOX"};
    family.samplePeriod = 14.0 * 1000000 / 100; // 14 divisions of 1 us over 200 data bytes / 2
    family.modelDecidesDsoType = false;
    family.describesAnyFrameNumber = false;

    // Builds a one-frame, one-channel waveform file of 1400 codes after applying one change to its
    // description.
    auto with = [](auto change) {
        GwfDescription d = Waveform(1, {1400});
        change(d);
        return wavegen::GwfBytes(d);
    };
    // One field is broken per case, to show which field produces which result. Data kind 0 is
    // valid and opens with Ok.
    family.openCases = {
        {"valid kind 1", with([](GwfDescription&) {}), WFileResult::Ok},
        {"version 2", with([](GwfDescription& d) { d.version = 2; }), WFileResult::UnsupportedVersion},
        {"version 0", with([](GwfDescription& d) { d.version = 0; }), WFileResult::UnsupportedVersion},
        {"header size 95", with([](GwfDescription& d) { d.headerSize = 95; }), WFileResult::BadHeaderSize},
        {"header size 64", with([](GwfDescription& d) { d.headerSize = 64; }), WFileResult::BadHeaderSize},
        {"frame count 0", with([](GwfDescription& d) { d.frameCount = 0; }), WFileResult::NoFrames},
        {"data kind 3", with([](GwfDescription& d) { d.dataKind = 3; }), WFileResult::BadDataKind},
        {"data kind -1", with([](GwfDescription& d) { d.dataKind = -1; }), WFileResult::BadDataKind},
        {"data kind 0", with([](GwfDescription& d) { d.dataKind = 0; }), WFileResult::Ok},
        // The checks run in a fixed order.
        {"tag before version", with([](GwfDescription& d) {
             d.tag = "XXXX";
             d.version = 2;
         }),
         WFileResult::WrongFormat},
        {"version before header size", with([](GwfDescription& d) {
             d.version = 2;
             d.headerSize = 0;
         }),
         WFileResult::UnsupportedVersion},
        {"header size before frame count", with([](GwfDescription& d) {
             d.headerSize = 100;
             d.frameCount = 0;
         }),
         WFileResult::BadHeaderSize},
        {"frame count before data kind", with([](GwfDescription& d) {
             d.frameCount = 0;
             d.dataKind = 7;
         }),
         WFileResult::NoFrames},
    };

    // One data byte holds no whole sample: there is no sample period.
    GwfDescription oneByte = Waveform(1, {1});
    // The writer stores 2 bytes for the one code; cutting the last byte of the file leaves exactly
    // the 1 data byte the length field announces.
    oneByte.frames[0].channels[0].dataLength = 1;
    std::string oneByteFile = wavegen::GwfBytes(oneByte);
    oneByteFile.resize(oneByteFile.size() - 1);
    // An image file without points across the screen: no sample period either, even for a zero time base.
    GwfDescription image = Image(1);
    // Both the horizontal and the vertical points per division are zeroed, together with the
    // second channel's time base and volts per division.
    image.hPointsPerDiv = 0;
    image.frames[0].channels[1].timePerDiv = 0;
    image.vPointsPerDiv = 0;
    image.frames[0].channels[1].voltsPerDiv = 0;
    family.scaleCases = {
        {"one data byte", oneByteFile, 1000000.0 / 25, 0.0},
        {"image file without points across the screen", wavegen::GwfBytes(image), 0.0, 0.0},
    };

    // Recordings use two frames of two channels with 1400 codes each.
    family.recording.frames = 2;
    family.recording.channels = 2;
    family.recording.codes = 1400;
    // The same file must load under each extension and case.
    family.loadNames = {"a.wf", "b.WFR", "c.Uwr"};
    // Replays build with borrowed samples rather than copies.
    family.replayStorage = WDSampleStorage::Borrow;

    // Original data whose frame blocks are still written, to show that the tool lists no frames
    // for kind 0.
    GwfDescription original = Waveform(2, {1400, 700});
    original.dataKind = 0;
    GwfDescription noPalette = Image(2, 1);
    // Only the second frame loses its colour table, so one file shows a frame with a table and one
    // without.
    noPalette.frames[1].palette.clear();
    // The replay case uses a 16-byte frame header and a 2000-code channel, which GwfExpected cuts
    // to 1400.
    family.cliCases = {
        GwfCliCase("kind0.uwr", original, ""),
        GwfCliCase("kind1.wf", Waveform(3, {1400, 1400}), ""),
        GwfCliCase("kind1-replay.uwr", Waveform(2, {1400, 500, 2000}, 16), "--replay"),
        GwfCliCase("kind2.wfr", Image(2, 0), ""),
        GwfCliCase("kind2-two-byte.WFR", noPalette, "--replay"),
        GwfCliCase("sample-kind1.uwr", wavegen::SampleGwfWaveformDescription(4), ""),
        GwfCliCase("sample-kind2.wfr", wavegen::SampleGwfImageDescription(3, "KQM5100RX", 0), ""),
    };
    return family;
}

} // namespace

// The family is built once, on the first call; later calls return the same object.
const ParserFamily& GeneralWaveFileFamily() {
    static const ParserFamily family = MakeGeneralWaveFileFamily();
    return family;
}
