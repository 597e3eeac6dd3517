// The export dialog's logic and the client view's handling of its Export click, driven as the desktop
// dialog drives them.

#include "export/ExportDataCfg.h"
#include "export/ExportRequest.h"

#include "appcore/NumberLocale.h"
#include "appcore/SettingsStore.h"
#include "platform/FolderLauncher.h"
#include "platform/Language.h"
#include "platform/StringTable.h"
#include "support/PortugueseLocale.h"
#include "wavegen/GwfSamples.h"

#include "BinaryReadback.h"
#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::ReadFile;
using exportfix::SavChannel;
using exportfix::Workspace;
using exportfix::WriteGwf;
using exportfix::WriteSav;

// Keeps the folders it was asked to show instead of starting anything, and answers with `answer`.
class RecordingLauncher : public FolderLauncher {
public:
    // Records each folder it is asked for and returns the preset answer, so a test can check what
    // the dialog asked and choose how the request turns out.
    FolderLaunch ShowFolder(const std::string& folder) override {
        folders.push_back(folder);
        return answer;
    }
    std::vector<std::string> folders;
    // Default-constructed unless a test sets it. Tests that expect a refusal set its outcome and
    // error before calling OpenFolder.
    FolderLaunch answer;
};

// The folder the dialog stores under the workspace section's CSV save-path key; none until an
// export succeeds.
std::optional<std::string> StoredFolder(const SettingsStore& settings) {
    return settings.GetString(settings::kWorkspaceSection, settings::kCsvSavePath);
}

// Members are constructed in declaration order, so settings, messages and launcher exist before
// the dialog is handed them. The tests then read the same objects the dialog acted on.
struct Dialog {
    // The CSV folder defaults to "/csv"; the dialog falls back to it when no folder is stored.
    explicit Dialog(std::set<int32_t> channels, std::string csvFolder = "/csv")
        : dialog(std::move(channels), settings, std::move(csvFolder), messages, launcher) {}

    InMemorySettingsStore settings;
    RecordingUserMessages messages;
    RecordingLauncher launcher;
    ExportDataCfg dialog;
};

TEST(ExportDataCfgTest, Initialisation) {
    // Entries follow the set's ascending order whatever order the ids are given in, and each is
    // named by its index plus one. {2, 0, 5} lists CH1, CH3, CH6, and the third entry keeps index
    // 5.
    Dialog d({2, 0, 5});
    d.dialog.Initialise();
    ASSERT_EQ(d.dialog.Entries().size(), 3u);
    EXPECT_EQ(d.dialog.Entries()[0].text, "CH1");
    EXPECT_EQ(d.dialog.Entries()[1].text, "CH3");
    EXPECT_EQ(d.dialog.Entries()[2].text, "CH6");
    EXPECT_EQ(d.dialog.Entries()[2].index, 5);
    EXPECT_EQ(d.dialog.ChosenPosition(), 0);
    EXPECT_EQ(d.dialog.ChosenChannel(), 0);
    EXPECT_TRUE(d.dialog.CheckAll());
    EXPECT_FALSE(d.dialog.ChannelListEnabled());
    EXPECT_FALSE(d.dialog.ExportTime());
    EXPECT_FALSE(d.dialog.TimeZeroMiddleVisible());
    EXPECT_TRUE(d.dialog.TimeZeroMiddle());
    EXPECT_EQ(d.dialog.Folder(), "/csv") << "nothing stored: the CSV folder";
    EXPECT_TRUE(d.dialog.FilePath().empty());

    // A stored folder replaces the CSV folder at the next Initialise, so settings are reread every
    // time the dialog is initialised.
    d.settings.SetString(settings::kWorkspaceSection, settings::kCsvSavePath, "/stored");
    d.dialog.Initialise();
    EXPECT_EQ(d.dialog.Folder(), "/stored");

    // With no channels the list is empty and the chosen channel is -1, not a valid index.
    Dialog empty({});
    empty.dialog.Initialise();
    EXPECT_TRUE(empty.dialog.Entries().empty());
    EXPECT_EQ(empty.dialog.ChosenChannel(), -1);
}

TEST(ExportDataCfgTest, ControlReactions) {
    Dialog d({0, 2});
    d.dialog.Initialise();
    // Position 1 of the list {0, 2} is channel 2, so position and channel differ here.
    d.dialog.SelectEntry(1);
    EXPECT_EQ(d.dialog.ChosenPosition(), 1);
    EXPECT_EQ(d.dialog.ChosenChannel(), 2);
    d.dialog.SelectEntry(2);
    // Position 2 is one past the two entries and -1 lies before them; neither call changes the
    // choice.
    d.dialog.SelectEntry(-1);
    EXPECT_EQ(d.dialog.ChosenChannel(), 2) << "positions outside the list change nothing";
    // Unchecking "all" is what enables the channel list.
    d.dialog.SetCheckAll(false);
    EXPECT_TRUE(d.dialog.ChannelListEnabled());
    d.dialog.SetExportTime(true);
    // The time-zero option is shown only while export time is on.
    EXPECT_TRUE(d.dialog.TimeZeroMiddleVisible());
}

TEST(ExportDataCfgTest, ExportClick) {
    Dialog d({0});
    d.dialog.Initialise();
    // Without a callback, Export returns false and shows no message.
    EXPECT_FALSE(d.dialog.Export()) << "no callback: nothing happens";
    EXPECT_TRUE(d.messages.Empty());

    std::vector<ExportCfgArgs> seen;
    bool succeed = false;
    // The callback copies the args before filling them in, so `seen` holds them exactly as the
    // dialog sent them. `succeed` decides whether a call returns ok with a path or fails.
    d.dialog.SetExportCallback([&](ExportDataCfg& sender, ExportCfgArgs& args) {
        EXPECT_EQ(&sender, &d.dialog);
        seen.push_back(args);
        args.ok = succeed;
        args.path = succeed ? "/csv/WAV_1.csv" : "";
    });

    // A failure has reported itself: nothing shown, nothing stored.
    d.dialog.SetExportTime(true);
    // First call: export time on and time-zero-middle off. The callback fails, so nothing follows.
    d.dialog.SetTimeZeroMiddle(false);
    EXPECT_FALSE(d.dialog.Export());
    EXPECT_TRUE(d.messages.Empty());
    EXPECT_FALSE(StoredFolder(d.settings));
    EXPECT_TRUE(d.dialog.FilePath().empty());

    // The time-zero value counts while hidden.
    d.dialog.SetExportTime(false);
    d.dialog.SetTimeZeroMiddle(true);
    // From here on the callback reports success with /csv/WAV_1.csv.
    succeed = true;
    EXPECT_TRUE(d.dialog.Export());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].exportTime);
    EXPECT_FALSE(seen[0].timeZeroMiddle);
    EXPECT_FALSE(seen[1].exportTime);
    EXPECT_TRUE(seen[1].timeZeroMiddle);
    EXPECT_FALSE(seen[1].ok) << "the callback gets ok false and an empty path";
    // On success the dialog keeps the returned path, shows exactly one box and stores the folder.
    EXPECT_EQ(d.dialog.FilePath(), "/csv/WAV_1.csv");
    ASSERT_EQ(d.messages.Boxes().size(), 1u);
    EXPECT_EQ(d.messages.Boxes()[0].text, "Export file ok!");
    // The success box uses the exclamation icon and is system modal.
    EXPECT_EQ(d.messages.Boxes()[0].flags, kMbIconExclamation | kMbSystemModal);
    EXPECT_EQ(StoredFolder(d.settings), "/csv");
}

TEST(ExportDataCfgTest, OpenFolder) {
    Dialog d({0});
    d.dialog.Initialise();
    // Before any successful export there is no path, so OpenFolder shows one box and never calls
    // the launcher.
    EXPECT_FALSE(d.dialog.OpenFolder());
    ASSERT_EQ(d.messages.Boxes().size(), 1u);
    EXPECT_EQ(d.messages.Boxes()[0].text, "Please export file, first!");
    EXPECT_TRUE(d.launcher.folders.empty());

    d.dialog.SetExportCallback([](ExportDataCfg&, ExportCfgArgs& args) {
        args.ok = true;
        args.path = "/data/csv/WAV_1.csv";
    });
    ASSERT_TRUE(d.dialog.Export());
    EXPECT_TRUE(d.dialog.OpenFolder());
    // The launcher gets the parent folder of the exported path: /data/csv for /data/csv/WAV_1.csv.
    EXPECT_EQ(d.launcher.folders, std::vector<std::string>{"/data/csv"});
}

// When the desktop cannot be asked, the user reads why and where the file is.
TEST(ExportDataCfgTest, OpenFolderSaysWhyNothingOpens) {
    struct Case {
        const char* what;
        FolderLaunch answer;
        std::string text;
    };
    // Each refusal has its own text. NoOpener names the missing program, its package and the
    // exported file. Failed names the folder and adds strerror of the error only when the error is
    // nonzero.
    const Case cases[] = {
        {"no xdg-open",
         {FolderLaunch::Outcome::NoOpener, 0},
         "The folder cannot be shown: xdg-open is not installed (Debian package xdg-utils). The exported "
         "file "
         "is:\n/data/csv/WAV_1.csv"},
        {"the folder is gone",
         {FolderLaunch::Outcome::Failed, ENOENT},
         "The folder cannot be shown:\n/data/csv\n" + std::string(std::strerror(ENOENT))},
        {"no reason to tell", {FolderLaunch::Outcome::Failed, 0}, "The folder cannot be shown:\n/data/csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d({0});
        d.dialog.Initialise();
        d.dialog.SetExportCallback([](ExportDataCfg&, ExportCfgArgs& args) {
            args.ok = true;
            args.path = "/data/csv/WAV_1.csv";
        });
        ASSERT_TRUE(d.dialog.Export());
        // Drops Export's success box, so the single box checked is OpenFolder's.
        d.messages.Clear();
        d.launcher.answer = c.answer;
        EXPECT_FALSE(d.dialog.OpenFolder());
        ASSERT_EQ(d.messages.Boxes().size(), 1u);
        EXPECT_EQ(d.messages.Boxes()[0].text, c.text);
        EXPECT_EQ(d.messages.Boxes()[0].flags, kMbIconExclamation | kMbSystemModal);
    }
    // With the Chinese string table, the same NoOpener refusal shows its translated text.
    SetUiLanguage(kLangChineseSimplified);
    Dialog d({0});
    d.dialog.SetExportCallback([](ExportDataCfg&, ExportCfgArgs& args) {
        args.ok = true;
        args.path = "/data/csv/WAV_1.csv";
    });
    ASSERT_TRUE(d.dialog.Export());
    d.launcher.answer = {FolderLaunch::Outcome::NoOpener, 0};
    EXPECT_FALSE(d.dialog.OpenFolder());
    // English is restored before the check, so a failing expectation cannot leave later tests in
    // Chinese.
    SetUiLanguage(kLangEnglish);
    EXPECT_EQ(
        d.messages.Boxes().back().text,
        "无法显示文件夹：未安装 xdg-open（Debian 软件包 xdg-utils）。导出的文件为：\n/data/csv/WAV_1.csv");
}

// xdg-open found on the PATH, or not; folders that cannot be shown are refused before anything starts.
TEST(ExportDataCfgTest, TheXdgOpenLauncher) {
    // `bin` will hold only the xdg-open script; `folder` is a real directory that also holds a
    // plain file for the ENOTDIR case.
    TempDir bin;
    TempDir folder;
    const std::string marker = folder.File("shown.txt");
    const std::string file = folder.File("plain.csv");
    ASSERT_TRUE(WriteBytes(file, "x"));
    // getenv returns null when PATH is unset; an empty string is restored in that case.
    const char* savedPath = std::getenv("PATH");
    const std::string oldPath = savedPath != nullptr ? savedPath : "";
    struct Case {
        const char* what;
        bool opener;
        std::string folder;
        FolderLaunch::Outcome outcome;
        int error;
    };
    // The script is present in all three Failed cases, so their refusal comes from the folder. An
    // empty or removed folder gives ENOENT, and a regular file gives ENOTDIR.
    const Case cases[] = {
        {"no xdg-open on the PATH", false, folder.Path(), FolderLaunch::Outcome::NoOpener, 0},
        {"xdg-open on the PATH", true, folder.Path(), FolderLaunch::Outcome::Started, 0},
        {"no folder", true, "", FolderLaunch::Outcome::Failed, ENOENT},
        {"a folder that is gone", true, folder.File("gone"), FolderLaunch::Outcome::Failed, ENOENT},
        {"a file", true, file, FolderLaunch::Outcome::Failed, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's script, so the first case finds no opener and each later
        // case writes a new one. remove fails quietly when there is nothing to remove.
        std::remove(bin.File("xdg-open").c_str());
        if (c.opener) {
            // A stand-in that notes the folder it was given, in a file that appears whole: the test reads it
            // while the stand-in may still be running.
            ASSERT_TRUE(WriteBytes(bin.File("xdg-open"), "#!/bin/sh\nprintf %s \"$1\" > '" + marker +
                                                             ".part' && /bin/mv '" + marker + ".part' '" +
                                                             marker + "'\n"));
            // PATH lookup finds only executable files, so the script needs its execute bits.
            ASSERT_EQ(::chmod(bin.File("xdg-open").c_str(), 0755), 0);
        }
        // PATH holds only `bin`, so the script is the only xdg-open the launcher can find. PATH is
        // restored right after ShowFolder, before any expectation runs.
        setenv("PATH", bin.Path().c_str(), 1);
        XdgOpenLauncher launcher;
        const FolderLaunch launch = launcher.ShowFolder(c.folder);
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(launch.outcome, c.outcome);
        EXPECT_EQ(launch.error, c.error);
        // Ok() is true for the Started outcome only.
        EXPECT_EQ(launch.Ok(), c.outcome == FolderLaunch::Outcome::Started);
        if (launch.Ok()) {
            // xdg-open runs in the background: wait for its note before the next case replaces the stand-in,
            // which would leave the background start nothing to run.
            std::optional<std::string> shown;
            // Polls every 10 ms, up to 3000 times (30 s). The read is assigned inside the
            // condition, so the loop stops as soon as the marker exists.
            for (int i = 0; i < 3000 && !(shown = ReadFile(marker)); ++i) {
                ::usleep(10000);
            }
            // The script received exactly the folder that was passed in.
            EXPECT_EQ(shown, c.folder);
        }
    }
}

// The client view's side: the dialog's choice, the timestamp name in its folder, the frame on screen.
class ExportRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One frame of three channels with two codes each. With volts as (code − 128) × 40 mV,
        // channel 0 gives 1 and −1, channel 1 gives 2 and −2, and channel 2 gives 0 and 0.
        const std::string path = WriteSav(files, "three.sav", [] {
            wavegen::SavDescription file;
            wavegen::SavFrame frame;
            frame.channels = {SavChannel(0, {153, 103}), SavChannel(1, {178, 78}), SavChannel(2, {128, 128})};
            file.frames.push_back(std::move(frame));
            return file;
        }());
        ASSERT_TRUE(ws.analysis.LoadFile(path, false));
        // The client view gives the dialog the channels shown when it opens.
        cfg.emplace(ws.analysis.GetChannelIds(), settings, "/csv", ws.messages, launcher);
        ExportDataCfg& dialog = *cfg;
        dialog.Initialise();
        // Sends the files into `out` instead of the "/csv" fallback.
        dialog.SetFolder(out.Path());
        // The callback runs the client view's request with the fixed `now`, so file names are
        // predictable.
        dialog.SetExportCallback([this](ExportDataCfg& sender, ExportCfgArgs& args) {
            RunExportRequest(ws.analysis, sender, args, ws.messages, now);
        });
    }

    TempDir files;
    TempDir out;
    Workspace ws;
    InMemorySettingsStore settings;
    RecordingLauncher launcher;
    // Empty until SetUp has loaded the file, because the dialog needs the channel ids known only
    // then. Tests re-emplace it when the view changes.
    std::optional<ExportDataCfg> cfg;
    ExportDataCfg& Cfg() { return *cfg; }
    // The file stem joins these six fields without zero padding, as the expected names below show.
    LocalTime now{2018, 5, 10, 9, 5, 3};
};

TEST_F(ExportRequestTest, CheckAllExportsEveryShownChannel) {
    ASSERT_TRUE(Cfg().Export());
    // The stem comes from `now`, and the file is placed in the dialog's folder.
    EXPECT_EQ(Cfg().FilePath(), out.File("WAV_2018510953.csv"));
    // Without export time there is one value column per channel, headed CH_ plus the index plus
    // one, and each line ends in CR LF.
    EXPECT_EQ(ReadFile(Cfg().FilePath()),
              "CH_1,CH_2,CH_3\r\n1.000000,2.000000,0.000000\r\n-1.000000,-2.000000,0.000000\r\n");
    // A successful export stores the folder it wrote to.
    EXPECT_EQ(StoredFolder(settings), out.Path());
}

TEST_F(ExportRequestTest, TheChosenChannelAloneEvenWhileAllAreShown) {
    // With "all" unchecked, only the chosen entry is exported: position 1 is channel 1, headed
    // CH_2.
    Cfg().SetCheckAll(false);
    Cfg().SelectEntry(1);
    Cfg().SetExportTime(true);
    // With time-zero-middle off, times start at 0 and step by 20 µs, so CH_2_us holds 0 and 20
    // beside the volts 2 and −2.
    Cfg().SetTimeZeroMiddle(false);
    ASSERT_TRUE(Cfg().Export());
    EXPECT_EQ(ReadFile(Cfg().FilePath()), "CH_2_us,CH_2_v\r\n0.000000,2.000000\r\n20.000000,-2.000000\r\n");
}

// A general wave file may number a channel -1: chosen alone, it is exported alone, as any other channel.
TEST(ExportRequestChannels, AChannelNumberedMinusOneIsExportedAlone) {
    TempDir files;
    TempDir out;
    wavegen::GwfDescription file;
    wavegen::GwfFrame frame;
    // Two channels numbered -1 and 1 with identical codes. In the id set -1 sorts first, so entry
    // 0 is channel -1.
    for (const int8_t index : {int8_t{-1}, int8_t{1}}) {
        wavegen::GwfChannel channel;
        channel.index = index;
        channel.codes = {128, 153, 103};
        frame.channels.push_back(channel);
    }
    file.frames.push_back(frame);
    const std::string path = files.File("minus.wf");
    ASSERT_TRUE(WriteBytes(path, wavegen::GwfBytes(file)));
    Workspace ws;
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    InMemorySettingsStore settings;
    RecordingLauncher launcher;
    ExportDataCfg cfg(ws.analysis.GetChannelIds(), settings, "/csv", ws.messages, launcher);
    cfg.Initialise();
    cfg.SetFolder(out.Path());
    cfg.SetExportCallback([&](ExportDataCfg& sender, ExportCfgArgs& args) {
        RunExportRequest(ws.analysis, sender, args, ws.messages, LocalTime{2018, 5, 10, 9, 5, 3});
    });
    cfg.SetCheckAll(false);
    cfg.SelectEntry(0);
    // The chosen channel really is -1, so the export below cannot mean "all channels".
    ASSERT_EQ(cfg.ChosenChannel(), -1);
    ASSERT_TRUE(cfg.Export());
    const std::optional<std::string> written = ReadFile(cfg.FilePath());
    ASSERT_TRUE(written.has_value());
    const std::string header = written->substr(0, written->find("\r\n"));
    // A header without a comma means a single column. Channel 1, headed CH_2, was not written
    // beside it.
    EXPECT_EQ(header.find(','), std::string::npos) << "one column only: " << header;
    EXPECT_EQ(header.find("CH_2"), std::string::npos) << header;
}

TEST_F(ExportRequestTest, ASecondExportInTheSameSecondGetsANumber) {
    // Both exports share `now`. The second finds the name taken and gets _2 appended, and each
    // shows its own success box.
    ASSERT_TRUE(Cfg().Export());
    ASSERT_TRUE(Cfg().Export());
    EXPECT_EQ(Cfg().FilePath(), out.File("WAV_2018510953_2.csv"));
    EXPECT_EQ(FolderNames(out.Path()),
              (std::vector<std::string>{"WAV_2018510953.csv", "WAV_2018510953_2.csv"}));
    EXPECT_EQ(ws.messages.Boxes().size(), 2u);
}

TEST_F(ExportRequestTest, FoldersThatDoNotExist) {
    struct Case {
        const char* what;
        std::string folder;
        std::string reportedPath;
    };
    // A removed folder reports the full path it tried; an empty folder reports the bare file name.
    const Case cases[] = {
        {"a removed folder", out.File("gone"), out.File("gone/WAV_2018510953.csv")},
        {"no folder at all", "", "WAV_2018510953.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws.messages.Clear();
        Cfg().SetFolder(c.folder);
        // The file cannot be opened (ENOENT). One file failure is reported instead of a box, no
        // folder is stored, and the dialog keeps no path.
        EXPECT_FALSE(Cfg().Export());
        EXPECT_TRUE(ws.messages.Boxes().empty()) << "no \"Export file ok!\"";
        ASSERT_EQ(ws.messages.FileFailures().size(), 1u);
        EXPECT_EQ(ws.messages.FileFailures()[0].operation, FileOperation::Open);
        EXPECT_EQ(ws.messages.FileFailures()[0].path, c.reportedPath);
        EXPECT_EQ(ws.messages.FileFailures()[0].reason, std::strerror(ENOENT));
        EXPECT_FALSE(StoredFolder(settings));
        EXPECT_TRUE(Cfg().FilePath().empty());
    }
    // Neither case created anything in `out`.
    EXPECT_TRUE(FolderNames(out.Path()).empty());
}

// In the filtered views the list names each filtered copy as the file will head it, and an entry exports the
// channel it names.
TEST_F(ExportRequestTest, FilteredCopiesAreListedByTheNameTheFileCarries) {
    ws.analysis.ApplyFilter(FilterType::LowPass, 10.0f, 1.0f, {}, {});
    struct Case {
        const char* view;
        std::function<void()> show;
        std::vector<std::string> texts;
    };
    // The contrast view lists the three originals and then their filtered copies; the single view
    // lists the filtered copies only.
    const Case cases[] = {
        {"contrast",
         [this] { ws.analysis.ShowFilterContrast(); },
         {"CH1", "CH2", "CH3", "Filter_CH_1", "Filter_CH_2", "Filter_CH_3"}},
        {"single", [this] { ws.analysis.ShowFilterSingle(); }, {"Filter_CH_1", "Filter_CH_2", "Filter_CH_3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        c.show();
        // A fresh dialog for each view, because the shown channel ids change with the view. The
        // names are given before Initialise, so the entries carry the names the file will use.
        cfg.emplace(ws.analysis.GetChannelIds(), settings, out.Path(), ws.messages, launcher);
        Cfg().SetChannelNames(ws.analysis.GetChannelNames());
        Cfg().Initialise();
        Cfg().SetFolder(out.Path());
        Cfg().SetExportCallback([this](ExportDataCfg& sender, ExportCfgArgs& args) {
            RunExportRequest(ws.analysis, sender, args, ws.messages, now);
        });
        std::vector<std::string> texts;
        for (const ExportChannelEntry& entry : Cfg().Entries()) {
            texts.push_back(entry.text);
        }
        EXPECT_EQ(texts, c.texts);
        // The last entry alone: its column is headed by the entry's text.
        Cfg().SetCheckAll(false);
        // The last position in the list, i.e. the last filtered copy in both views.
        Cfg().SelectEntry(int32_t(texts.size()) - 1);
        ASSERT_TRUE(Cfg().Export());
        const std::string text = ReadFile(Cfg().FilePath()).value_or("");
        // Without export time the header is a single column, read up to the first CR, and it must
        // equal the entry's text.
        EXPECT_EQ(text.substr(0, text.find('\r')), texts.back());
    }
}

// The application's number format: on a Portuguese system the numbers get a decimal comma and quotes.
TEST_F(ExportRequestTest, PortugueseSystems) {
    ScopedPortugueseLocale locale;
    // Without the pt_BR locale the test stops here rather than checking English output.
    ASSERT_TRUE(locale.Available()) << "no pt_BR locale: localedef or the locales package is missing";
    SetPortugueseMode(1);
    ASSERT_TRUE(ApplyNumberFormat(1));
    Cfg().SetCheckAll(false);
    const bool exported = Cfg().Export();
    // The modes are reset before the ASSERT, so a failed export cannot leave the Portuguese format
    // in place for later tests.
    SetPortugueseMode(0);
    ApplyNumberFormat(0);
    ASSERT_TRUE(exported);
    // With "all" unchecked and position 0, only CH_1 is written. The values 1 and −1 get a decimal
    // comma and are quoted, so the comma is not read as a field separator.
    EXPECT_EQ(ReadFile(Cfg().FilePath()), "CH_1\r\n\"1,000000\"\r\n\"-1,000000\"\r\n");
}

// The format and its option: each option is usable, and sent, with its own format only; the time options
// with CSV only, whatever their boxes hold.
TEST(ExportDataCfgTest, FormatsAndTheirOptions) {
    struct Case {
        ExportFormat format;
        bool timeOptions;
        bool compress;
        bool volts;
    };
    // Each format enables one thing: CSV the time options, HDF5 Compress, NumPy Volts.
    const Case cases[] = {
        {ExportFormat::Csv, true, false, false},
        {ExportFormat::Hdf5, false, true, false},
        {ExportFormat::Npy, false, false, true},
    };
    Dialog fresh({0});
    fresh.dialog.Initialise();
    EXPECT_EQ(fresh.dialog.Format(), ExportFormat::Csv) << "CSV first";
    EXPECT_FALSE(fresh.dialog.Compress());
    EXPECT_FALSE(fresh.dialog.Volts());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        Dialog d({0});
        d.dialog.Initialise();
        std::vector<ExportCfgArgs> seen;
        d.dialog.SetExportCallback([&](ExportDataCfg&, ExportCfgArgs& args) { seen.push_back(args); });
        // Every box is switched on before the format is chosen, so the sent args show which values
        // the format lets through.
        d.dialog.SetExportTime(true);
        d.dialog.SetTimeZeroMiddle(true); // as the dialog starts: it would shift a screen image's times
        d.dialog.SetCompress(true);
        d.dialog.SetVolts(true);
        d.dialog.SetFormat(c.format);
        EXPECT_EQ(d.dialog.TimeOptionsEnabled(), c.timeOptions);
        EXPECT_EQ(d.dialog.CompressEnabled(), c.compress);
        EXPECT_EQ(d.dialog.VoltsEnabled(), c.volts);
        // The return value is ignored: this callback leaves ok false, and only the args sent
        // matter here.
        d.dialog.Export();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].format, c.format);
        EXPECT_EQ(seen[0].exportTime, c.timeOptions);
        EXPECT_EQ(seen[0].timeZeroMiddle, c.timeOptions) << "greyed for the format, it has no effect";
        EXPECT_EQ(seen[0].compress, c.compress);
        EXPECT_EQ(seen[0].volts, c.volts);
        // With no range source, the whole record is sent.
        EXPECT_EQ(seen[0].range, ExportRangeChoice::Whole);
        // The boxes keep what the user set, for a return to their format.
        EXPECT_TRUE(d.dialog.ExportTime());
        EXPECT_TRUE(d.dialog.Compress());
        EXPECT_TRUE(d.dialog.Volts());
    }
}

// A range can be chosen when the workspace showed it as the dialog was initialised; a range that is gone at
// the next initialisation gives way to the whole record.
TEST(ExportDataCfgTest, RangesExistAsTheWorkspaceShowedThem) {
    // Gates in seconds: cursors from 1 to 2 ms, zoom from 3 to 5 ms.
    const TimeGate cursors{1e-3, 2e-3};
    const TimeGate zoom{3e-3, 5e-3};
    struct Case {
        const char* what;
        ExportRanges ranges;
        bool cursors;
        bool zoom;
    };
    const Case cases[] = {
        {"neither", {}, false, false},
        {"cursors", {cursors, std::nullopt}, true, false},
        {"zoom", {std::nullopt, zoom}, false, true},
        {"both", {cursors, zoom}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d({0});
        ExportRanges shown = c.ranges;
        // Captures `shown` by reference, so clearing it below changes what the next Initialise
        // sees.
        d.dialog.SetRangeSource([&shown] { return shown; });
        d.dialog.Initialise();
        EXPECT_EQ(d.dialog.Range(), ExportRangeChoice::Whole) << "the whole record first";
        EXPECT_TRUE(d.dialog.RangeEnabled(ExportRangeChoice::Whole));
        EXPECT_EQ(d.dialog.RangeEnabled(ExportRangeChoice::Cursors), c.cursors);
        EXPECT_EQ(d.dialog.RangeEnabled(ExportRangeChoice::Zoom), c.zoom);
        std::vector<ExportRangeChoice> sent;
        d.dialog.SetExportCallback([&](ExportDataCfg&, ExportCfgArgs& args) { sent.push_back(args.range); });
        // Resets to Whole before each choice. A refused choice then leaves Whole, not the previous
        // pick.
        for (const ExportRangeChoice choice : {ExportRangeChoice::Cursors, ExportRangeChoice::Zoom}) {
            d.dialog.SelectRange(ExportRangeChoice::Whole);
            d.dialog.SelectRange(choice);
            d.dialog.Export();
            // A choice that is not enabled is sent as Whole.
            EXPECT_EQ(sent.back(), d.dialog.RangeEnabled(choice) ? choice : ExportRangeChoice::Whole);
        }
        // Gone at the next opening: the whole record again.
        shown = {};
        // The source is read again at Initialise. Ranges that are now gone are disabled and the
        // choice falls back to Whole.
        d.dialog.Initialise();
        EXPECT_EQ(d.dialog.Range(), ExportRangeChoice::Whole);
        EXPECT_FALSE(d.dialog.RangeEnabled(ExportRangeChoice::Cursors));
        EXPECT_FALSE(d.dialog.RangeEnabled(ExportRangeChoice::Zoom));
    }
    // The chosen range's times, as the dialog shows them beside the list.
    Dialog shown({0});
    shown.dialog.SetRangeSource([] { return ExportRanges{TimeGate{0.0, 2.5e-3}, TimeGate{1e-6, 40e-6}}; });
    shown.dialog.Initialise();
    // Whole shows no times. A gate is shown as start … end, each scaled to a unit: 0 as 0s, 2.5e-3
    // as 2.5ms, 1e-6 as 1μs.
    EXPECT_EQ(shown.dialog.RangeText(), "");
    shown.dialog.SelectRange(ExportRangeChoice::Cursors);
    EXPECT_EQ(shown.dialog.RangeText(), "0s … 2.5ms");
    shown.dialog.SelectRange(ExportRangeChoice::Zoom);
    EXPECT_EQ(shown.dialog.RangeText(), "1μs … 40μs");

    Dialog without({0});
    without.dialog.Initialise();
    // Without a range source, no choice other than Whole can be selected.
    without.dialog.SelectRange(ExportRangeChoice::Zoom);
    EXPECT_EQ(without.dialog.Range(), ExportRangeChoice::Whole) << "no source: the whole record only";
}

// The lines of a CSV text, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at each CR LF. A trailing CR LF yields no empty last line, so "a\r\nb\r\n" and
    // "a\r\nb" both give {"a", "b"}.
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        // With no further CR LF, the rest of the text is the last line and the loop ends.
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The client view's side with a range: 700 samples of CH1 and 350 of CH2, 20 µs apart (14 ms and 7 ms), in
// the headless 860 x 500 window, whose plot spans columns 60 … 820.
class RangeRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ramp.resize(700);
        for (size_t i = 0; i < ramp.size(); ++i) {
            // Codes run 28 … 227 and repeat every 200 samples, so every sample's code is known
            // from its row.
            ramp[i] = int16_t(28 + i % 200);
        }
        const std::string path = WriteSav(files, "two.sav", [&] {
            wavegen::SavDescription file;
            wavegen::SavFrame frame;
            // CH2 is the first half of CH1: 350 samples, 7 ms.
            frame.channels = {SavChannel(0, ramp),
                              SavChannel(1, std::vector<int16_t>(ramp.begin(), ramp.begin() + 350))};
            file.frames.push_back(std::move(frame));
            return file;
        }());
        ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    }
    // Opens the dialog as the client view does, with the range chosen, and exports.
    ExportResult Export(ExportRangeChoice range, ExportFormat format = ExportFormat::Csv,
                        bool formatOption = false, const TempDir* folder = nullptr) {
        const std::string path = folder != nullptr ? folder->Path() : out.Path();
        ExportDataCfg dialog(ws.analysis.GetChannelIds(), settings, path, ws.messages, launcher);
        // Ranges come from the workspace at Initialise, as the client view supplies them.
        dialog.SetRangeSource([this] { return AvailableRanges(ws.analysis); });
        dialog.Initialise();
        dialog.SetFolder(path);
        // Export time is on, so every row carries its time and can be matched with the whole
        // record's rows.
        dialog.SetExportTime(true);
        dialog.SetFormat(format);
        // `formatOption` sets both boxes; the dialog sends only the one its format enables.
        dialog.SetCompress(formatOption);
        dialog.SetVolts(formatOption);
        dialog.SelectRange(range);
        // Checks that the range was enabled; a disabled one would have stayed Whole.
        EXPECT_EQ(dialog.Range(), range);
        ExportResult result;
        // Keeps RunExportRequest's result, including its failure kind and detail, for the caller.
        dialog.SetExportCallback([&](ExportDataCfg& sender, ExportCfgArgs& args) {
            result = RunExportRequest(ws.analysis, sender, args, ws.messages, now);
        });
        dialog.Export();
        return result;
    }
    void Drag(int32_t x0, int32_t x1) {
        // y = 200 lies inside the plot. Button down, move with the button held, then up: a drag
        // from x0 to x1.
        ws.window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x0, 200));
        ws.window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x1, 200));
        ws.window.SendMessage(WM_LBUTTONUP, 0, MakeLParam(x1, 200));
    }
    void Click(int32_t x) {
        ws.window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, 200));
        ws.window.SendMessage(WM_LBUTTONUP, 0, MakeLParam(x, 200));
    }
    // The whole record's export of the same channels, and its data lines whose times lie in `gate` (row i
    // at i x 20 µs): what a range export must hold.
    std::vector<std::string> WholeLinesIn(const TimeGate& gate) {
        // A separate folder, so the reference export adds no file to `out`.
        TempDir wholeDir;
        ExportDataCfg dialog(ws.analysis.GetChannelIds(), settings, wholeDir.Path(), ws.messages, launcher);
        dialog.Initialise();
        dialog.SetFolder(wholeDir.Path());
        dialog.SetExportTime(true);
        std::string written;
        dialog.SetExportCallback([&](ExportDataCfg& sender, ExportCfgArgs& args) {
            RunExportRequest(ws.analysis, sender, args, ws.messages, now);
            // Reads back the path that RunExportRequest filled in.
            written = ReadFile(args.path).value_or("");
        });
        EXPECT_TRUE(dialog.Export());
        const std::vector<std::string> whole = Lines(written);
        // The header line comes first, then only the rows inside the gate.
        std::vector<std::string> lines = {whole.at(0)};
        // Line row + 1 holds the sample at row × 20 µs. A 1e-12 s slack keeps a sample lying
        // exactly on a gate edge despite rounding in the product.
        for (size_t row = 0; row + 1 < whole.size(); ++row) {
            const double time = double(row) * 20e-6;
            if (time >= gate.start - 1e-12 && time <= gate.end + 1e-12) {
                lines.push_back(whole[row + 1]);
            }
        }
        return lines;
    }

    std::vector<int16_t> ramp; // CH1's codes; CH2 holds the first 350
    TempDir files;
    TempDir out;
    Workspace ws;
    InMemorySettingsStore settings;
    RecordingLauncher launcher;
    LocalTime now{2018, 5, 10, 9, 5, 3};
};

TEST_F(RangeRequestTest, TheZoomWindowExportsTheWholeRecordsRowsInIt) {
    ws.analysis.SelectChannel(ChannelChoice::One(0));
    ws.analysis.SetZoomAxis(ZoomAxis::X);
    struct Case {
        const char* what;
        int32_t x0, x1;
    };
    const Case cases[] = {
        {"inside the record", 200, 400},
        {"to the record's end", 440, 850},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each drag starts from the unzoomed view, so the two windows do not nest.
        ws.analysis.ZoomReset();
        ws.analysis.SetZoomAxis(ZoomAxis::X);
        // Column 850 is past the plot's right edge at 820, so the second window reaches the
        // record's end.
        Drag(c.x0, c.x1);
        const std::optional<TimeGate> gate = ws.analysis.ZoomGate();
        ASSERT_TRUE(gate);
        const std::vector<std::string> expected = WholeLinesIn(*gate);
        ws.messages.Clear();
        const ExportResult result = Export(ExportRangeChoice::Zoom);
        ASSERT_TRUE(result.Ok()) << int(result.failure) << " " << result.detail;
        EXPECT_EQ(Lines(ReadFile(result.path).value_or("")), expected);
        // More than 100 rows, so the window holds a real stretch of samples.
        EXPECT_GT(expected.size(), 100u);
        EXPECT_EQ(ws.messages.Boxes().back().text, "Export file ok!");
    }
}

TEST_F(RangeRequestTest, TheCursorsExportTheWholeRecordsRowsBetweenThem) {
    // Only CH2 is shown, in measure mode, so the cursors belong to one channel. Two clicks place
    // the two cursors, the right one first.
    ws.analysis.SelectChannel(ChannelChoice::One(1));
    ws.analysis.SetMouseMode(MouseMode::Measure);
    Click(700);
    Click(300);
    const std::optional<TimeGate> gate = ws.analysis.CursorGate();
    ASSERT_TRUE(gate);
    // The cursor range offered to the dialog is the view's own cursor gate.
    EXPECT_EQ(AvailableRanges(ws.analysis).cursors->start, gate->start);
    const std::vector<std::string> expected = WholeLinesIn(*gate);
    const ExportResult result = Export(ExportRangeChoice::Cursors);
    ASSERT_TRUE(result.Ok()) << int(result.failure) << " " << result.detail;
    EXPECT_EQ(Lines(ReadFile(result.path).value_or("")), expected);
    EXPECT_GT(expected.size(), 100u);
}

// Several channels shown: the view hides the cursors (their read-out names one channel), so there is no
// cursor range to offer; the zoom window is every trace's and is offered.
TEST_F(RangeRequestTest, SeveralChannelsShownOfferTheZoomWindowOnly) {
    // Both channels are shown. Even after a click in measure mode, no cursor range is offered.
    ws.analysis.SetMouseMode(MouseMode::Measure);
    Click(300);
    EXPECT_FALSE(AvailableRanges(ws.analysis).cursors);
    ws.analysis.SetZoomAxis(ZoomAxis::X);
    Drag(100, 200);
    const ExportRanges ranges = AvailableRanges(ws.analysis);
    EXPECT_FALSE(ranges.cursors);
    ASSERT_TRUE(ranges.zoom);
    const std::vector<std::string> expected = WholeLinesIn(*ranges.zoom);
    const ExportResult result = Export(ExportRangeChoice::Zoom);
    ASSERT_TRUE(result.Ok()) << int(result.failure) << " " << result.detail;
    EXPECT_EQ(Lines(ReadFile(result.path).value_or("")), expected);
    // Both channels are written, each with its time column.
    EXPECT_EQ(expected.front(), "CH_1_us,CH_1_v,CH_2_us,CH_2_v");
}

// A zoom window beyond CH2's 7 ms: nothing is written in any format, and the message says why, naming the
// channel.
TEST_F(RangeRequestTest, ARefusedRangeWritesNothingAndSaysWhy) {
    ws.analysis.SetZoomAxis(ZoomAxis::X);
    // The assertions below check that this window ends past CH2's 7 ms, which is what makes it
    // refused.
    Drag(600, 700);
    ASSERT_TRUE(ws.analysis.ZoomGate());
    ASSERT_GT(ws.analysis.ZoomGate()->end, 7e-3);
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Hdf5, ExportFormat::Npy}) {
        SCOPED_TRACE(int(format));
        ws.messages.Clear();
        const ExportResult result = Export(ExportRangeChoice::Zoom, format);
        EXPECT_EQ(result.failure, ExportFailure::RangeRefused);
        // Nothing is created in `out` for any format, not even the NumPy folder.
        EXPECT_TRUE(FolderNames(out.Path()).empty());
        EXPECT_FALSE(StoredFolder(settings)) << "no success: the folder is not stored";
        ASSERT_EQ(ws.messages.Boxes().size(), 1u) << "the reason, and no \"Export file ok!\"";
        const std::string& text = ws.messages.Boxes()[0].text;
        // rfind at position 0 checks that the text starts with this prefix.
        EXPECT_EQ(text.rfind("The range cannot be exported:\nthe range does not lie within the record\n", 0),
                  0u)
            << text;
        EXPECT_NE(text.find("CH2"), std::string::npos) << text;
    }

    SetUiLanguage(kLangChineseSimplified);
    ws.messages.Clear();
    Export(ExportRangeChoice::Zoom);
    // English is restored before the assertions, so a failure cannot leave later tests in Chinese.
    SetUiLanguage(kLangEnglish);
    ASSERT_EQ(ws.messages.Boxes().size(), 1u);
    const std::string& chinese = ws.messages.Boxes()[0].text;
    EXPECT_EQ(chinese.rfind("无法导出该范围：\n范围不在记录之内\n范围的终点 ", 0), 0u) << chinese;
    EXPECT_NE(chinese.find("超出了 CH2 记录的末尾"), std::string::npos)
        << "the reason in Chinese too: " << chinese;
}

// Cursors between two samples hold none: said, as the user could not guess it.
TEST_F(RangeRequestTest, ARangeBetweenTwoSamplesSaysSo) {
    ws.analysis.SelectChannel(ChannelChoice::One(0));
    ws.analysis.SetZoomAxis(ZoomAxis::X);
    Drag(60, 120); // about 55 samples over the 760 columns, 14 columns apart
    ws.analysis.SetMouseMode(MouseMode::Measure);
    // A reference to the view's cursors, so each loop pass reads their current positions.
    const WaveSelect& cursors = ws.analysis.TimeView().Cursors();
    // Cursor 2 dragged ever closer to cursor 1 until no sample lies between them.
    const int32_t first = cursors.Value1().point.x;
    // The gap shrinks from 13 columns to 1. At about 13.8 columns per sample (760 / 55), any of
    // these gaps may fall between two samples.
    for (int32_t gap = 13; gap > 0; --gap) {
        const int32_t from = cursors.Value2().point.x;
        ws.window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(from, 200));
        ws.window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(first + gap, 200));
        ws.window.SendMessage(WM_LBUTTONUP, 0, MakeLParam(first + gap, 200));
        const std::optional<TimeGate> gate = ws.analysis.CursorGate();
        ASSERT_TRUE(gate);
        // No sample lies between the cursors when the last sample at or before the end comes
        // before the first sample at or after the start. Start 2.01 ms and end 2.015 ms give
        // floor(100.75) = 100 < ceil(100.5) = 101.
        if (std::floor(gate->end / 20e-6) < std::ceil(gate->start / 20e-6)) {
            ws.messages.Clear();
            const ExportResult result = Export(ExportRangeChoice::Cursors);
            EXPECT_EQ(result.failure, ExportFailure::NoSamples);
            EXPECT_TRUE(FolderNames(out.Path()).empty());
            ASSERT_EQ(ws.messages.Boxes().size(), 1u);
            EXPECT_EQ(ws.messages.Boxes()[0].text,
                      "The range cannot be exported:\nthe range holds no samples.");
            return;
        }
    }
    // Reached only when every gap still held a sample.
    FAIL() << "no cursor pair between two samples";
}

// Each format from the dialog: named for its format in the dialog's folder, with its option, holding every
// code of the range (CH1's codes are 28 + i % 200; volts (code - 128) x 40 mV).
TEST_F(RangeRequestTest, EveryFormatWritesEveryCodeOfTheRange) {
    ws.analysis.SelectChannel(ChannelChoice::One(0));
    ws.analysis.SetZoomAxis(ZoomAxis::X);
    Drag(200, 400);
    const std::optional<TimeGate> zoom = ws.analysis.ZoomGate();
    ASSERT_TRUE(zoom);
    // The first sample at or after the window's start and the last at or before its end. A start
    // of 3.01 ms gives ceil(150.5) = 151.
    const size_t first = size_t(std::ceil(zoom->start / 20e-6));
    const size_t last = size_t(std::floor(zoom->end / 20e-6));
    // `last` itself is included, hence the + 1.
    const std::vector<int16_t> slice(ramp.begin() + long(first), ramp.begin() + long(last) + 1);
    struct Case {
        const char* what;
        ExportFormat format;
        ExportRangeChoice range;
        bool option; // Compress for HDF5, Volts (float32) for NumPy
        std::string name;
    };
    // The NumPy name has no extension: the result path is a folder holding one .npy file per
    // channel.
    const Case cases[] = {
        {"CSV", ExportFormat::Csv, ExportRangeChoice::Zoom, false, "WAV_2018510953.csv"},
        {"HDF5, whole record", ExportFormat::Hdf5, ExportRangeChoice::Whole, false, "WAV_2018510953.h5"},
        {"HDF5, zoom window, compressed", ExportFormat::Hdf5, ExportRangeChoice::Zoom, true,
         "WAV_2018510953.h5"},
        {"NumPy codes, whole record", ExportFormat::Npy, ExportRangeChoice::Whole, false, "WAV_2018510953"},
        {"NumPy codes, zoom window", ExportFormat::Npy, ExportRangeChoice::Zoom, false, "WAV_2018510953"},
        {"NumPy volts, zoom window", ExportFormat::Npy, ExportRangeChoice::Zoom, true, "WAV_2018510953"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir folder;
        ws.messages.Clear();
        const ExportResult result = Export(c.range, c.format, c.option, &folder);
        ASSERT_TRUE(result.Ok()) << int(result.failure) << " " << result.detail;
        EXPECT_EQ(result.path, folder.File(c.name));
        EXPECT_EQ(ws.messages.Boxes().back().text, "Export file ok!");
        // A zoomed export must hold exactly the slice; a whole-record export must hold every ramp
        // code.
        const std::vector<int16_t>& codes = c.range == ExportRangeChoice::Zoom ? slice : ramp;
        if (c.format == ExportFormat::Hdf5) {
            const readback::H5File file(result.path);
            ASSERT_TRUE(file.Ok());
            EXPECT_EQ(file.Read<int16_t>("CH_1/codes")->values, codes);
            // Reopens the file with the plain API, because H5File does not give access to the
            // dataset's creation properties.
            const hid_t reopened = H5Fopen(result.path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
            const hid_t dataset = H5Dopen2(reopened, "CH_1/codes", H5P_DEFAULT);
            const hid_t create = H5Dget_create_plist(dataset);
            // One filter in the pipeline when Compress was set, none otherwise.
            EXPECT_EQ(H5Pget_nfilters(create), c.option ? 1 : 0) << "gzip only with Compress";
            H5Pclose(create);
            H5Dclose(dataset);
            H5Fclose(reopened);
        } else if (c.format == ExportFormat::Npy && !c.option) {
            // Codes are stored as little-endian int16 ('<i2').
            EXPECT_EQ(readback::ReadNpy<int16_t>(result.path + "/CH_1.npy", "<i2")->values, codes);
        } else if (c.format == ExportFormat::Npy) {
            const std::vector<float> volts =
                readback::ReadNpy<float>(result.path + "/CH_1.npy", "<f4")->values;
            ASSERT_EQ(volts.size(), codes.size());
            for (size_t i = 0; i < codes.size(); ++i) {
                // Volts are float32, so each value is compared within 1e-6 of (code − 128) × 0.04.
                EXPECT_NEAR(volts[i], (codes[i] - 128) * 0.04, 1e-6) << i;
            }
        }
    }
}

// A screen image has traced points, not samples: no range is offered for it.
TEST(AvailableRangesTest, NoneOfAScreenImage) {
    TempDir dir;
    Workspace ws;
    const std::string path =
        WriteGwf(dir, "image.wfr", wavegen::SampleGwfImageDescription(1, "QSD4417RT", 0));
    // A screen image file loads like a record, but it holds traced points.
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    ws.analysis.SelectChannel(ChannelChoice::One(0));
    const ExportRanges ranges = AvailableRanges(ws.analysis);
    // Neither a cursor range nor a zoom range is offered for it.
    EXPECT_FALSE(ranges.cursors);
    EXPECT_FALSE(ranges.zoom);
}

} // namespace
