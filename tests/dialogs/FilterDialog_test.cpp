/*
 * Tests FilterDialog over FilterDialogModel, AnalysisSettings and a recording message sink. The
 * sampling is set so that cut-off factors map to round frequencies. The tests cover which cut-off
 * edits each filter type shows, and the input filtering, unit popup and unit menu of
 * NumericEditWidget. They also cover OK's checks: out of range, band too narrow, an empty edit,
 * and a valid band written to the model and settings. Open builds a fresh dialog owned by the
 * fixture, and edits are changed by simulated key presses so the widget's own filtering runs.
 */
#include "DialogTestSupport.h"

#include "appcore/AnalysisSettings.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/NumericEditWidget.h"
#include "platform/UserMessages.h"
#include "shell/FilterDialogModel.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// One microsecond per sample: factor f is 5 f kHz.
constexpr float kSamplePeriodUs = 1.0f;
// Positions in the type list.
constexpr int kBand = 0;
constexpr int kHigh = 1;
constexpr int kLow = 2;

class FilterDialogTest : public DialogTest {
protected:
    // language is the first member, so English is set before the model and dialog are built and
    // restored only after they are destroyed.
    FilterDialogTest() : language(kLangEnglish), model(settings, messages) {
        model.SetSampling(kSamplePeriodUs, 1);
    }
    FilterDialog& Open() {
        // Replaces any dialog an earlier Open made.
        dialog = std::make_unique<FilterDialog>(model);
        ShowAndSettle(*dialog);
        return *dialog;
    }
    static std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
    static std::string Unit(const NumericEditWidget* edit) {
        return edit->UnitButton()->text().toStdString();
    }
    // Replaces an edit's text by typing, as a user does.
    static void Retype(NumericEditWidget* edit, const char* keys) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keys);
    }
    // Empty when no message box was shown.
    std::string LastMessage() const { return messages.Boxes().empty() ? "" : messages.Boxes().back().text; }

    LanguageGuard language;
    AnalysisSettings settings;
    RecordingUserMessages messages;
    FilterDialogModel model;
    // Declared last, so the dialog is destroyed before the model it uses.
    std::unique_ptr<FilterDialog> dialog;
};

// The default edits, 475 kHz and 25 kHz, are factors 95 and 5. The range label's 500 kHz is factor
// 100.
TEST_F(FilterDialogTest, FirstUseShowsTheBandPassWithAllCutOffControls) {
    FilterDialog& d = Open();
    EXPECT_EQ(d.windowTitle().toStdString(), "Filter params config:");
    EXPECT_EQ(d.TypeList()->currentText().toStdString(), "Band");
    EXPECT_TRUE(d.HighEdit()->isVisible());
    EXPECT_TRUE(d.LowEdit()->isVisible());
    EXPECT_EQ(Text(d.HighEdit()), "475");
    EXPECT_EQ(Unit(d.HighEdit()), "kHz");
    EXPECT_EQ(Text(d.LowEdit()), "25");
    EXPECT_EQ(d.RangeLabel()->text().toStdString(),
              "Freq range：[0\u03bcHz,500kHz], （Upper limit - Lower limit）> 50kHz");
    SavePicture(d, "dialog_filter_band_en");
}

TEST_F(FilterDialogTest, TheTypeDecidesWhichCutOffsShow) {
    FilterDialog& d = Open();
    const struct {
        int position;
        bool high;
        bool low;
    } cases[] = {{kLow, true, false}, {kHigh, false, true}, {kBand, true, true}};
    for (const auto& c : cases) {
        d.TypeList()->setCurrentIndex(c.position);
        EXPECT_EQ(d.HighEdit()->isVisible(), c.high) << c.position;
        EXPECT_EQ(d.HighEdit()->UnitButton()->isVisible(), c.high) << c.position;
        EXPECT_EQ(d.LowEdit()->isVisible(), c.low) << c.position;
        if (c.position == kHigh) {
            SavePicture(d, "dialog_filter_high_en");
        }
    }
}

TEST_F(FilterDialogTest, TypingKeepsOnlyANumber) {
    FilterDialog& d = Open();
    // Letters, the minus sign and the space are dropped, and only the first decimal point is kept:
    // "1.52".
    Retype(d.HighEdit(), "a-1.5.2 x");
    EXPECT_EQ(Text(d.HighEdit()), "1.52");
}

TEST_F(FilterDialogTest, PastedTextIsCleanedUp) {
    FilterDialog& d = Open();
    // The unit text and the second point are dropped from the pasted text.
    QApplication::clipboard()->setText("x1.2.3 kHz");
    d.HighEdit()->selectAll();
    d.HighEdit()->paste();
    EXPECT_EQ(Text(d.HighEdit()), "1.23");
    d.LowEdit()->setText("7");
    d.LowEdit()->setCursorPosition(1);
    // "a.b.5" keeps ".5" after the "7": one point and one digit, so the cursor moves from 1 to 3.
    d.LowEdit()->insert("a.b.5");
    EXPECT_EQ(Text(d.LowEdit()), "7.5");
    EXPECT_EQ(d.LowEdit()->cursorPosition(), 3) << "the cursor stays after the inserted characters";
}

TEST_F(FilterDialogTest, TypingOpensTheUnitPopupWhichKeysDrive) {
    FilterDialog& d = Open();
    NumericEditWidget* edit = d.HighEdit();
    edit->setFocus();
    Retype(edit, "1");
    QListWidget* popup = edit->PopupList();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // Five units, starting on the edit's current unit, kHz.
    EXPECT_EQ(popup->count(), 5);
    EXPECT_EQ(popup->currentItem()->text().toStdString(), "kHz");
    // In dialog coordinates, the popup starts at or right of the edit's right edge.
    EXPECT_GE(popup->geometry().left(), edit->mapTo(&d, QPoint(edit->width(), 0)).x());
    SavePicture(d, "dialog_filter_popup_en");
    // The first Down moves from kHz to MHz; the second cannot move past the last unit.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(popup->currentItem()->text().toStdString(), "MHz") << "the last unit stays selected";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(Unit(edit), "MHz");
    // Return is taken by the popup.
    EXPECT_TRUE(d.isVisible()) << "Enter closed the popup, not the dialog";
}

TEST_F(FilterDialogTest, LeavingTheEditOrMovingTheDialogClosesThePopupWithItsSelection) {
    FilterDialog& d = Open();
    // The dialog must be the active window for focus changes to reach the edits.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    NumericEditWidget* high = d.HighEdit();
    high->setFocus();
    // The popup opens on kHz, Down moves it to MHz, and the focus moving to the other edit closes
    // it with MHz applied.
    Retype(high, "2");
    QTest::keyClick(high, Qt::Key_Down);
    d.LowEdit()->setFocus();
    ASSERT_NE(high->PopupList(), nullptr);
    EXPECT_FALSE(high->PopupList()->isVisible());
    EXPECT_EQ(Unit(high), "MHz");

    Retype(d.LowEdit(), "2");
    ASSERT_TRUE(d.LowEdit()->PopupList()->isVisible());
    // Up moves from kHz to Hz; moving the dialog then closes the popup and keeps Hz.
    QTest::keyClick(d.LowEdit(), Qt::Key_Up);
    d.move(d.pos() + QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_FALSE(d.LowEdit()->PopupList()->isVisible());
    EXPECT_EQ(Unit(d.LowEdit()), "Hz");
}

TEST_F(FilterDialogTest, AClickOnAPopupUnitPicksIt) {
    FilterDialog& d = Open();
    NumericEditWidget* edit = d.LowEdit();
    Retype(edit, "3");
    QListWidget* popup = edit->PopupList();
    ASSERT_NE(popup, nullptr);
    // Item 1 is mHz in the same unit order as the menu.
    const QRect mHz = popup->visualItemRect(popup->item(1));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, mHz.center());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(Unit(edit), "mHz");
}

TEST_F(FilterDialogTest, TheUnitButtonsMenuSetsTheUnit) {
    FilterDialog& d = Open();
    QMenu* menu = d.HighEdit()->UnitButton()->menu();
    ASSERT_NE(menu, nullptr);
    // Emitted by hand, as opening the menu would be, before its actions are checked.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 5);
    // Action 3 is the current unit, kHz, and action 2 is Hz.
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    menu->actions()[2]->trigger();
    EXPECT_EQ(Unit(d.HighEdit()), "Hz");
}

TEST_F(FilterDialogTest, OkRefusesACutOffOutOfRangeAndShowsTheAcceptedValuesAgain) {
    FilterDialog& d = Open();
    d.TypeList()->setCurrentIndex(kLow);
    // Under low pass, 505 kHz lies above the 500 kHz limit. OK shows the message, keeps the dialog
    // open, puts back the last accepted 475 and leaves the settings at their defaults.
    Retype(d.HighEdit(), "505");
    d.accept();
    EXPECT_EQ(LastMessage(), "Out of range");
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(Text(d.HighEdit()), "475");
    EXPECT_EQ(settings, AnalysisSettings{});
}

TEST_F(FilterDialogTest, OkRefusesABandTooNarrow) {
    FilterDialog& d = Open();
    // 250 kHz minus 205 kHz is 45 kHz, below the 50 kHz minimum gap.
    Retype(d.HighEdit(), "250");
    Retype(d.LowEdit(), "205");
    d.accept();
    EXPECT_EQ(LastMessage(), "Out of range\nThe upper limit must lie at least 50kHz above the lower limit.");
    EXPECT_TRUE(d.isVisible());
}

TEST_F(FilterDialogTest, OkRefusesAnEmptyEditAndKeepsItForCorrection) {
    FilterDialog& d = Open();
    // The empty edit is kept for correction, and the other edit is untouched.
    d.LowEdit()->clear();
    d.accept();
    EXPECT_EQ(LastMessage(), "Enter a number.");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Text(d.LowEdit()), "");
    EXPECT_EQ(Text(d.HighEdit()), "475");
}

TEST_F(FilterDialogTest, OkAcceptsAValidBandAndHandsOutItsCutOffs) {
    FilterDialog& d = Open();
    // 250 kHz and 200 kHz are factors 50 and 40. A gap of exactly 50 kHz is accepted, and the
    // band's low factor also reaches the settings.
    Retype(d.HighEdit(), "250");
    Retype(d.LowEdit(), "200");
    d.accept();
    EXPECT_TRUE(messages.Empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(model.Type(), FilterType::BandPass);
    EXPECT_FLOAT_EQ(model.HighFactor(), 50.0f);
    EXPECT_FLOAT_EQ(model.LowFactor(), 40.0f);
    EXPECT_EQ(model.LowCutoff().unit, "kHz");
    EXPECT_FLOAT_EQ(settings.bandFactors.low, 40.0f);
}

TEST_F(FilterDialogTest, ShowsChineseTexts) {
    LanguageGuard chinese(kLangChineseSimplified);
    FilterDialog& d = Open();
    EXPECT_EQ(d.windowTitle().toStdString(), "滤波参数设置：");
    SavePicture(d, "dialog_filter_band_zh");
}

} // namespace
