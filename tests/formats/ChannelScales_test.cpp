// Channels whose files give no voltage scale or no sample period: what each format's fields make of them
// after a real load, and how the reason names the field at fault.

#include "formats/ChannelScales.h"

#include "loader/FileLoader.h"
#include "platform/Language.h"
#include "platform/UserMessages.h"
#include "support/TempDir.h"
#include "wavegen/DatWriter.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

// Builds a SAV description of one frame holding one channel of four codes. The change runs before
// the channel is copied into the frame, so edits to either the file fields or the channel fields
// reach the written bytes; running it after the copy would lose the channel edits.
wavegen::SavDescription
Sav(const std::function<void(wavegen::SavDescription&, wavegen::SavChannel&)>& change) {
    wavegen::SavDescription file;
    wavegen::SavChannel channel;
    channel.codes = {100, 120, 140, 160};
    change(file, channel);
    wavegen::SavFrame frame;
    frame.channels = {channel};
    file.frames = {frame};
    return file;
}

// A DAT description holding only the four codes, after which the caller's change adjusts the
// header fields.
wavegen::DatDescription Dat(const std::function<void(wavegen::DatDescription&)>& change) {
    wavegen::DatDescription file;
    file.codes = {100, 120, 140, 160};
    change(file);
    return file;
}

// A general wave description of one frame and one channel, with the data kind chosen by the
// caller. Here the change runs after the frame is placed in the file, so cases reach the channel
// through file.frames[0].channels[0].
wavegen::GwfDescription Gwf(int8_t kind, const std::function<void(wavegen::GwfDescription&)>& change) {
    wavegen::GwfDescription file;
    file.dataKind = kind;
    wavegen::GwfFrame frame;
    wavegen::GwfChannel channel;
    // Screen-image files carry a picture on the frame rather than codes, so the channel keeps no
    // codes in this branch.
    if (kind == wavegen::kGwfImageKind) {
        wavegen::SetScreenImage(frame, {}, 28, false, 0);
    } else {
        // Wave kinds other than the image kind get the same four codes as the SAV and DAT
        // builders.
        channel.codes = {100, 120, 140, 160};
    }
    frame.channels = {channel};
    file.frames = {frame};
    change(file);
    return file;
}

// DAT stores its length factor as a float, so NaN and infinity can be written; both must give the
// "not a positive finite number" reason, like zero and negative values do.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One file and the two reasons expected after loading it. An empty string means the scale is
// present, and the loop checks that case as its first character being NUL.
struct Case {
    const char* what;
    const char* name; // the file name: its extension chooses the parser
    std::string bytes;
    const char* voltage; // the reason the voltage scale is missing; empty: it is there
    const char* time;    // the same for the sample period
};

TEST(ChannelScalesTest, MissingScalesNameTheFieldAtFault) {
    // Each format's sound channel comes first, then each field broken alone, so every reason can
    // be traced to the one field that changed.
    const Case cases[] = {
        {"a sound SAV channel", "a.sav", wavegen::SavBytes(Sav([](auto&, auto&) {})), "", ""},
        {"SAV: no codes per vertical division", "a.sav",
         wavegen::SavBytes(Sav([](auto& file, auto&) { file.vPointsPerDiv = 0; })),
         "CH1 has no voltage scale: vPointsPerDiv is 0", ""},
        {"SAV: no volts per division", "a.sav",
         wavegen::SavBytes(Sav([](auto&, auto& channel) { channel.voltsPerDiv = 0; })),
         "CH1 has no voltage scale: voltsPerDiv is 0", ""},
        {"REC: no sample period", "a.rec",
         wavegen::SavBytes(Sav([](auto&, auto& channel) { channel.samplePeriod = 0; })), "",
         "CH1 has no sample period: samplePeriod is 0"},
        {"a sound DAT channel", "a.dat", wavegen::DatBytes(Dat([](auto&) {})), "", ""},
        {"DAT: length factor NaN", "a.dat",
         wavegen::DatBytes(Dat([](auto& file) { file.lengthFactor = kNaN; })), "",
         "CH1 has no sample period: lengthFactor is not a positive finite number"},
        {"DAT: length factor 0", "a.dat",
         wavegen::DatBytes(Dat([](auto& file) { file.lengthFactor = 0.0f; })), "",
         "CH1 has no sample period: lengthFactor is not a positive finite number"},
        {"DAT: length factor infinite", "a.dat",
         wavegen::DatBytes(Dat([](auto& file) { file.lengthFactor = kInfinity; })), "",
         "CH1 has no sample period: lengthFactor is not a positive finite number"},
        {"DAT: negative length factor", "a.dat",
         wavegen::DatBytes(Dat([](auto& file) { file.lengthFactor = -5.0f; })), "",
         "CH1 has no sample period: lengthFactor is not a positive finite number"},
        {"DAT: no time per division", "a.dat",
         wavegen::DatBytes(Dat([](auto& file) { file.timePerDiv = 0; })), "",
         "CH1 has no sample period: timePerDiv is 0"},
        {"DAT: no divisions", "a.dat", wavegen::DatBytes(Dat([](auto& file) { file.hDivisions = 0; })), "",
         "CH1 has no sample period: hDivisions is 0"},
        {"DAT: a negative number of codes per division", "a.dat",
         wavegen::DatBytes(Dat([](auto& file) { file.vPointsPerDiv = -25; })),
         "CH1 has no voltage scale: vPointsPerDiv is not a positive finite number", ""},
        {"DAT: nothing of either", "a.dat", wavegen::DatBytes(Dat([](auto& file) {
             // With both fields broken, each scale reports only its own field: the voltage reason
             // names vPointsPerDiv and the time reason names lengthFactor.
             file.vPointsPerDiv = 0;
             file.lengthFactor = kNaN;
         })),
         "CH1 has no voltage scale: vPointsPerDiv is 0",
         "CH1 has no sample period: lengthFactor is not a positive finite number"},
        {"a sound general wave channel", "a.wf", wavegen::GwfBytes(Gwf(1, [](auto&) {})), "", ""},
        {"general wave file: no divisions", "a.wf",
         wavegen::GwfBytes(Gwf(1, [](auto& file) { file.hDivisions = 0; })), "",
         "CH1 has no sample period: hDivisions is 0"},
        {"general wave file: no codes per division", "a.uwr",
         wavegen::GwfBytes(Gwf(1, [](auto& file) { file.vPointsPerDiv = 0; })),
         "CH1 has no voltage scale: vPointsPerDiv is 0", ""},
        {"general wave file: a channel without codes", "a.wf",
         wavegen::GwfBytes(Gwf(1, [](auto& file) { file.frames[0].channels[0].codes.clear(); })), "",
         "CH1 has no sample period: dataLength is less than 2"},
        {"general wave file: one byte of data, no whole code", "a.wf",
         wavegen::GwfBytes(Gwf(1,
                               [](auto& file) {
                                   // The single code is written with a data length of one byte,
                                   // which is not a whole code. The reason still names dataLength
                                   // being below 2, the same as a channel with no codes.
                                   file.frames[0].channels[0].codes = {100};
                                   file.frames[0].channels[0].dataLength = 1;
                               })),
         "", "CH1 has no sample period: dataLength is less than 2"},
        {"screen image: one point across the screen", "a.wfr",
         wavegen::GwfBytes(Gwf(2,
                               [](auto& file) {
                                   // 1 point per division × 1 division gives 1 point across the
                                   // screen, too few to space samples. The reason names the
                                   // product, not either factor.
                                   file.hPointsPerDiv = 1;
                                   file.hDivisions = 1;
                               })),
         "", "CH1 has no sample period: hPointsPerDiv × hDivisions is less than 2"},
        {"screen image: no points across a division", "a.wfr",
         wavegen::GwfBytes(Gwf(2, [](auto& file) { file.hPointsPerDiv = 0; })), "",
         "CH1 has no sample period: hPointsPerDiv is 0"},
    };
    // Cases reuse names such as a.sav, so each WriteBytes overwrites the previous case's file
    // before it is loaded.
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // Fresh messages and a fresh load target for each case, so nothing from an earlier file
        // carries over.
        RecordingUserMessages messages;
        LoadedWaveform loaded;
        // The formats give no failure for these fields: the file loads as in the application.
        ASSERT_TRUE(LoadFile(loaded, path, false, messages));
        // Frame 0, channel 0 is the only channel, since every builder makes one frame of one
        // channel; at() fails loudly if the load produced none.
        const WDChannelSetting& setting = loaded.document.frames.at(0).channels.at(0).Setting();
        const WFileInfo& info = loaded.document.info;
        // The sample-scale text also reads the file information, because some reasons name
        // file-level fields such as hDivisions or lengthFactor.
        EXPECT_EQ(MissingSampleScaleText(setting, info, ChannelScale::Voltage), c.voltage);
        EXPECT_EQ(MissingSampleScaleText(setting, info, ChannelScale::Time), c.time);
        // HasSampleScale must agree with the text: true exactly when no reason is given.
        EXPECT_EQ(HasSampleScale(setting, ChannelScale::Voltage), *c.voltage == '\0');
        EXPECT_EQ(HasSampleScale(setting, ChannelScale::Time), *c.time == '\0');
    }
}

// Pixel scales are checked on settings built directly, with no file. The sound setting has all
// four fields non-zero, and each case zeroes exactly one of them.
TEST(ChannelScalesTest, PixelScalesOfScreenImages) {
    WDChannelSetting sound;
    sound.name = "CH2";
    sound.voltsPerDiv = 1000000;
    sound.vPointsPerDiv = 25;
    sound.timePerDiv = 1000000;
    sound.hPointsPerDiv = 50;
    const struct {
        const char* what;
        std::function<void(WDChannelSetting&)> change;
        const char* voltage;
        const char* time;
    } cases[] = {
        {"both scales", [](WDChannelSetting&) {}, "", ""},
        {"no volts per division", [](WDChannelSetting& s) { s.voltsPerDiv = 0; },
         "CH2 has no voltage scale: voltsPerDiv is 0", ""},
        {"no rows per division", [](WDChannelSetting& s) { s.vPointsPerDiv = 0; },
         "CH2 has no voltage scale: vPointsPerDiv is 0", ""},
        {"no time per division", [](WDChannelSetting& s) { s.timePerDiv = 0; }, "",
         "CH2 has no sample period: timePerDiv is 0"},
        {"no columns per division", [](WDChannelSetting& s) { s.hPointsPerDiv = 0; }, "",
         "CH2 has no sample period: hPointsPerDiv is 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy per case, so each change starts from the sound setting rather than from the
        // previous case.
        WDChannelSetting setting = sound;
        c.change(setting);
        EXPECT_EQ(MissingPixelScaleText(setting, ChannelScale::Voltage), c.voltage);
        EXPECT_EQ(MissingPixelScaleText(setting, ChannelScale::Time), c.time);
        EXPECT_EQ(HasPixelScale(setting, ChannelScale::Voltage), *c.voltage == '\0');
        EXPECT_EQ(HasPixelScale(setting, ChannelScale::Time), *c.time == '\0');
    }
}

// The UI language is global state. English is restored before the assertion, so a failing check
// cannot leave later tests running in Chinese.
TEST(ChannelScalesTest, ReasonsInChinese) {
    WDChannelSetting setting;
    setting.name = "CH1";
    setting.voltsPerDiv = 1000000;
    SetUiLanguage(kLangChineseSimplified);
    const std::string text = MissingSampleScaleText(setting, WFileInfo{}, ChannelScale::Voltage);
    SetUiLanguage(kLangEnglish);
    // Only the prose is translated; the channel name and the field name stay as written. The
    // expected text shows that a default-constructed vPointsPerDiv reads as 0.
    EXPECT_EQ(text, "CH1 没有电压刻度: vPointsPerDiv 为 0");
}

} // namespace
