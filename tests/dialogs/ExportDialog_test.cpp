/*
 * Tests ExportDialog on top of an ExportDataCfg model that the fixture builds with channels {0,
 * 2}, an in-memory settings store, a temporary folder, and fakes that record messages and folder
 * launches. The fixture replaces the real export with a callback that writes one line naming the
 * chosen channel and time options. Tests can therefore read back what the controls passed on.
 * Tests drive the dialog through its accessors and Click methods, then check the model, the
 * written file, the recorded message boxes and the settings store. Later tests install a range
 * source or a recording callback and call Initialise again before they build the dialog.
 */
#include "dialogs/DialogTestSupport.h"
#include "dialogs/ExportDialog.h"
#include "export/ExportDataCfg.h"
#include "platform/FolderLauncher.h"
#include "platform/UserMessages.h"
#include "support/TempDir.h"

#include "appcore/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records each folder it is asked to show instead of opening anything, and returns a default
// FolderLaunch.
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
    // The members are built in declaration order and model comes last, so the folder, store and
    // fakes it refers to already exist. Its second channel, 2, shows as "CH3" in the list.
    ExportDialogTest() : model({0, 2}, settings, dir.Path(), messages, launcher) {
        // English, so the message texts compared below match.
        SetUiLanguage(kLangEnglish);
        // Writes a one-line file naming the options, as the client view's export would write the frame.
        model.SetExportCallback([this](ExportDataCfg& sender, ExportCfgArgs& args) {
            // The file goes into sender.Folder(), so a folder typed into the edit decides where
            // out.csv lands.
            const std::string path = sender.Folder() + "/out.csv";
            // The line holds -1 when every channel is checked, otherwise the chosen channel, then
            // exportTime and timeZeroMiddle as 0 or 1. For example, channel 2 with both boxes on
            // gives "2 1 1".
            std::ofstream(path) << (sender.CheckAll() ? -1 : sender.ChosenChannel()) << ' ' << args.exportTime
                                << ' ' << args.timeZeroMiddle << '\n';
            // The dialog reads path and ok back to fill its file-path edit and to show the success
            // message.
            args.path = path;
            args.ok = true;
        });
        // Called after the callback is set, so the model starts with it.
        model.Initialise();
    }
    // Returns the text of out.csv in the fixture folder, or an empty string if no export wrote it.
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
    // The channel list stays disabled while "check all" is on, and the time-zero-middle box stays
    // hidden until times are exported.
    EXPECT_FALSE(dialog.ChannelList()->isEnabled());
    EXPECT_FALSE(dialog.TimeZeroMiddleBox()->isVisible());
    EXPECT_EQ(dialog.FolderEdit()->text().toStdString(), dir.Path());

    // Open folder before any export: message 7.
    dialog.ClickOpenFolder();
    // The only message so far, and no folder is launched.
    ASSERT_EQ(messages.Boxes().size(), 1u);
    EXPECT_EQ(messages.Boxes()[0].text, "Please export file, first!");

    // One channel, with times.
    dialog.CheckAllBox()->setChecked(false);
    EXPECT_TRUE(dialog.ChannelList()->isEnabled());
    dialog.ChannelList()->setCurrentIndex(1);
    dialog.ExportTimeBox()->setChecked(true);
    EXPECT_TRUE(dialog.TimeZeroMiddleBox()->isVisible());
    dialog.ClickExport();
    // Channel 2 (CH3), exportTime 1, timeZeroMiddle 1.
    EXPECT_EQ(Written(), "2 1 1\n");
    EXPECT_EQ(dialog.FilePathEdit()->text().toStdString(), dir.File("out.csv"));
    EXPECT_EQ(messages.Boxes().back().text, "Export file ok!");
    // A successful export also stores its folder in the workspace settings.
    EXPECT_EQ(settings.GetString(settings::kWorkspaceSection, settings::kCsvSavePath), dir.Path());

    // Open folder now shows the folder of the written file.
    dialog.ClickOpenFolder();
    // Only the number of launches is checked, not the folder passed.
    ASSERT_EQ(launcher.shown.size(), 1u);
    SavePicture(dialog, "dialog_export_done_en");
}

TEST_F(ExportDialogTest, AFolderTypedIntoTheEditIsUsed) {
    TempDir other;
    ExportDialog dialog(model);
    ShowAndSettle(dialog);
    dialog.FolderEdit()->setText(QString::fromStdString(other.Path()));
    dialog.ClickExport();
    // The folder edit wins over the model's initial folder.
    EXPECT_EQ(dialog.FilePathEdit()->text().toStdString(), other.File("out.csv"));
}

// Every control of the dialog gets at least the room its text needs: nothing is cut off.
void ExpectEveryTextFits(const ExportDialog& dialog) {
    // Hidden widgets are skipped: their size says nothing about what the user sees.
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        // The class and object names in the message identify the cut-off widget.
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

// The format list with each format's option, and the range list whose entries follow the ranges the
// workspace showed; what the controls say reaches the request.
TEST_F(ExportDialogTest, FormatAndRangeChoices) {
    // A cursor gate from 1 ms to 2 ms and no zoom window: range entry 1 is enabled and entry 2 is
    // greyed.
    model.SetRangeSource([] { return ExportRanges{TimeGate{1e-3, 2e-3}, std::nullopt}; });
    // Initialise again so the model takes in the new range source.
    model.Initialise();
    std::vector<ExportCfgArgs> sent;
    // This callback only records the request; no file is written.
    model.SetExportCallback([&](ExportDataCfg&, ExportCfgArgs& args) { sent.push_back(args); });
    ExportDialog dialog(model);
    ShowAndSettle(dialog);
    ExpectEveryTextFits(dialog);

    ASSERT_EQ(dialog.FormatList()->count(), 3);
    EXPECT_EQ(dialog.FormatList()->currentText(), "CSV (.csv)");
    EXPECT_EQ(dialog.FormatList()->itemText(1), "HDF5 (.h5)");
    EXPECT_EQ(dialog.FormatList()->itemText(2), "NumPy (.npy folder)");
    ASSERT_EQ(dialog.RangeList()->count(), 3);
    EXPECT_EQ(dialog.RangeList()->currentText(), "Whole record");
    // qobject_cast gives null if the list's model is not a QStandardItemModel, hence the ASSERT
    // before its items are used.
    const auto* entries = qobject_cast<QStandardItemModel*>(dialog.RangeList()->model());
    ASSERT_NE(entries, nullptr);
    EXPECT_TRUE(entries->item(0)->isEnabled());
    EXPECT_TRUE(entries->item(1)->isEnabled()) << "the cursors were shown";
    EXPECT_FALSE(entries->item(2)->isEnabled()) << "no zoom window";

    struct Case {
        int position;
        ExportFormat format;
        bool timeOptions;
        bool compress;
        bool volts;
    };
    // Each format enables only its own options: time options for CSV, compression for HDF5, volts
    // for NumPy.
    const Case cases[] = {
        {1, ExportFormat::Hdf5, false, true, false},
        {2, ExportFormat::Npy, false, false, true},
        {0, ExportFormat::Csv, true, false, false},
    };
    // Checked before the loop, so the CSV case sees the time boxes enabled. The final HDF5 request
    // still sends exportTime false.
    dialog.ExportTimeBox()->setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        dialog.FormatList()->setCurrentIndex(c.position);
        EXPECT_EQ(model.Format(), c.format);
        EXPECT_EQ(dialog.ExportTimeBox()->isEnabled(), c.timeOptions);
        EXPECT_EQ(dialog.TimeZeroMiddleBox()->isEnabled(), c.timeOptions);
        EXPECT_EQ(dialog.CompressBox()->isEnabled(), c.compress);
        EXPECT_EQ(dialog.VoltsBox()->isEnabled(), c.volts);
        if (c.format == ExportFormat::Hdf5) {
            // Left checked, so the later HDF5 export sends compress true.
            dialog.CompressBox()->setChecked(true);
            SavePicture(dialog, "dialog_export_hdf5_en");
        }
        if (c.format == ExportFormat::Npy) {
            // Checked under NumPy, yet the later HDF5 request sends volts false.
            dialog.VoltsBox()->setChecked(true);
        }
    }

    // A greyed range cannot be chosen, even by a program: the list goes back to the model's choice.
    EXPECT_TRUE(dialog.RangeTimesLabel()->text().isEmpty()) << dialog.RangeTimesLabel()->text().toStdString();
    dialog.RangeList()->setCurrentIndex(1);
    EXPECT_EQ(model.Range(), ExportRangeChoice::Cursors);
    // Choosing the cursors shows the gate's times beside the list.
    EXPECT_EQ(dialog.RangeTimesLabel()->text(), QString::fromUtf8("1ms … 2ms"));
    // Entry 2 is greyed, so the attempt is undone and the model keeps Cursors.
    dialog.RangeList()->setCurrentIndex(2);
    EXPECT_EQ(model.Range(), ExportRangeChoice::Cursors);
    EXPECT_EQ(dialog.RangeList()->currentIndex(), 1);

    // Back to HDF5 before exporting. The request then carries compress, but not the volts or time
    // options that are still checked.
    dialog.FormatList()->setCurrentIndex(1);
    dialog.ClickExport();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].format, ExportFormat::Hdf5);
    EXPECT_EQ(sent[0].range, ExportRangeChoice::Cursors);
    EXPECT_TRUE(sent[0].compress);
    EXPECT_FALSE(sent[0].volts);
    EXPECT_FALSE(sent[0].exportTime) << "times shape CSV columns only";
}

// The added controls in Chinese still fit beside the others.
TEST_F(ExportDialogTest, ChineseTextsFit) {
    // Overrides the fixture's English for this test and restores the previous language at the end.
    const LanguageGuard chinese(kLangChineseSimplified);
    // Only a zoom window this time, so range entry 2 can be chosen.
    model.SetRangeSource([] { return ExportRanges{std::nullopt, TimeGate{1e-3, 2e-3}}; });
    model.Initialise();
    ExportDialog dialog(model);
    ShowAndSettle(dialog);
    // NumPy, the zoom range and the time box together show the longest Chinese texts before the
    // fit check.
    dialog.FormatList()->setCurrentIndex(2);
    dialog.RangeList()->setCurrentIndex(2);
    dialog.ExportTimeBox()->setChecked(true);
    QApplication::processEvents();
    EXPECT_EQ(dialog.FormatList()->itemText(2), QString::fromUtf8("NumPy（.npy 文件夹）"));
    EXPECT_EQ(dialog.RangeList()->currentText(), QString::fromUtf8("缩放窗口"));
    EXPECT_EQ(dialog.VoltsBox()->text(), QString::fromUtf8("电压值 (float32)"));
    ExpectEveryTextFits(dialog);
    SavePicture(dialog, "dialog_export_npy_zh");
}

} // namespace
