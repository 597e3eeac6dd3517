/*
 * Checks, under Qt Test and GoogleTest, the table dialogs and the about dialog: headings, cell
 * texts, row stripes, sorting, clipboard copy and captions in English and Simplified Chinese. Each
 * test sets a language with LanguageGuard, builds the dialog from a MeasurementTable or
 * FileInfoTable, shows it with ShowAndSettle and then reads the table the dialog exposes. Several
 * tests also save a screenshot with SavePicture. Cell and Background are shared helpers for
 * reading a cell's text and a row's colour.
 */
#include "DialogTestSupport.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/FileInfoDialog.h"
#include "dialogs/MeasurementDialog.h"
#include "dialogs/StripedTable.h"
#include "model/WDChannel.h"
#include "shell/FileInfoTable.h"
#include "shell/MeasurementTable.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

#include <array>

namespace {

using AboutDialogTest = DialogTest;
using FileInfoDialogTest = DialogTest;
using MeasurementDialogTest = DialogTest;

std::string Cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item == nullptr ? "<none>" : item->text().toStdString();
}

// Reads only column 0, so it tests the stripe colour of the row as a whole.
QColor Background(const QTableWidget* table, int row) {
    return table->item(row, 0)->background().color();
}

TEST_F(MeasurementDialogTest, ShowsOneColumnPerChannelAndDashesForInvalidValues) {
    LanguageGuard language(kLangEnglish);
    std::array<WDChannel, 2> channels;
    for (int i = 0; i < 2; ++i) {
        WDChannelSetting setting;
        setting.index = i;
        setting.name = "CH" + std::to_string(i + 1);
        channels[static_cast<size_t>(i)].SetSetting(setting, WDSampleStorage::Copy);
    }
    std::vector<MeasureResult> first;
    std::vector<MeasureResult> second;
    // Builds 27 results per channel; only code 5 on the first channel is invalid, so row 5 has one
    // dash and one value.
    for (int32_t code = 0; code < 27; ++code) {
        first.push_back({code, 1.2345f * static_cast<float>(code), "kHz", code != 5});
        second.push_back({code, 2.0f, "V", true});
    }
    const MeasureResultMap results = {{&channels[0], first}, {&channels[1], second}};
    MeasurementDialog dialog{MeasurementTable(&results)};
    ShowAndSettle(dialog);
    const QTableWidget* table = dialog.Table();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Measure");
    // The four columns are the code, the parameter name and one column for each of the two
    // channels.
    ASSERT_EQ(table->columnCount(), 4);
    ASSERT_EQ(table->rowCount(), 27);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text().toStdString(), "CH1");
    // In this table the number column shows the parameter code, not a 1-based row count: row 1
    // holds code 1.
    EXPECT_EQ(Cell(table, 1, 0), "1");
    EXPECT_EQ(Cell(table, 1, 1), MeasureParamName(1));
    // Code 1 gives 1.2345, which is shown with two decimals and the unit appended: "1.23kHz".
    EXPECT_EQ(Cell(table, 1, 2), "1.23kHz");
    EXPECT_EQ(Cell(table, 5, 2), "--");
    EXPECT_EQ(Cell(table, 5, 3), "2.00V");
    // Rows 0 and 1 carry the two alternating stripe colours.
    EXPECT_EQ(Background(table, 0), QColor(253, 241, 249));
    EXPECT_EQ(Background(table, 1), QColor(196, 238, 254));
    EXPECT_FALSE(table->horizontalHeader()->sectionsClickable());
    EXPECT_EQ(table->columnWidth(0), 40);
    SavePicture(dialog, "dialog_measure_en");
}

TEST_F(MeasurementDialogTest, NoResultsGiveAnEmptyList) {
    // A null map gives no columns at all, not even the code and name headings.
    MeasurementDialog dialog{MeasurementTable(nullptr)};
    ShowAndSettle(dialog);
    EXPECT_EQ(dialog.Table()->columnCount(), 0);
    EXPECT_EQ(dialog.Table()->rowCount(), 0);
}

TEST_F(FileInfoDialogTest, ShowsNumberedRowsThatSortByHeaderClicks) {
    LanguageGuard language(kLangEnglish);
    std::vector<WFileInfoRow> rows;
    for (int i = 0; i < 12; ++i) {
        // Because 5 and 12 share no factor, (i * 5) % 12 visits each of a to l once; for example,
        // i = 1 gives "Label f". Row 0 still begins with "Label a".
        rows.push_back({"Label " + std::string(1, static_cast<char>('a' + (i * 5) % 12)), std::to_string(i)});
    }
    FileInfoDialog dialog(FileInfoTable::ForFile(rows));
    ShowAndSettle(dialog);
    StripedTable* table = dialog.Table();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "File information");
    ASSERT_EQ(table->rowCount(), 12);
    EXPECT_EQ(Cell(table, 0, 0), "1");
    EXPECT_EQ(Cell(table, 11, 0), "12");
    EXPECT_EQ(Cell(table, 0, 1), "Label a");
    SavePicture(dialog, "dialog_fileinfo_en");

    table->sortByColumn(0, Qt::DescendingOrder);
    // Sorted as integers, 12, 11 and 10 come first; sorted as text, "9" would come first.
    EXPECT_EQ(Cell(table, 0, 0), "12") << "numbers sort as integers";
    EXPECT_EQ(Cell(table, 2, 0), "10");
    // After sorting, row 0 keeps the first stripe colour, so the colours follow screen position,
    // not the moved items.
    EXPECT_EQ(Background(table, 0), QColor(253, 241, 249)) << "stripes stay by position";
    table->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(Cell(table, 0, 1), "Label a");
    EXPECT_EQ(Cell(table, 1, 1), "Label b");
}

// Ctrl+C in the list: the clipboard holds the headings and the lines as tab-separated text, in the order
// shown; with lines selected, only those.
TEST_F(FileInfoDialogTest, CtrlCCopiesTheListAsTabSeparatedText) {
    LanguageGuard language(kLangEnglish);
    const std::vector<WFileInfoRow> rows = {
        {"File type", "SAV"}, {"Frame", "2"}, {"Data type", "Original data"}};
    FileInfoDialog dialog(FileInfoTable::ForFile(rows));
    ShowAndSettle(dialog);
    // The key click reaches the table's shortcut only once the window is active, so the test waits
    // for that.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    StripedTable* table = dialog.Table();
    table->setFocus();
    // Clearing first means text left on the clipboard by an earlier test cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "No.\tParam\tValue\n1\tFile type\tSAV\n2\tFrame\t2\n3\tData type\tOriginal data\n");
    // Sorted, then one line selected.
    table->sortByColumn(1, Qt::AscendingOrder);
    // Sorted by name, "Data type" comes first and keeps its number 3, which the copied line must
    // show.
    table->selectRow(0);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "No.\tParam\tValue\n3\tData type\tOriginal data\n");
    // The context menu offers the same Copy, with its key.
    ASSERT_EQ(table->actions().size(), 1);
    // The single table action is the one the context menu lists, and it carries the standard copy
    // key.
    EXPECT_EQ(table->actions()[0]->text().toStdString(), "Copy");
    EXPECT_EQ(table->actions()[0]->shortcut(), QKeySequence(QKeySequence::Copy));
}

TEST_F(MeasurementDialogTest, CtrlCCopiesTheResultsInChinese) {
    LanguageGuard language(kLangChineseSimplified);
    WDChannel channel;
    WDChannelSetting setting;
    setting.index = 0;
    setting.name = "CH1";
    channel.SetSetting(setting, WDSampleStorage::Copy);
    const MeasureResultMap results = {{&channel, {{0, 1.5f, "kHz", true}, {1, 0.0f, "s", false}}}};
    MeasurementDialog dialog{MeasurementTable(&results)};
    ShowAndSettle(dialog);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Table()->setFocus();
    QTest::keyClick(dialog.Table(), Qt::Key_C, Qt::ControlModifier);
    // Headings and the Copy label follow the Chinese language, the number column again holds the
    // codes 0 and 1, and an invalid value copies as "--".
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "序号\t参数\tCH1\n0\t" +
                                                                      MeasureParamName(0) + "\t1.50kHz\n1\t" +
                                                                      MeasureParamName(1) + "\t--\n");
    EXPECT_EQ(dialog.Table()->actions()[0]->text().toStdString(), "复制");
}

TEST_F(FileInfoDialogTest, TheFrameCaptionWithoutAFile) {
    LanguageGuard language(kLangChineseSimplified);
    // With no rows and frame numbers of -1, the caption reads 0/-1 and only the headings remain.
    FileInfoDialog dialog(FileInfoTable::ForFrame({}, -1, -1));
    ShowAndSettle(dialog);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "当前帧信息(0/-1)");
    EXPECT_EQ(dialog.Table()->rowCount(), 0);
    EXPECT_EQ(dialog.Table()->horizontalHeaderItem(2)->text().toStdString(), "值");
    SavePicture(dialog, "dialog_frameinfo_zh");
}

TEST_F(AboutDialogTest, ShowsTheVersionOfTheBuild) {
    const struct {
        uint16_t language;
        const char* label;
        const char* picture;
    } cases[] = {
        {kLangEnglish, "Version:", "dialog_about_en"},
        {kLangChineseSimplified, "版本：", "dialog_about_zh"},
    };
    for (const auto& c : cases) {
        // The guard lives for one pass of the loop, so each dialog is built in its own language.
        LanguageGuard language(c.language);
        AboutDialog dialog;
        ShowAndSettle(dialog);
        // The label text is the localized prefix followed directly by the build's
        // SCOPELINE_VERSION.
        EXPECT_EQ(dialog.VersionLabel()->text().toStdString(), std::string(c.label) + SCOPELINE_VERSION);
        SavePicture(dialog, c.picture);
    }
}

} // namespace
