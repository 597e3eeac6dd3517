/*
 * Tests the loader that picks a waveform reader from a file's extension, loads the file into a
 * LoadedWaveform and maps each load failure to a user message. Each fixture test writes a
 * generated SAV byte image into a temporary directory and loads it through LoadFile or
 * OpenWaveformFile. Failures go to a RecordingUserMessages object, which counts file-layer reports
 * and message boxes separately. SetUp selects English first, so the box texts can be compared with
 * fixed English strings.
 */
#include "loader/FileLoader.h"

#include "formats/DatParser.h"
#include "formats/GeneralWaveFile.h"
#include "formats/RECParse.h"
#include "platform/Language.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"
#include "support/ModelReadback.h"
#include "support/TempDir.h"
#include "wavegen/SavWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(FileLoaderTest, FindExtensionTakesTheTextAfterTheLastDotOfTheName) {
    // The extension comes only from the last path segment: a dot in a directory name
    // ("/data.d/wave") gives "", a name ending in a dot gives "", and a name that starts with a
    // dot ("/data/.sav") still yields "sav".
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/data/wave.SAV", "SAV"}, {"/data/wave.tar.Rec", "Rec"}, {"notes.txt", "txt"},  {"/data/wave", ""},
        {"/data/wave.", ""},       {"/data.d/wave", ""},          {"/data/.sav", "sav"}, {"", ""},
        {"a.b/c.wfr", "wfr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindExtension(c.path), c.extension) << c.path;
    }
    EXPECT_EQ(FileNameOf("/data/wave.sav"), "wave.sav");
    EXPECT_EQ(FileNameOf("wave.sav"), "wave.sav");
    // FileNameOf keeps the text after the last slash, so a path that ends in a slash has an empty
    // name.
    EXPECT_EQ(FileNameOf("/data/"), "");
}

TEST(FileLoaderTest, ParserChoiceByExtensionIgnoresCase) {
    RecordingUserMessages messages;
    // None means CreateParserFor returned null, so all three casts below are null.
    enum Kind { None, Rec, Dat, Gwf };
    const struct {
        const char* path;
        Kind kind;
    } cases[] = {
        {"a.sav", Rec}, {"a.SAV", Rec}, {"a.tar.Rec", Rec}, {"a.rec", Rec},   {"a.dat", Dat},
        {"a.DAT", Dat}, {"a.uwr", Gwf}, {"a.wf", Gwf},      {"a.WFR", Gwf},   {"a.txt", None},
        {"a", None},    {"a.", None},   {"a.savx", None},   {"a.wfrr", None},
    };
    // The whole extension must match, ignoring case: "savx" and "wfrr" get no parser even though
    // they begin with known extensions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::unique_ptr<WFileParser> parser = CreateParserFor(FindExtension(c.path), messages);
        // Every parser is tested against all three classes, so a case passes only when exactly the
        // expected class, or no parser, was made.
        EXPECT_EQ(dynamic_cast<RECParse*>(parser.get()) != nullptr, c.kind == Rec);
        EXPECT_EQ(dynamic_cast<dat::KQMWFileParser*>(parser.get()) != nullptr, c.kind == Dat);
        EXPECT_EQ(dynamic_cast<wf::GeneralWaveFile*>(parser.get()) != nullptr, c.kind == Gwf);
    }
}

class LoadFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetUiLanguage(kLangEnglish); }

    // Builds two identical frames with one five-code channel each; firstCode lets a test tell
    // files apart.
    static wavegen::SavDescription Recording(int16_t firstCode) {
        wavegen::SavDescription d;
        wavegen::SavFrame frame;
        wavegen::SavChannel channel;
        channel.codes = {firstCode, 20, 30, 255, 40};
        frame.channels = {channel};
        d.frames = {frame, frame};
        return d;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.File(name);
        // EXPECT rather than ASSERT, so a failed write is reported but the path is still returned.
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

    TempDir m_dir;
    RecordingUserMessages m_messages;
};

TEST_F(LoadFileTest, ReplayBorrowsAndAnalysisCopies) {
    const std::string path = Write("rec.SAV", wavegen::SavBytes(Recording(10)));
    LoadedWaveform loaded;
    // The third argument true asks for a replay load.
    ASSERT_TRUE(LoadFile(loaded, path, true, m_messages));
    EXPECT_TRUE(loaded.asReplay);
    ASSERT_NE(dynamic_cast<RECParse*>(loaded.parser.get()), nullptr);
    ASSERT_EQ(loaded.document.frames.size(), 2u);
    const WDChannel& borrowed = loaded.document.frames[1].channels[0];
    // In a replay load the channel points into the parser's data and sees all five codes,
    // including 255 and the 40 after it.
    EXPECT_EQ(borrowed.Storage(), WDSampleStorage::Borrow);
    EXPECT_EQ(CodesOf(borrowed), (std::vector<int16_t>{10, 20, 30, 255, 40}));
    EXPECT_EQ(loaded.document.info.filePath, path);

    // The same LoadedWaveform is reused, so this load replaces the replay load just made.
    ASSERT_TRUE(LoadFile(loaded, path, false, m_messages));
    EXPECT_FALSE(loaded.asReplay);
    const WDChannel& copied = loaded.document.frames[1].channels[0];
    EXPECT_EQ(copied.Storage(), WDSampleStorage::Copy);
    // The copied channel stops before the 255 code and keeps only the three codes ahead of it.
    EXPECT_EQ(CodesOf(copied), (std::vector<int16_t>{10, 20, 30}));
    EXPECT_TRUE(m_messages.Empty());
}

TEST_F(LoadFileTest, FailuresShowTheirMessageAndKeepThePreviousFile) {
    const std::string good = Write("good.rec", wavegen::SavBytes(Recording(11)));
    wavegen::SavDescription badMagic = Recording(1);
    badMagic.magic = 0x1234;
    wavegen::SavDescription noFrames = Recording(1);
    noFrames.frames.clear();

    const struct {
        const char* what;
        std::string path;
        // fileFailures counts reports from the file layer; only the missing file produces one, and
        // it shows no box.
        std::optional<StringId> message; // none: no box
        size_t fileFailures;
    } cases[] = {
        {"wrong magic", Write("bad.sav", wavegen::SavBytes(badMagic)), StringId::IncorrectFile, 0},
        {"empty file", Write("empty.sav", ""), StringId::IncorrectFile, 0},
        {"no frames", Write("none.sav", wavegen::SavBytes(noFrames)), StringId::WaveformDataError, 0},
        {"truncated codes", Write("cut.rec", wavegen::SavBytes(Recording(1)).substr(0, 200)),
         StringId::WaveformDataError, 0},
        {"missing file", m_dir.File("missing.sav"), std::nullopt, 1},
        {"unknown extension", Write("wave.txt", wavegen::SavBytes(Recording(1))), std::nullopt, 0},
        {"no extension", Write("wave", wavegen::SavBytes(Recording(1))), std::nullopt, 0},
        {"trailing dot", Write("wave.", wavegen::SavBytes(Recording(1))), std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedWaveform loaded;
        // Each case starts from a good replay load, so the loaded state holds borrowed pointers
        // that the failed load must not disturb.
        ASSERT_TRUE(LoadFile(loaded, good, true, m_messages));
        const WFileParser* parser = loaded.parser.get();
        const int16_t* samples = loaded.document.frames[0].channels[0].Samples();
        // Clearing here means only messages from the failing load are counted below.
        m_messages.Clear();

        // The failing call asks for an analysis load, so any partial replacement would show as
        // asReplay turning false.
        EXPECT_FALSE(LoadFile(loaded, c.path, false, m_messages));

        // Everything of the previous file is still there and still readable: the borrowed codes point
        // into the parser that is still alive.
        EXPECT_EQ(loaded.parser.get(), parser);
        EXPECT_TRUE(loaded.asReplay);
        ASSERT_EQ(loaded.document.frames.size(), 2u);
        // Same pointer: the channel still borrows from the old parser, which is why that parser
        // has to stay alive.
        EXPECT_EQ(loaded.document.frames[0].channels[0].Samples(), samples);
        EXPECT_EQ(CodesOf(loaded.document.frames[0].channels[0]),
                  (std::vector<int16_t>{11, 20, 30, 255, 40}));
        EXPECT_EQ(loaded.document.info.filePath, good);

        EXPECT_EQ(m_messages.FileFailures().size(), c.fileFailures);
        if (!c.message) {
            EXPECT_TRUE(m_messages.Boxes().empty());
            continue;
        }
        ASSERT_EQ(m_messages.Boxes().size(), 1u);
        const MessageBoxRequest& box = m_messages.Boxes()[0];
        EXPECT_EQ(box.text,
                  c.message == StringId::IncorrectFile ? "Incorrect file!" : "Waveform data is error!");
        EXPECT_EQ(box.caption, "Scopeline");
        // Only the bits under 0xF0 are compared, so other flags can be set next to the icon.
        EXPECT_EQ(box.flags & 0xF0u, kMbIconExclamation);
        EXPECT_NE(box.flags & kMbSystemModal, 0u);
    }
}

TEST_F(LoadFileTest, EachFailureHasTheMessageTheApplicationShowsForIt) {
    constexpr uint32_t kWarning = kMbOk | kMbIconExclamation;
    const struct {
        const char* what;
        // The bool flags that no reader exists for the extension; with WFileResult::Ok it still
        // produces no message.
        LoadFailure failure;
        bool hasMessage;
        StringId textId;
        std::vector<std::string> details;
    } cases[] = {
        {"loaded", {false, WFileResult::Ok}, false, StringId{}, {}},
        {"the file layer reported it", {false, WFileResult::OpenFailed}, false, StringId{}, {}},
        {"no reader for the extension", {true, WFileResult::Ok}, false, StringId{}, {}},
        {"another format", {false, WFileResult::WrongFormat}, true, StringId::IncorrectFile, {}},
        {"damaged data", {false, WFileResult::DataError}, true, StringId::WaveformDataError, {}},
        {"a version the program cannot show",
         {false, WFileResult::UnsupportedVersion},
         true,
         StringId::IncorrectFile,
         {"unsupported format version"}},
        {"a data kind the program cannot show",
         {false, WFileResult::BadDataKind},
         true,
         StringId::IncorrectFile,
         {LoadFailureText({false, WFileResult::BadDataKind})}},
        {"a header size the program cannot show",
         {false, WFileResult::BadHeaderSize},
         true,
         StringId::IncorrectFile,
         {LoadFailureText({false, WFileResult::BadHeaderSize})}},
        {"no frames",
         {false, WFileResult::NoFrames},
         true,
         StringId::IncorrectFile,
         {LoadFailureText({false, WFileResult::NoFrames})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ok, OpenFailed and the no-reader case have no report. DataError maps to
        // WaveformDataError and every other result to IncorrectFile, with details only for the
        // version, data-kind, header-size and no-frames results.
        const std::optional<FailureMessage> report = LoadFailureReport(c.failure);
        ASSERT_EQ(report.has_value(), c.hasMessage);
        EXPECT_EQ(LoadFailureMessage(c.failure).empty(), !c.hasMessage);
        if (report) {
            EXPECT_EQ(*report, (FailureMessage{c.textId, c.details, kWarning}));
            // LoadFailureMessage is the loaded string for the report's text id, and empty when
            // there is no report.
            EXPECT_EQ(LoadFailureMessage(c.failure), LoadString(c.textId));
        }
    }
}

TEST_F(LoadFileTest, OpeningTellsTheFailureAndLeavesTheBoxToTheCaller) {
    LoadResult result;
    // 200 bytes of 'x' under a .sav name reach the reader and fail as WrongFormat. The message is
    // returned in result rather than shown, so m_messages stays empty.
    EXPECT_EQ(OpenWaveformFile(Write("bad.sav", std::string(200, 'x')), m_messages, result), nullptr);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.failure.result, WFileResult::WrongFormat);
    ASSERT_TRUE(result.message.has_value());
    EXPECT_EQ(result.message->Text(), "Incorrect file!");
    EXPECT_TRUE(m_messages.Empty());

    // The file layer's own report still goes to the messages; the result has no message of its own.
    EXPECT_EQ(OpenWaveformFile(m_dir.File("missing.rec"), m_messages, result), nullptr);
    EXPECT_EQ(result.failure.result, WFileResult::OpenFailed);
    EXPECT_FALSE(result.message.has_value());
    EXPECT_EQ(m_messages.FileFailures().size(), 1u);
    EXPECT_TRUE(m_messages.Boxes().empty());

    // A file that opens: no failure, no message.
    EXPECT_NE(OpenWaveformFile(Write("good.sav", wavegen::SavBytes(Recording(1))), m_messages, result),
              nullptr);
    // A loaded result converts to true and reports Loaded().
    EXPECT_TRUE(result);
    EXPECT_TRUE(result.Loaded());
    EXPECT_FALSE(result.message.has_value());
}

TEST_F(LoadFileTest, ASuccessfulLoadReplacesParserAndDocumentTogether) {
    LoadedWaveform loaded;
    ASSERT_TRUE(LoadFile(loaded, Write("one.sav", wavegen::SavBytes(Recording(11))), true, m_messages));
    wavegen::SavDescription second = Recording(12);
    // The second file has a single frame, so a frame count of one after the reload shows that the
    // document was replaced rather than merged.
    second.frames.resize(1);
    ASSERT_TRUE(LoadFile(loaded, Write("two.sav", wavegen::SavBytes(second)), true, m_messages));
    ASSERT_EQ(loaded.document.frames.size(), 1u);
    EXPECT_EQ(CodesOf(loaded.document.frames[0].channels[0]), (std::vector<int16_t>{12, 20, 30, 255, 40}));
    // fileName holds only the name part of the path that was written.
    EXPECT_EQ(loaded.document.info.fileName, "two.sav");
}

} // namespace
