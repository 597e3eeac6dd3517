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

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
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
using exportfix::WriteSav;

// Keeps the folders it was asked to show instead of starting anything, and answers with `answer`.
class RecordingLauncher : public FolderLauncher {
public:
    FolderLaunch ShowFolder(const std::string& folder) override {
        folders.push_back(folder);
        return answer;
    }
    std::vector<std::string> folders;
    FolderLaunch answer;
};

std::optional<std::string> StoredFolder(const SettingsStore& settings) {
    return settings.GetString(settings::kWorkspaceSection, settings::kCsvSavePath);
}

struct Dialog {
    explicit Dialog(std::set<int32_t> channels, std::string csvFolder = "/csv")
        : dialog(std::move(channels), settings, std::move(csvFolder), messages, launcher) {}

    InMemorySettingsStore settings;
    RecordingUserMessages messages;
    RecordingLauncher launcher;
    ExportDataCfg dialog;
};

TEST(ExportDataCfgTest, Initialisation) {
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

    d.settings.SetString(settings::kWorkspaceSection, settings::kCsvSavePath, "/stored");
    d.dialog.Initialise();
    EXPECT_EQ(d.dialog.Folder(), "/stored");

    Dialog empty({});
    empty.dialog.Initialise();
    EXPECT_TRUE(empty.dialog.Entries().empty());
    EXPECT_EQ(empty.dialog.ChosenChannel(), -1);
}

TEST(ExportDataCfgTest, ControlReactions) {
    Dialog d({0, 2});
    d.dialog.Initialise();
    d.dialog.SelectEntry(1);
    EXPECT_EQ(d.dialog.ChosenPosition(), 1);
    EXPECT_EQ(d.dialog.ChosenChannel(), 2);
    d.dialog.SelectEntry(2);
    d.dialog.SelectEntry(-1);
    EXPECT_EQ(d.dialog.ChosenChannel(), 2) << "positions outside the list change nothing";
    d.dialog.SetCheckAll(false);
    EXPECT_TRUE(d.dialog.ChannelListEnabled());
    d.dialog.SetExportTime(true);
    EXPECT_TRUE(d.dialog.TimeZeroMiddleVisible());
}

TEST(ExportDataCfgTest, ExportClick) {
    Dialog d({0});
    d.dialog.Initialise();
    EXPECT_FALSE(d.dialog.Export()) << "no callback: nothing happens";
    EXPECT_TRUE(d.messages.Empty());

    std::vector<ExportCfgArgs> seen;
    bool succeed = false;
    d.dialog.SetExportCallback([&](ExportDataCfg& sender, ExportCfgArgs& args) {
        EXPECT_EQ(&sender, &d.dialog);
        seen.push_back(args);
        args.ok = succeed;
        args.path = succeed ? "/csv/WAV_1.csv" : "";
    });

    // A failure has reported itself: nothing shown, nothing stored.
    d.dialog.SetExportTime(true);
    d.dialog.SetTimeZeroMiddle(false);
    EXPECT_FALSE(d.dialog.Export());
    EXPECT_TRUE(d.messages.Empty());
    EXPECT_FALSE(StoredFolder(d.settings));
    EXPECT_TRUE(d.dialog.FilePath().empty());

    // The time-zero value counts while hidden.
    d.dialog.SetExportTime(false);
    d.dialog.SetTimeZeroMiddle(true);
    succeed = true;
    EXPECT_TRUE(d.dialog.Export());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].exportTime);
    EXPECT_FALSE(seen[0].timeZeroMiddle);
    EXPECT_FALSE(seen[1].exportTime);
    EXPECT_TRUE(seen[1].timeZeroMiddle);
    EXPECT_FALSE(seen[1].ok) << "the callback gets ok false and an empty path";
    EXPECT_EQ(d.dialog.FilePath(), "/csv/WAV_1.csv");
    ASSERT_EQ(d.messages.Boxes().size(), 1u);
    EXPECT_EQ(d.messages.Boxes()[0].text, "Export file ok!");
    EXPECT_EQ(d.messages.Boxes()[0].flags, kMbIconExclamation | kMbSystemModal);
    EXPECT_EQ(StoredFolder(d.settings), "/csv");
}

TEST(ExportDataCfgTest, OpenFolder) {
    Dialog d({0});
    d.dialog.Initialise();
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
    EXPECT_EQ(d.launcher.folders, std::vector<std::string>{"/data/csv"});
}

// When the desktop cannot be asked, the user reads why and where the file is.
TEST(ExportDataCfgTest, OpenFolderSaysWhyNothingOpens) {
    struct Case {
        const char* what;
        FolderLaunch answer;
        std::string text;
    };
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
        d.messages.Clear();
        d.launcher.answer = c.answer;
        EXPECT_FALSE(d.dialog.OpenFolder());
        ASSERT_EQ(d.messages.Boxes().size(), 1u);
        EXPECT_EQ(d.messages.Boxes()[0].text, c.text);
        EXPECT_EQ(d.messages.Boxes()[0].flags, kMbIconExclamation | kMbSystemModal);
    }
    SetUiLanguage(kLangChineseSimplified);
    Dialog d({0});
    d.dialog.SetExportCallback([](ExportDataCfg&, ExportCfgArgs& args) {
        args.ok = true;
        args.path = "/data/csv/WAV_1.csv";
    });
    ASSERT_TRUE(d.dialog.Export());
    d.launcher.answer = {FolderLaunch::Outcome::NoOpener, 0};
    EXPECT_FALSE(d.dialog.OpenFolder());
    SetUiLanguage(kLangEnglish);
    EXPECT_EQ(
        d.messages.Boxes().back().text,
        "无法显示文件夹：未安装 xdg-open（Debian 软件包 xdg-utils）。导出的文件为：\n/data/csv/WAV_1.csv");
}

// xdg-open found on the PATH, or not; folders that cannot be shown are refused before anything starts.
TEST(ExportDataCfgTest, TheXdgOpenLauncher) {
    TempDir bin;
    TempDir folder;
    const std::string marker = folder.File("shown.txt");
    const std::string file = folder.File("plain.csv");
    ASSERT_TRUE(WriteBytes(file, "x"));
    const char* savedPath = std::getenv("PATH");
    const std::string oldPath = savedPath != nullptr ? savedPath : "";
    struct Case {
        const char* what;
        bool opener;
        std::string folder;
        FolderLaunch::Outcome outcome;
        int error;
    };
    const Case cases[] = {
        {"no xdg-open on the PATH", false, folder.Path(), FolderLaunch::Outcome::NoOpener, 0},
        {"xdg-open on the PATH", true, folder.Path(), FolderLaunch::Outcome::Started, 0},
        {"no folder", true, "", FolderLaunch::Outcome::Failed, ENOENT},
        {"a folder that is gone", true, folder.File("gone"), FolderLaunch::Outcome::Failed, ENOENT},
        {"a file", true, file, FolderLaunch::Outcome::Failed, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(bin.File("xdg-open").c_str());
        if (c.opener) {
            // A stand-in that notes the folder it was given, in a file that appears whole: the test reads it
            // while the stand-in may still be running.
            ASSERT_TRUE(WriteBytes(bin.File("xdg-open"), "#!/bin/sh\nprintf %s \"$1\" > '" + marker +
                                                             ".part' && /bin/mv '" + marker + ".part' '" +
                                                             marker + "'\n"));
            ASSERT_EQ(::chmod(bin.File("xdg-open").c_str(), 0755), 0);
        }
        setenv("PATH", bin.Path().c_str(), 1);
        XdgOpenLauncher launcher;
        const FolderLaunch launch = launcher.ShowFolder(c.folder);
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(launch.outcome, c.outcome);
        EXPECT_EQ(launch.error, c.error);
        EXPECT_EQ(launch.Ok(), c.outcome == FolderLaunch::Outcome::Started);
        if (launch.Ok()) {
            // xdg-open runs in the background: wait for its note before the next case replaces the stand-in,
            // which would leave the background start nothing to run.
            std::optional<std::string> shown;
            for (int i = 0; i < 3000 && !(shown = ReadFile(marker)); ++i) {
                ::usleep(10000);
            }
            EXPECT_EQ(shown, c.folder);
        }
    }
}

// The client view's side: the dialog's choice, the timestamp name in its folder, the frame on screen.
class ExportRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        dialog.SetFolder(out.Path());
        dialog.SetExportCallback([this](ExportDataCfg& sender, ExportCfgArgs& args) {
            RunExportRequest(ws.analysis, sender, args, ws.messages, now);
        });
    }

    TempDir files;
    TempDir out;
    Workspace ws;
    InMemorySettingsStore settings;
    RecordingLauncher launcher;
    std::optional<ExportDataCfg> cfg;
    ExportDataCfg& Cfg() { return *cfg; }
    LocalTime now{2018, 5, 10, 9, 5, 3};
};

TEST_F(ExportRequestTest, CheckAllExportsEveryShownChannel) {
    ASSERT_TRUE(Cfg().Export());
    EXPECT_EQ(Cfg().FilePath(), out.File("WAV_2018510953.csv"));
    EXPECT_EQ(ReadFile(Cfg().FilePath()),
              "CH_1,CH_2,CH_3\r\n1.000000,2.000000,0.000000\r\n-1.000000,-2.000000,0.000000\r\n");
    EXPECT_EQ(StoredFolder(settings), out.Path());
}

TEST_F(ExportRequestTest, TheChosenChannelAloneEvenWhileAllAreShown) {
    Cfg().SetCheckAll(false);
    Cfg().SelectEntry(1);
    Cfg().SetExportTime(true);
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
    ASSERT_EQ(cfg.ChosenChannel(), -1);
    ASSERT_TRUE(cfg.Export());
    const std::optional<std::string> written = ReadFile(cfg.FilePath());
    ASSERT_TRUE(written.has_value());
    const std::string header = written->substr(0, written->find("\r\n"));
    EXPECT_EQ(header.find(','), std::string::npos) << "one column only: " << header;
    EXPECT_EQ(header.find("CH_2"), std::string::npos) << header;
}

TEST_F(ExportRequestTest, ASecondExportInTheSameSecondGetsANumber) {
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
    const Case cases[] = {
        {"a removed folder", out.File("gone"), out.File("gone/WAV_2018510953.csv")},
        {"no folder at all", "", "WAV_2018510953.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws.messages.Clear();
        Cfg().SetFolder(c.folder);
        EXPECT_FALSE(Cfg().Export());
        EXPECT_TRUE(ws.messages.Boxes().empty()) << "no \"Export file ok!\"";
        ASSERT_EQ(ws.messages.FileFailures().size(), 1u);
        EXPECT_EQ(ws.messages.FileFailures()[0].operation, FileOperation::Open);
        EXPECT_EQ(ws.messages.FileFailures()[0].path, c.reportedPath);
        EXPECT_EQ(ws.messages.FileFailures()[0].reason, std::strerror(ENOENT));
        EXPECT_FALSE(StoredFolder(settings));
        EXPECT_TRUE(Cfg().FilePath().empty());
    }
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
    const Case cases[] = {
        {"contrast",
         [this] { ws.analysis.ShowFilterContrast(); },
         {"CH1", "CH2", "CH3", "Filter_CH_1", "Filter_CH_2", "Filter_CH_3"}},
        {"single", [this] { ws.analysis.ShowFilterSingle(); }, {"Filter_CH_1", "Filter_CH_2", "Filter_CH_3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        c.show();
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
        Cfg().SelectEntry(int32_t(texts.size()) - 1);
        ASSERT_TRUE(Cfg().Export());
        const std::string text = ReadFile(Cfg().FilePath()).value_or("");
        EXPECT_EQ(text.substr(0, text.find('\r')), texts.back());
    }
}

// The application's number format: on a Portuguese system the numbers get a decimal comma and quotes.
TEST_F(ExportRequestTest, PortugueseSystems) {
    ScopedPortugueseLocale locale;
    ASSERT_TRUE(locale.Available()) << "no pt_BR locale: localedef or the locales package is missing";
    SetPortugueseMode(1);
    ASSERT_TRUE(ApplyNumberFormat(1));
    Cfg().SetCheckAll(false);
    const bool exported = Cfg().Export();
    SetPortugueseMode(0);
    ApplyNumberFormat(0);
    ASSERT_TRUE(exported);
    EXPECT_EQ(ReadFile(Cfg().FilePath()), "CH_1\r\n\"1,000000\"\r\n\"-1,000000\"\r\n");
}

} // namespace
