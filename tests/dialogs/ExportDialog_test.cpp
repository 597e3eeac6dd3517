#include "dialogs/DialogTestSupport.h"
#include "dialogs/ExportDialog.h"
#include "export/ExportDataCfg.h"
#include "platform/FolderLauncher.h"
#include "platform/UserMessages.h"
#include "support/TempDir.h"

#include "appcore/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class RecordingLauncher : public FolderLauncher {
public:
    FolderLaunch ShowFolder(const std::string& folder) override {
        shown.push_back(folder);
        return {};
    }
    std::vector<std::string> shown;
};

class ExportDialogTest : public DialogTest {
protected:
    ExportDialogTest() : model({0, 2}, settings, dir.Path(), messages, launcher) {
        SetUiLanguage(kLangEnglish);
        // Writes a one-line file naming the options, as the client view's export would write the frame.
        model.SetExportCallback([this](ExportDataCfg& sender, ExportCfgArgs& args) {
            const std::string path = sender.Folder() + "/out.csv";
            std::ofstream(path) << (sender.CheckAll() ? -1 : sender.ChosenChannel()) << ' ' << args.exportTime
                                << ' ' << args.timeZeroMiddle << '\n';
            args.path = path;
            args.ok = true;
        });
        model.Initialise();
    }
    std::string Written() const {
        std::ifstream in(dir.File("out.csv"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir dir;
    InMemorySettingsStore settings;
    RecordingUserMessages messages;
    RecordingLauncher launcher;
    ExportDataCfg model;
};

TEST_F(ExportDialogTest, ShowsTheModelAndExportsWhatTheControlsSay) {
    ExportDialog dialog(model);
    ShowAndSettle(dialog);
    SavePicture(dialog, "dialog_export_en");
    ASSERT_EQ(dialog.ChannelList()->count(), 2);
    EXPECT_EQ(dialog.ChannelList()->itemText(1), "CH3");
    EXPECT_TRUE(dialog.CheckAllBox()->isChecked());
    EXPECT_FALSE(dialog.ChannelList()->isEnabled());
    EXPECT_FALSE(dialog.TimeZeroMiddleBox()->isVisible());
    EXPECT_EQ(dialog.FolderEdit()->text().toStdString(), dir.Path());

    // Open folder before any export: message 7.
    dialog.ClickOpenFolder();
    ASSERT_EQ(messages.Boxes().size(), 1u);
    EXPECT_EQ(messages.Boxes()[0].text, "Please export file, first!");

    // One channel, with times.
    dialog.CheckAllBox()->setChecked(false);
    EXPECT_TRUE(dialog.ChannelList()->isEnabled());
    dialog.ChannelList()->setCurrentIndex(1);
    dialog.ExportTimeBox()->setChecked(true);
    EXPECT_TRUE(dialog.TimeZeroMiddleBox()->isVisible());
    dialog.ClickExport();
    EXPECT_EQ(Written(), "2 1 1\n");
    EXPECT_EQ(dialog.FilePathEdit()->text().toStdString(), dir.File("out.csv"));
    EXPECT_EQ(messages.Boxes().back().text, "Export file ok!");
    EXPECT_EQ(settings.GetString(settings::kWorkspaceSection, settings::kCsvSavePath), dir.Path());

    // Open folder now shows the folder of the written file.
    dialog.ClickOpenFolder();
    ASSERT_EQ(launcher.shown.size(), 1u);
    SavePicture(dialog, "dialog_export_done_en");
}

TEST_F(ExportDialogTest, AFolderTypedIntoTheEditIsUsed) {
    TempDir other;
    ExportDialog dialog(model);
    ShowAndSettle(dialog);
    dialog.FolderEdit()->setText(QString::fromStdString(other.Path()));
    dialog.ClickExport();
    EXPECT_EQ(dialog.FilePathEdit()->text().toStdString(), other.File("out.csv"));
}

} // namespace
