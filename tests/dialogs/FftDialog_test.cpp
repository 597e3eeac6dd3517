/*
 * Tests FftDialog with an FftDialogModel over AnalysisSettings. The tests cover the window list
 * and its order, and the starting selection, which comes from settings.fftWindowIndex. A new
 * selection is written to the settings at once, so it survives Cancel, and after OK the model
 * hands out the chosen window's code. The last test compares label and button texts per interface
 * language and checks that the caption and window names do not change.
 */
#include "DialogTestSupport.h"

#include "appcore/AnalysisSettings.h"
#include "dialogs/FftDialog.h"
#include "dsp/ALG.h"
#include "shell/FftDialogModel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using FftDialogTest = DialogTest;

TEST_F(FftDialogTest, ShowsTheWindowsAndStartsOnTheRememberedOne) {
    LanguageGuard language(kLangEnglish);
    AnalysisSettings settings;
    // Index 2 is "Hanning" in the list below.
    settings.fftWindowIndex = 2;
    FftDialogModel model(settings);
    FftDialog dialog(model);
    ShowAndSettle(dialog);
    QComboBox* list = dialog.WindowList();
    // The list position is the value stored in fftWindowIndex.
    ASSERT_EQ(list->count(), 4);
    const char* names[] = {"Blackman", "Hamming", "Hanning", "Rectangle"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->itemText(i).toStdString(), names[i]);
    }
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "FFT");
    SavePicture(dialog, "dialog_fft_en");
}

TEST_F(FftDialogTest, ASelectionIsRememberedAtOnceAndOkHandsOutItsCode) {
    AnalysisSettings settings;
    FftDialogModel model(settings);
    {
        // The dialog lives in its own scope, so it is destroyed before a second dialog opens over
        // the same model.
        FftDialog dialog(model);
        ShowAndSettle(dialog);
        dialog.WindowList()->setCurrentIndex(3);
        // Written on selection, before any OK.
        EXPECT_EQ(settings.fftWindowIndex, 3);
        // Cancelling does not undo the stored index.
        dialog.reject();
    }
    FftDialog again(model);
    ShowAndSettle(again);
    EXPECT_EQ(again.WindowList()->currentIndex(), 3) << "remembered after Cancel";
    again.accept();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // Index 3 (Rectangle) becomes kFftRectangle.
    EXPECT_EQ(model.WindowCode(), kFftRectangle);
}

// The texts of a dialog's widgets of one kind, sorted.
template <typename Widget> std::vector<std::string> SortedTexts(const QWidget& dialog) {
    // Sorting makes the comparison independent of the order findChildren returns the widgets in.
    std::vector<std::string> texts;
    for (const Widget* widget : dialog.findChildren<Widget*>()) {
        texts.push_back(widget->text().toStdString());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(FftDialogTest, ShowsChineseTexts) {
    // Every label and button in the interface language (sorted); the caption and the window names are the
    // same in both.
    const struct {
        uint16_t language;
        std::vector<std::string> labels;
        std::vector<std::string> buttons;
        const char* picture;
    } cases[] = {
        {kLangChineseSimplified, {"垂直坐标： 线性", "窗函数："}, {"取消", "确定"}, "dialog_fft_zh"},
        {kLangEnglish, {"FFT Windows", "Vertical coordinate : Linear"}, {"Cancel", "OK"}, nullptr},
    };
    for (const auto& c : cases) {
        // The first label names the case in a failure message.
        SCOPED_TRACE(c.labels[0]);
        // A new guard in each pass restores the language before the next case.
        LanguageGuard language(c.language);
        AnalysisSettings settings;
        FftDialogModel model(settings);
        FftDialog dialog(model);
        ShowAndSettle(dialog);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "FFT");
        EXPECT_EQ(SortedTexts<QLabel>(dialog), c.labels);
        EXPECT_EQ(SortedTexts<QPushButton>(dialog), c.buttons);
        ASSERT_EQ(dialog.WindowList()->count(), 4);
        EXPECT_EQ(dialog.WindowList()->itemText(0).toStdString(), "Blackman");
        // Only the Chinese case saves a picture.
        if (c.picture != nullptr) {
            SavePicture(dialog, c.picture);
        }
    }
}

} // namespace
