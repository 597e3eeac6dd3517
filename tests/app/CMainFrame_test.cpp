#include "TestApplication.h"
#include "app/CChildView.h"
#include "app/CMainFrame.h"
#include "app/qt/QtTranslations.h"
#include "app/qt/QtUserMessages.h"
#include "appcore/SettingsStore.h"
#include "appcore/Startup.h"
#include "dialogs/ExportDialog.h"
#include "platform/Language.h"
#include "platform/StringIds.h"
#include "platform/messages.h"
#include "shell/CommandIds.h"
#include "shell/WindowPlacement.h"
#include "support/PngOutput.h"
#include "support/TempDir.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"
#include "workspace/WaveformAnalysis.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string WriteFile(const TempDir& dir, const std::string& name, int frames, int channels) {
    wavegen::SavDescription description;
    for (int f = 0; f < frames; ++f) {
        wavegen::SavFrame frame;
        for (int c = 0; c < channels; ++c) {
            wavegen::SavChannel channel;
            channel.index = uint8_t(c);
            for (int i = 0; i < 700; ++i) {
                channel.codes.push_back(int16_t(128 + (30 + 10 * c) * std::sin(0.03 * i + f)));
            }
            frame.channels.push_back(channel);
        }
        description.frames.push_back(frame);
    }
    std::string error;
    const std::string path = dir.File(name);
    EXPECT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
    return path;
}

void SavePicture(QWidget& widget, const std::string& name) {
    const std::string folder = TestPictureFolder();
    if (!folder.empty()) {
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(folder + "/" + name + ".png")));
    }
}

class CMainFrameTest : public ::testing::Test {
protected:
    CMainFrameTest() {
        App();
        SetUiLanguage(kLangEnglish);
        frame = std::make_unique<CMainFrame>(messages, settings, analysis, dir.Path());
        frame->resize(1000, 640);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    ClientController& Controller() { return frame->View()->Controller(); }
    bool Enabled(int id) { return frame->Action(id)->isEnabled(); }

    TempDir dir;
    QtUserMessages messages;
    InMemorySettingsStore settings;
    AnalysisSettings analysis;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(CMainFrameTest, StartsEmptyWithTheMenusOfTheStringTable) {
    EXPECT_EQ(frame->minimumSize(), QSize(800, 480));
    const QList<QAction*> menus = frame->menuBar()->actions();
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[0]->text(), "File(&F)");
    EXPECT_EQ(menus[4]->text(), "Help(&H)");
    EXPECT_EQ(frame->Action(cmd::kFileInfo)->text(), "File information");
    EXPECT_TRUE(Enabled(cmd::kOpen));
    EXPECT_FALSE(Enabled(cmd::kViewOriginal));
    EXPECT_FALSE(Enabled(cmd::kPlay));
    EXPECT_FALSE(frame->FrameCounterBox()->isEnabled());
    EXPECT_EQ(frame->Action(cmd::kOpen)->shortcut(), QKeySequence(QKeySequence::Open));
    // A new window is in measure mode, and says so.
    EXPECT_TRUE(frame->Action(cmd::kMeasureMode)->isChecked());
    EXPECT_FALSE(frame->Action(cmd::kZoomMode)->isChecked());
}

// Builds the main window on a 1280 x 800 screen at a scale factor of 1.5, which leaves 853 x 533 logical
// pixels, and tells whether the first window (1000 x 640 where there is room) fits with its frame: 0 when
// it does. Only for a fresh process: the screen and the scale are fixed when the application object is made.
int FirstWindowOnAScaledSmallScreen() {
    TempDir dir;
    const std::string config = dir.File("screen.json");
    if (!WriteBytes(config, R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")) {
        return 2;
    }
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    setenv("QT_SCALE_FACTOR", "1.5", 1);
    App();
    QtUserMessages messages;
    InMemorySettingsStore settings;
    AnalysisSettings analysis;
    CMainFrame frame(messages, settings, analysis, "");
    const QSize available = frame.screen()->availableGeometry().size();
    std::fprintf(stderr, "window %dx%d, screen %dx%d\n", frame.width(), frame.height(), available.width(),
                 available.height());
    const bool fits = available.width() < CMainFrame::kPreferredWidth &&
                      frame.width() + kFrameAllowance.cx <= available.width() &&
                      frame.height() + kFrameAllowance.cy <= available.height() &&
                      frame.width() >= CMainFrame::kMinimumWidth &&
                      frame.height() >= CMainFrame::kMinimumHeight;
    return fits ? 0 : 1;
}

// The window is built in a death-test child, a fresh process that runs this test alone.
TEST(CMainFrameSize, TheFirstWindowFitsAScaledSmallScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(FirstWindowOnAScaledSmallScreen()), ::testing::ExitedWithCode(0), "window");
}

// The status bar: the message pane, then the CAP, NUM and SCRL panes, each wide enough for its text. The
// offscreen platform does not tell the lock keys' state, so they are blank here.
TEST_F(CMainFrameTest, TheStatusBarHasTheLockKeyPanes) {
    const std::array<QLabel*, 3>& panes = frame->LockPanes();
    const char* texts[] = {"CAP", "NUM", "SCRL"};
    int left = 0;
    for (size_t i = 0; i < panes.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        ASSERT_NE(panes[i], nullptr);
        EXPECT_EQ(panes[i]->parentWidget(), frame->statusBar());
        EXPECT_TRUE(panes[i]->isVisible());
        EXPECT_TRUE(panes[i]->text().isEmpty());
        EXPECT_GE(panes[i]->width(), panes[i]->fontMetrics().horizontalAdvance(texts[i]));
        EXPECT_GT(panes[i]->x(), left) << "left to right, right of the message";
        left = panes[i]->x();
    }
    EXPECT_GT(panes[0]->x(), frame->statusBar()->width() / 2);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Ready");
    SavePicture(*frame->statusBar(), "app_status_bar");
}

TEST_F(CMainFrameTest, OpensAFileZoomsWithTheMouseAndMovesACursor) {
    const std::string path = WriteFile(dir, "two.sav", 1, 2);
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(path)));
    EXPECT_EQ(frame->windowTitle().toStdString(), "[Wave analysis] " + path);
    EXPECT_TRUE(Enabled(cmd::kViewOriginal));
    EXPECT_TRUE(frame->Action(cmd::kViewOriginal)->isChecked());
    EXPECT_FALSE(Enabled(cmd::kPlay));
    SavePicture(*frame, "app_main_window");

    // The picture the window shows is the workspace's.
    CChildView* view = frame->View();
    const gdi::Bitmap& screen = view->Screen();
    EXPECT_EQ(screen.Width(), view->width());
    EXPECT_EQ(view->grab().toImage().pixel(61, 200) & 0xFFFFFF, screen.GetPixel(61, 200) & 0xFFFFFF);

    // A single channel, measure mode: a click moves the nearer cursor.
    frame->RunCommand(cmd::kPopupChannelBase + 1);
    EXPECT_EQ(Controller().Analysis().SelectedChannel(), ChannelChoice::One(1));
    const gdi::Bitmap home = view->Screen();
    const WaveSelect& cursors = Controller().Analysis().TimeView().Cursors();
    const int x2 = cursors.Value2().point.x;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(x2 + 100, 200));
    EXPECT_EQ(cursors.Value2().point.x, x2 + 100);

    // Zoom in x by dragging.
    frame->RunCommand(cmd::kZoomX);
    EXPECT_TRUE(frame->Action(cmd::kZoomX)->isChecked());
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QMouseEvent move(QEvent::MouseMove, QPointF(500, 250), view->mapToGlobal(QPointF(500, 250)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 250));
    const IndexRange window = Controller().Analysis().TimeView().ReferenceTrace()->IndexWindow();
    EXPECT_GT(window.begin, 0);
    EXPECT_LT(window.end, 700);
    SavePicture(*frame, "app_zoomed");
    // The reset shows the whole record again, the cursors back at home: the picture before the click.
    frame->RunCommand(cmd::kZoomReset);
    EXPECT_EQ(Controller().Analysis().TimeView().ReferenceTrace()->IndexWindow().begin, 0);
    EXPECT_EQ(Controller().Analysis().TimeView().ReferenceTrace()->IndexWindow().end, 700);
    EXPECT_EQ(cursors.Value2().point.x, x2);
    ASSERT_EQ(view->Screen().Width(), home.Width());
    ASSERT_EQ(view->Screen().Height(), home.Height());
    EXPECT_TRUE(std::equal(home.Data(), home.Data() + size_t(home.Width()) * size_t(home.Height()),
                           view->Screen().Data()));
    EXPECT_TRUE(frame->Action(cmd::kZoomReset)->isChecked());
}

TEST_F(CMainFrameTest, ReplaysARecordingUnderItsTimer) {
    const std::string path = WriteFile(dir, "four.rec", 4, 1);
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(path)));
    EXPECT_EQ(frame->FrameCounterBox()->value(), 1);
    EXPECT_TRUE(frame->FrameCounterBox()->isEnabled());
    EXPECT_TRUE(Enabled(cmd::kPlay));
    frame->RunCommand(cmd::kPlay);
    EXPECT_FALSE(Enabled(cmd::kPlay));
    EXPECT_TRUE(Enabled(cmd::kPause));
    // Ticks every 50 ms step the counter.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->FrameCounterBox()->value() >= 3; }, 5000));
    frame->RunCommand(cmd::kPause);
    const uint32_t paused = Controller().Analysis().TimeView().CurrentFrameIndex();
    EXPECT_EQ(frame->FrameCounterBox()->value(), int(paused) + 1);
    // The counter moves the paused replay; numbers beyond the frames are clamped into them.
    struct Case {
        int typed;
        int shown;
        uint32_t frame;
    };
    for (const Case& c : {Case{25, 4, 3}, Case{0, 1, 0}, Case{-3, 1, 0}, Case{2, 2, 1}}) {
        frame->FrameCounterBox()->setValue(c.typed);
        EXPECT_EQ(frame->FrameCounterBox()->value(), c.shown) << c.typed;
        EXPECT_EQ(Controller().Analysis().TimeView().CurrentFrameIndex(), c.frame) << c.typed;
    }
    SavePicture(*frame, "app_replay");
    // Hiding the Replay toolbar and showing it again keeps the counter.
    frame->RunCommand(cmd::kToolbarReplay);
    EXPECT_FALSE(frame->Action(cmd::kToolbarReplay)->isChecked());
    frame->RunCommand(cmd::kToolbarReplay);
    EXPECT_TRUE(frame->Action(cmd::kToolbarReplay)->isChecked());
    EXPECT_EQ(frame->FrameCounterBox()->value(), 2);
    frame->RunCommand(cmd::kStatusBar);
    EXPECT_TRUE(frame->statusBar()->isHidden());
}

// Drags across the view with the mouse, as a user would.
void DragAcross(QWidget* view, QPoint from, QPoint to) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
}

TEST_F(CMainFrameTest, KeysPlayPauseStopAndStepARecording) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "five.rec", 5, 1))));
    // The menus list the keys.
    EXPECT_EQ(frame->Action(cmd::kPlay)->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(frame->Action(cmd::kNextFrame)->shortcut(), QKeySequence(Qt::Key_Right));
    const auto frameShown = [this] { return Controller().Analysis().TimeView().CurrentFrameIndex(); };
    QWidget* view = frame->View();
    struct Press {
        Qt::Key key;
        ReplayState replayState;
        uint32_t frame;
    };
    const Press presses[] = {
        {Qt::Key_Right, ReplayState::Stopped, 1}, {Qt::Key_Right, ReplayState::Stopped, 2},
        {Qt::Key_Left, ReplayState::Stopped, 1},  {Qt::Key_Space, ReplayState::Playing, 1},
        {Qt::Key_Right, ReplayState::Playing, 1}, // no steps while it plays
        {Qt::Key_Space, ReplayState::Paused, 1},  {Qt::Key_Right, ReplayState::Paused, 2},
        {Qt::Key_Space, ReplayState::Playing, 2}, {Qt::Key_S, ReplayState::Stopped, 0},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(QKeySequence(press.key).toString().toStdString());
        QTest::keyClick(view, press.key);
        EXPECT_EQ(Controller().GetReplayState(), press.replayState);
        EXPECT_EQ(frameShown(), press.frame);
        EXPECT_EQ(frame->FrameCounterBox()->value(), int(frameShown()) + 1);
    }
    // After typing a frame number and Enter, the keys work again.
    frame->FrameCounterBox()->setFocus();
    QTest::keyClick(frame->FrameCounterBox(), Qt::Key_Up);
    QTest::keyClick(frame->FrameCounterBox(), Qt::Key_Return);
    EXPECT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(frameShown(), 2u);
}

TEST_F(CMainFrameTest, KeysForMeasureModeAndZoomReset) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "one.sav", 1, 1))));
    QWidget* view = frame->View();
    frame->RunCommand(cmd::kZoomX);
    DragAcross(view, QPoint(200, 150), QPoint(500, 250));
    WaveView& wave = Controller().Analysis().TimeView();
    ASSERT_LT(wave.ReferenceTrace()->IndexWindow().end, 700);
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(wave.ReferenceTrace()->IndexWindow().end, 700);
    EXPECT_TRUE(frame->Action(cmd::kZoomReset)->isChecked());
    QTest::keyClick(view, Qt::Key_M);
    EXPECT_EQ(Controller().Analysis().GetMouseMode(), MouseMode::Measure);
    EXPECT_TRUE(frame->Action(cmd::kMeasureMode)->isChecked());
}

// Accepts (or rejects) the dialog the next command opens, once it shows, and saves its picture.
void AnswerNextDialog(bool accept, const std::string& picture) {
    QTimer::singleShot(0, [accept, picture] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        SavePicture(*dialog, picture);
        if (accept) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// What the dialog of a command showed: its class, its caption and the parameter column of its table.
struct DialogSeen {
    bool shown = false;
    std::string kind;
    std::string title;
    std::vector<std::string> labels; // column 1 of its table, when it has one
};

// Runs a command that shows a modal dialog, answers the dialog once it shows (OK or Cancel), saves its
// picture and tells what it showed. A command that shows no dialog leaves `shown` false.
DialogSeen RunWithDialog(CMainFrame& frame, int command, bool accept, const std::string& picture) {
    DialogSeen seen;
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            answer.start(10); // not showing yet
            return;
        }
        seen.shown = true;
        seen.kind = dialog->metaObject()->className();
        seen.title = dialog->windowTitle().toStdString();
        if (const auto* table = dialog->findChild<QTableWidget*>()) {
            for (int row = 0; row < table->rowCount(); ++row) {
                const QTableWidgetItem* item = table->item(row, 1);
                seen.labels.push_back(item != nullptr ? item->text().toStdString() : std::string());
            }
        }
        SavePicture(*dialog, picture);
        if (accept) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    answer.start(0);
    frame.RunCommand(command);
    return seen;
}

TEST_F(CMainFrameTest, AnalysisCommandsRunThroughTheirDialogs) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "sine.sav", 1, 1))));
    // FFT: OK computes the spectrum and enables its view.
    DialogSeen seen = RunWithDialog(*frame, cmd::kAnalysisFft, true, "app_fft_dialog");
    EXPECT_EQ(seen.kind, "FftDialog");
    EXPECT_EQ(seen.title, "FFT");
    EXPECT_TRUE(Controller().FftDone());
    EXPECT_TRUE(Enabled(cmd::kViewFft));
    EXPECT_TRUE(frame->Action(cmd::kAnalysisFft)->isChecked());
    EXPECT_EQ(Controller().Analysis().ViewMode(), ViewKind::Spectrum);
    SavePicture(*frame, "app_spectrum");
    // Filter: cancelling changes nothing; OK filters with the dialog's values.
    seen = RunWithDialog(*frame, cmd::kFilter, false, "app_filter_dialog");
    EXPECT_EQ(seen.kind, "FilterDialog");
    EXPECT_EQ(seen.title, "Filter params config:");
    EXPECT_FALSE(Controller().FilterDone());
    seen = RunWithDialog(*frame, cmd::kFilter, true, "app_filter_dialog");
    EXPECT_EQ(seen.kind, "FilterDialog");
    EXPECT_TRUE(Controller().FilterDone());
    EXPECT_EQ(Controller().Analysis().FilteredChannels().size(), 1u);
    EXPECT_TRUE(Enabled(cmd::kViewFilterSingle));
    // Measure and the information dialogs, each with its caption and its rows.
    seen = RunWithDialog(*frame, cmd::kMeasure, true, "app_measure_dialog");
    EXPECT_EQ(seen.kind, "MeasurementDialog");
    EXPECT_EQ(seen.title, "Measure");
    // One channel: the 24 parameters of a single channel, codes 0 to 21, 25 and 26.
    EXPECT_EQ(seen.labels, (std::vector<std::string>{
                               "VMax",       "VMin",     "VTop",      "VBase",      "VMid",      "PK2PK",
                               "VAmp",       "Average",  "RMS",       "PeriodMean", "PeriodRMS", "Area",
                               "PeriodArea", "Freq",     "Period",    "Rise time",  "Fall time", "PPulse",
                               "NPulse",     "Burst_PW", "OverShoot", "Preshoot",   "PDuty",     "NDuty"}));
    EXPECT_TRUE(frame->Action(cmd::kMeasure)->isChecked());

    // The information dialogs show the workspace's rows.
    const auto labelsOf = [](const std::vector<WFileInfoRow>& rows) {
        std::vector<std::string> labels;
        for (const WFileInfoRow& row : rows) {
            labels.push_back(row.label);
        }
        return labels;
    };
    std::vector<WFileInfoRow> rows;
    Controller().Analysis().CollectFileInfo(rows);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].label, "File type");
    seen = RunWithDialog(*frame, cmd::kFileInfo, true, "app_file_info_dialog");
    EXPECT_EQ(seen.kind, "FileInfoDialog");
    EXPECT_EQ(seen.title, "File information");
    EXPECT_EQ(seen.labels, labelsOf(rows));

    int32_t number = -1;
    int32_t count = -1;
    Controller().DescribeCurrentFrame(rows, number, count);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].label, "Acquire type");
    seen = RunWithDialog(*frame, cmd::kPopupFrameInfo, true, "app_frame_info_dialog");
    EXPECT_EQ(seen.kind, "FileInfoDialog");
    EXPECT_EQ(seen.title, "Cur frame info(1/1)");
    EXPECT_EQ(seen.labels, labelsOf(rows));

    seen = RunWithDialog(*frame, cmd::kAbout, true, "app_about_dialog");
    EXPECT_EQ(seen.kind, "AboutDialog");
    EXPECT_EQ(seen.title, "About Scopeline");

    // A command without a dialog is told apart: nothing shows.
    EXPECT_FALSE(RunWithDialog(*frame, cmd::kZoomX, true, "app_no_dialog").shown);
}

bool PopupItemChecked(const std::vector<PopupItem>& popup, int id) {
    for (const PopupItem& item : popup) {
        if (item.kind == PopupItem::Kind::Command && item.id == id) {
            return item.checked;
        }
    }
    ADD_FAILURE() << "no context-menu item " << id;
    return false;
}

TEST_F(CMainFrameTest, TheZoomModeChosenInTheSpectrumHoldsInTheOriginalView) {
    const std::string path = WriteFile(dir, "one.sav", 1, 1);
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(path)));
    AnswerNextDialog(true, "app_fft_dialog_for_zoom");
    frame->RunCommand(cmd::kAnalysisFft);
    // The toolbar's Zoom in(X), then View > Original.
    frame->Action(cmd::kZoomX)->trigger();
    frame->Action(cmd::kViewOriginal)->trigger();
    const auto expectZoomMode = [this](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(frame->Action(cmd::kZoomX)->isChecked());
        EXPECT_TRUE(frame->Action(cmd::kZoomMode)->isChecked());
        EXPECT_FALSE(frame->Action(cmd::kMeasureMode)->isChecked());
        const std::vector<PopupItem> popup = Controller().BuildPopup();
        EXPECT_TRUE(PopupItemChecked(popup, cmd::kPopupZoomMode));
        EXPECT_FALSE(PopupItemChecked(popup, cmd::kPopupMeasureMode));
        // A drag zooms the original view.
        WaveView& view = Controller().Analysis().TimeView();
        ASSERT_EQ(Controller().Analysis().GetCurrentView(), &view);
        const int x1 = view.Cursors().Cursor1().StartPoint().x;
        DragAcross(frame->View(), QPoint(200, 150), QPoint(500, 250));
        const IndexRange window = view.ReferenceTrace()->IndexWindow();
        EXPECT_GT(window.begin, 0);
        EXPECT_LT(window.end, 700);
        EXPECT_EQ(view.Cursors().Cursor1().StartPoint().x, x1);
    };
    expectZoomMode("original view after the spectrum");
    SavePicture(*frame, "app_zoom_mode_after_spectrum");
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(path)));
    expectZoomMode("another load");
}

TEST_F(CMainFrameTest, TheExportDialogListsFilteredCopiesByTheirNames) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "two.sav", 1, 2))));
    AnswerNextDialog(true, "app_filter_dialog_for_export");
    frame->RunCommand(cmd::kFilter);
    const struct {
        int view;
        const char* picture;
        QStringList texts;
    } cases[] = {
        {cmd::kViewFilterContrast,
         "app_export_filter_contrast",
         {"CH1", "CH2", "Filter_CH_1", "Filter_CH_2"}},
        {cmd::kViewFilterSingle, "app_export_filter_single", {"Filter_CH_1", "Filter_CH_2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        frame->RunCommand(c.view);
        QStringList texts;
        QTimer::singleShot(0, [&texts, &c] {
            auto* dialog = qobject_cast<ExportDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < dialog->ChannelList()->count(); ++i) {
                texts << dialog->ChannelList()->itemText(i);
            }
            dialog->CheckAllBox()->setChecked(false);
            SavePicture(*dialog, c.picture);
            dialog->reject();
        });
        frame->RunCommand(cmd::kExport);
        EXPECT_EQ(texts, c.texts);
    }
}

// Closes the next message box once it shows, keeping its text and a picture of it.
void AnswerNextBox(QString& text, const std::string& picture) {
    QTimer::singleShot(0, [&text, picture] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        SavePicture(*box, picture);
        box->accept();
    });
}

TEST_F(CMainFrameTest, TheViewMarksStartAtOriginalAndChangeOnlyByCommands) {
    // The View menu's marks: which of Original, FFT, Filter(Contrast) and Filter(Single) is checked.
    const auto checkedViews = [this] {
        std::vector<int> checked;
        for (const int id :
             {cmd::kViewOriginal, cmd::kViewFft, cmd::kViewFilterContrast, cmd::kViewFilterSingle}) {
            if (frame->Action(id)->isChecked()) {
                checked.push_back(id);
            }
        }
        return checked;
    };
    EXPECT_EQ(checkedViews(), std::vector<int>{cmd::kViewOriginal}) << "a new window";
    EXPECT_TRUE(frame->Action(cmd::kMeasure)->isChecked());

    // A first load that fails (a file of the wrong format) changes no mark.
    const std::string bad = dir.File("bad.sav");
    ASSERT_TRUE(WriteBytes(bad, std::string(200, 'x')));
    QString warning;
    AnswerNextBox(warning, "app_failed_first_load");
    EXPECT_FALSE(frame->OpenFile(QString::fromStdString(bad)));
    EXPECT_FALSE(warning.isEmpty());
    EXPECT_EQ(checkedViews(), std::vector<int>{cmd::kViewOriginal}) << "after a failed first load";
    EXPECT_FALSE(Enabled(cmd::kViewOriginal));

    // The spectrum shown, then another file: FFT stays checked, greyed until a new spectrum.
    const std::string path = WriteFile(dir, "one.sav", 1, 1);
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(path)));
    EXPECT_EQ(checkedViews(), std::vector<int>{cmd::kViewOriginal});
    AnswerNextDialog(true, "app_fft_dialog_for_marks");
    frame->RunCommand(cmd::kAnalysisFft);
    EXPECT_EQ(checkedViews(), std::vector<int>{cmd::kViewFft});
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(path)));
    EXPECT_EQ(checkedViews(), std::vector<int>{cmd::kViewFft}) << "after another load";
    EXPECT_FALSE(Enabled(cmd::kViewFft));
    frame->RunCommand(cmd::kViewOriginal);
    EXPECT_EQ(checkedViews(), std::vector<int>{cmd::kViewOriginal});
}

TEST_F(CMainFrameTest, OpenFolderWithoutXdgOpenSaysWhyAndWhereTheFileIs) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "one.sav", 1, 1))));
    // A PATH without xdg-open, as on a system without xdg-utils.
    TempDir emptyBin;
    const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", emptyBin.Path().c_str(), 1);
    QString exported;
    QString openFolder;
    QString written;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ExportDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        AnswerNextBox(exported, "app_export_ok");
        dialog->ClickExport();
        written = dialog->FilePathEdit()->text();
        AnswerNextBox(openFolder, "app_open_folder_without_xdg_open");
        dialog->ClickOpenFolder();
        dialog->reject();
    });
    frame->RunCommand(cmd::kExport);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(exported, "Export file ok!");
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(openFolder,
              "The folder cannot be shown: xdg-open is not installed (Debian package xdg-utils). The "
              "exported file is:\n" +
                  written);
}

// The export dialog offers the ranges the view shows when it opens: the zoom window after a zoom along time.
TEST_F(CMainFrameTest, TheExportDialogOffersTheZoomWindowShown) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "two.sav", 1, 2))));
    WaveformAnalysis& workspace = Controller().Analysis();
    workspace.SetZoomAxis(ZoomAxis::X);
    const gdi::Rect plot = workspace.TimeView().PlotRect();
    const int32_t y = (plot.top + plot.bottom) / 2;
    const int32_t x0 = plot.left + (plot.right - plot.left) / 4;
    const int32_t x1 = plot.left + (plot.right - plot.left) / 2;
    workspace.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x0, y));
    workspace.WindowProc(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x1, y));
    workspace.WindowProc(WM_LBUTTONUP, 0, MakeLParam(x1, y));
    ASSERT_TRUE(workspace.ZoomGate());
    std::vector<bool> enabled;
    QTimer::singleShot(0, [&enabled] {
        auto* dialog = qobject_cast<ExportDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const auto* entries = qobject_cast<QStandardItemModel*>(dialog->RangeList()->model());
        ASSERT_NE(entries, nullptr);
        for (int position = 0; position < entries->rowCount(); ++position) {
            enabled.push_back(entries->item(position)->isEnabled());
        }
        dialog->reject();
    });
    frame->RunCommand(cmd::kExport);
    // Whole record, between the cursors (none while two channels are shown), zoom window.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true}));
}

// The file dialog open now (the Open dialog or the export dialog's folder chooser).
QFileDialog* ActiveFileDialog() {
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

TEST_F(CMainFrameTest, TheOpenDialogKeepsItsOwnFolder) {
    TempDir scopeFolder;
    TempDir exportFolder;
    const std::string path = WriteFile(scopeFolder, "one.sav", 1, 1);
    // Open a file from the scope's folder through the dialog.
    QTimer::singleShot(0, [&path] {
        QFileDialog* dialog = ActiveFileDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept, which takes the selection
    });
    frame->RunCommand(cmd::kOpen);
    ASSERT_TRUE(Controller().Analysis().HasFile());
    EXPECT_EQ(settings.GetString(settings::kRecentSection, settings::kOpenFolder), scopeFolder.Path());

    // Choose another export folder with the export dialog's folder chooser.
    QTimer::singleShot(0, [&exportFolder] {
        auto* exportDialog = qobject_cast<ExportDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(exportDialog, nullptr);
        QTimer::singleShot(0, [&exportFolder] {
            QFileDialog* chooser = ActiveFileDialog();
            ASSERT_NE(chooser, nullptr);
            chooser->setDirectory(QString::fromStdString(exportFolder.Path()));
            chooser->selectFile(QString::fromStdString(exportFolder.Path()));
            static_cast<QDialog*>(chooser)->accept();
        });
        for (QToolButton* button : exportDialog->findChildren<QToolButton*>()) {
            if (button->text() == "...") {
                button->click();
            }
        }
        EXPECT_EQ(exportDialog->FolderEdit()->text().toStdString(), exportFolder.Path());
        exportDialog->reject();
    });
    frame->RunCommand(cmd::kExport);

    // The Open dialog starts in its own folder again, not in the export folder.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        QFileDialog* dialog = ActiveFileDialog();
        ASSERT_NE(dialog, nullptr);
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    frame->RunCommand(cmd::kOpen);
    EXPECT_EQ(shown.toStdString(), scopeFolder.Path());
}

TEST(CMainFrameLanguage, TheStoredLanguageChoosesTheMenus) {
    App();
    InMemorySettingsStore settings;
    settings.SetLanguageValue(std::string("zh-Hans"));
    StartupEnvironment environment(settings, FixedEnvironment({}));
    environment.applyNumberFormat = false;
    TempDir state;
    environment.stateDirectory = state.Path();
    StartupResult startup = RunStartup(environment);
    ASSERT_EQ(startup.uiLanguage, kLangChineseSimplified);
    QtUserMessages messages;
    CMainFrame frame(messages, settings, startup.analysis, "");
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), QString::fromUtf8("文件(&F)"));
    EXPECT_EQ(frame.Action(cmd::kPlay)->text(), QString::fromUtf8("播放"));
    // The whole window with a recording open, its view's texts in Chinese too.
    TempDir dir;
    frame.resize(1000, 640);
    frame.show();
    EXPECT_TRUE(frame.OpenFile(QString::fromStdString(WriteFile(dir, "chinese.sav", 1, 2))));
    QApplication::processEvents();
    SavePicture(frame, "app_main_window_zh");
    SetUiLanguage(kLangEnglish);
}

// The text of the OK button of the next message box, which is then closed.
QString OkButtonOfNextBox(const std::string& picture) {
    QString text;
    QTimer::singleShot(0, [&text, picture] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
        text = box->button(QMessageBox::Ok)->text();
        SavePicture(*box, picture);
        box->accept();
    });
    QtUserMessages messages;
    ShowMessageId(messages, StringId::ExportFileOk, std::nullopt, kMbIconExclamation);
    return text;
}

TEST(QtTranslationsTest, ChineseMessageBoxButtonsAreChinese) {
    App();
    SetUiLanguage(kLangChineseSimplified);
    {
        const QtTranslations translations(kLangChineseSimplified);
        EXPECT_TRUE(translations.Installed()) << "Qt's Chinese catalogue (qt6-translations-l10n) is missing";
        EXPECT_EQ(OkButtonOfNextBox("app_message_box_zh"), QString::fromUtf8("确定"));
    }
    // English needs no catalogue; with the Chinese one gone, Qt's texts are English again.
    SetUiLanguage(kLangEnglish);
    const QtTranslations english(kLangEnglish);
    EXPECT_FALSE(english.Installed());
    EXPECT_EQ(OkButtonOfNextBox("app_message_box_en"), "OK");
}

TEST_F(CMainFrameTest, ClosingWhileAReplayPlaysStopsItFirst) {
    // Going with a replay playing must not touch a timer map that is already gone: the sanitizer build of
    // the suite catches that. Here: the replay's 50 ms timer runs on the view until the view itself stops
    // it, before its widget goes, and no tick arrives afterwards.
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "two.rec", 2, 1))));
    frame->RunCommand(cmd::kPlay);
    ASSERT_EQ(Controller().GetReplayState(), ReplayState::Playing);
    CChildView* view = frame->View();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    const QList<QAbstractEventDispatcher::TimerInfo> running = dispatcher->registeredTimers(view);
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running[0].interval, 50);
    int steps = 0;
    QObject::connect(view, &CChildView::replayStepped, [&steps] { ++steps; });
    ASSERT_TRUE(QTest::qWaitFor([&steps] { return steps >= 2; }, 5000)) << "the replay plays";
    bool destroyed = false;
    qsizetype timersLeft = -1;
    // Emitted while the widget goes, after the view's own destructor.
    QObject::connect(view, &QObject::destroyed, [&](QObject* object) {
        destroyed = true;
        timersLeft = dispatcher->registeredTimers(object).size();
    });
    frame.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(timersLeft, 0) << "the view stopped its replay's timer itself";
    const int stepsAtClose = steps;
    QTest::qWait(150); // three periods of the replay
    EXPECT_EQ(steps, stepsAtClose);
}

TEST_F(CMainFrameTest, AFileOfAnotherKindIsNamedWithTheReason) {
    // A warning that names the file and why it cannot be read, in the interface language; nothing loads.
    const std::string path = dir.File("notes.txt");
    ASSERT_TRUE(WriteBytes(path, "text"));
    const struct {
        uint16_t language;
        const char* reason;
    } cases[] = {
        {kLangEnglish, "unsupported file extension"},
        {kLangChineseSimplified, "不支持的文件扩展名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        SetUiLanguage(c.language);
        bool shown = false;
        QString text;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = true;
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            box->accept();
        });
        EXPECT_FALSE(frame->OpenFile(QString::fromStdString(path)));
        EXPECT_TRUE(shown);
        EXPECT_EQ(text, QString::fromStdString(path + "\n") + QString::fromUtf8(c.reason));
        EXPECT_EQ(caption, "Scopeline");
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_FALSE(Controller().Analysis().HasFile());
        EXPECT_EQ(frame->windowTitle(), "Scopeline");
    }
    SetUiLanguage(kLangEnglish);
}

TEST_F(CMainFrameTest, AGeneralWaveFileItCannotShowSaysWhyInTheInterfaceLanguage) {
    // A general wave file of an unknown version opens a warning that names what is wrong, in either language.
    wavegen::GwfDescription version2;
    version2.version = 2;
    version2.frames.resize(1);
    version2.frames[0].channels.resize(1);
    version2.frames[0].channels[0].codes = {100, 120, 140};
    const std::string path = dir.File("version2.wf");
    ASSERT_TRUE(WriteBytes(path, wavegen::GwfBytes(version2)));
    const struct {
        uint16_t language;
        const char* picture;
        const char* text;
    } cases[] = {
        {kLangEnglish, "app_incorrect_file_en", "Incorrect file!\nunsupported format version"},
        {kLangChineseSimplified, "app_incorrect_file_zh", "文件不正确！\n不支持的格式版本"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        SetUiLanguage(c.language);
        QString shown;
        QTimer::singleShot(0, [&shown, &c] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            SavePicture(*box, c.picture);
            box->accept();
        });
        EXPECT_FALSE(frame->OpenFile(QString::fromStdString(path)));
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
        EXPECT_FALSE(Controller().Analysis().HasFile());
    }
    SetUiLanguage(kLangEnglish);
}

TEST_F(CMainFrameTest, AFileDroppedOnTheWindowOpens) {
    const std::string path = WriteFile(dir, "dropped.sav", 1, 1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // The drag enters first, as a desktop's file manager delivers it, then drops.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame->View(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame->View(), &drop);
    QApplication::processEvents(); // the load runs after the drop has finished
    EXPECT_TRUE(Controller().Analysis().HasFile());
    EXPECT_EQ(frame->windowTitle().toStdString(), "[Wave analysis] " + path);
}

// What the client view shows and keeps between two events: its pixels, the trace's window, the cursors and
// whether it holds the mouse.
struct ViewState {
    std::vector<uint32_t> pixels;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t cursor1 = 0;
    int32_t cursor2 = 0;
    bool captured = false;

    bool operator==(const ViewState& other) const {
        return pixels == other.pixels && begin == other.begin && end == other.end &&
               cursor1 == other.cursor1 && cursor2 == other.cursor2 && captured == other.captured;
    }
};

ViewState StateOf(CChildView& view) {
    ViewState state;
    const gdi::Bitmap& screen = view.Screen();
    state.pixels.assign(screen.Data(), screen.Data() + size_t(screen.Width()) * size_t(screen.Height()));
    const WaveView& wave = view.Controller().Analysis().TimeView();
    state.begin = wave.ReferenceTrace()->IndexWindow().begin;
    state.end = wave.ReferenceTrace()->IndexWindow().end;
    state.cursor1 = wave.Cursors().Value1().point.x;
    state.cursor2 = wave.Cursors().Value2().point.x;
    state.captured = view.HasCapture();
    return state;
}

// A mouse move as the platform delivers it to the view, with the buttons and keys held.
void MoveMouse(CChildView& view, QPoint p, Qt::MouseButtons buttons = Qt::NoButton,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), view.mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                     keys);
    QApplication::sendEvent(&view, &move);
}

// A left-button drag with the keys held.
void DragMouse(CChildView& view, QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mousePress(&view, Qt::LeftButton, keys, from);
    MoveMouse(view, to, Qt::LeftButton, keys);
    QTest::mouseRelease(&view, Qt::LeftButton, keys, to);
}

TEST_F(CMainFrameTest, TheWheelNeitherZoomsNorMovesACursor) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "one.sav", 1, 1))));
    CChildView& view = *frame->View();
    const struct {
        const char* what;
        int command;
    } modes[] = {{"measure mode", cmd::kMeasureMode}, {"zoomed in, zoom mode", cmd::kZoomXY}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.what);
        frame->RunCommand(mode.command);
        if (mode.command == cmd::kZoomXY) {
            DragMouse(view, QPoint(200, 150), QPoint(500, 300));
        }
        const ViewState before = StateOf(view);
        for (const Qt::KeyboardModifiers keys :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
              Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            for (const int delta : {120, -120, -360, 15}) {
                const QPoint p(400, 200);
                QWheelEvent wheel(QPointF(p), view.mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, keys, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&view, &wheel);
            }
        }
        EXPECT_TRUE(StateOf(view) == before);
    }
}

TEST_F(CMainFrameTest, ADoubleClickDoesWhatOneClickDoes) {
    // Through the window system, which makes the second press a double-click as a user's hand does.
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "one.sav", 1, 1))));
    CChildView& view = *frame->View();
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto doubleClick = [&](QPoint p) {
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, view.mapTo(frame.get(), p));
        QApplication::processEvents();
    };
    const auto click = [&](QPoint p) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, view.mapTo(frame.get(), p));
        QApplication::processEvents();
    };
    const struct {
        const char* what;
        int command;
        QPoint p;
    } cases[] = {
        {"measure mode: the nearer cursor moves there", cmd::kMeasureMode, QPoint(700, 200)},
        {"zoom mode: nothing zooms", cmd::kZoomXY, QPoint(300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->RunCommand(c.command);
        frame->RunCommand(cmd::kZoomReset);
        frame->RunCommand(c.command);
        const ViewState start = StateOf(view);
        click(c.p);
        const ViewState clicked = StateOf(view);
        if (c.command == cmd::kMeasureMode) {
            EXPECT_EQ(clicked.cursor2, c.p.x());
        }
        frame->RunCommand(cmd::kZoomReset);
        frame->RunCommand(c.command);
        ASSERT_TRUE(StateOf(view) == start);
        doubleClick(c.p);
        EXPECT_TRUE(StateOf(view) == clicked);
        EXPECT_FALSE(view.HasCapture());
        EXPECT_EQ(StateOf(view).begin, 0);
        EXPECT_EQ(StateOf(view).end, 700);
        // Nothing is left selecting or dragging: moves afterwards change nothing but the cursor shape.
        MoveMouse(view, c.p + QPoint(80, 60));
        MoveMouse(view, c.p);
        EXPECT_TRUE(StateOf(view) == clicked);
    }
}

TEST_F(CMainFrameTest, HeldKeysChangeNoClickOrDrag) {
    const std::string path = WriteFile(dir, "one.sav", 1, 1);
    CChildView& view = *frame->View();
    // A click nearer cursor 2 and a drag of cursor 2; then a zoom drag along x (after which the cursors go
    // home).
    const auto gestures = [&](Qt::KeyboardModifiers keys) {
        EXPECT_TRUE(frame->OpenFile(QString::fromStdString(path)));
        frame->RunCommand(cmd::kMeasureMode);
        QTest::mouseClick(&view, Qt::LeftButton, keys, QPoint(600, 200));
        DragMouse(view, QPoint(600, 200), QPoint(603, 220), keys);
        std::vector<ViewState> states = {StateOf(view)};
        frame->RunCommand(cmd::kZoomX);
        DragMouse(view, QPoint(200, 150), QPoint(500, 250), keys);
        states.push_back(StateOf(view));
        return states;
    };
    const std::vector<ViewState> plain = gestures(Qt::NoModifier);
    EXPECT_EQ(plain[0].cursor2, 603);
    EXPECT_GT(plain[1].begin, 0) << "the drag zoomed";
    for (const Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)}) {
        SCOPED_TRACE(int(keys));
        EXPECT_TRUE(gestures(keys) == plain);
    }
}

// Runs `open` (which shows the context menu) and closes the menu once it shows; returns its texts.
QStringList ContextMenuTexts(const std::function<void()>& open) {
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        for (const QAction* action : popup->actions()) {
            texts << action->text();
        }
        popup->close();
    });
    open();
    return texts;
}

TEST_F(CMainFrameTest, AContextMenuDuringADragEndsTheDragWhereTheMenuOpened) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "one.sav", 1, 1))));
    CChildView& view = *frame->View();

    // A zoom drag in x from 200 to 500: the menu takes the button's release, so the zoom happens there.
    frame->RunCommand(cmd::kZoomX);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    MoveMouse(view, QPoint(500, 250), Qt::LeftButton);
    ASSERT_TRUE(view.HasCapture());
    const QStringList texts = ContextMenuTexts([&] {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(500, 250),
                               view.mapToGlobal(QPoint(500, 250)));
        QApplication::sendEvent(&view, &menu);
    });
    EXPECT_TRUE(texts.contains("Zoom mode")) << texts.join("|").toStdString();
    EXPECT_FALSE(view.HasCapture());
    const ViewState zoomed = StateOf(view);
    // The whole record spanned the plot: the zoom keeps the samples under x = 200 … 500.
    const gdi::Rect plot = Controller().Analysis().TimeView().PlotRect();
    EXPECT_NEAR(zoomed.begin, (200 - plot.left) * 700 / plot.Width(), 3);
    EXPECT_NEAR(zoomed.end, (500 - plot.left) * 700 / plot.Width(), 3);
    // The button's real release, after the menu, and moves with it held change nothing more.
    MoveMouse(view, QPoint(700, 300), Qt::LeftButton);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(700, 300));
    EXPECT_TRUE(StateOf(view) == zoomed);

    // Dragging a measurement cursor: it stays where the menu opened.
    frame->RunCommand(cmd::kMeasureMode);
    const int x2 = StateOf(view).cursor2;
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x2, 200));
    for (int x = x2 + 2; x <= x2 + 60; x += 2) {
        MoveMouse(view, QPoint(x, 200), Qt::LeftButton);
    }
    ContextMenuTexts([&] {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(x2 + 60, 200),
                               view.mapToGlobal(QPoint(x2 + 60, 200)));
        QApplication::sendEvent(&view, &menu);
    });
    EXPECT_FALSE(view.HasCapture());
    EXPECT_EQ(StateOf(view).cursor2, x2 + 60);
    MoveMouse(view, QPoint(x2 + 150, 200), Qt::LeftButton);
    EXPECT_EQ(StateOf(view).cursor2, x2 + 60) << "the cursor no longer follows the mouse";
}

TEST_F(CMainFrameTest, TheMouseCursorShowsWhereAMeasurementCursorCanBeGrabbed) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteFile(dir, "two.sav", 1, 2))));
    CChildView& view = *frame->View();
    frame->RunCommand(cmd::kPopupChannelBase + 1); // one channel: the measurement cursors show
    const int x1 = StateOf(view).cursor1;
    const struct {
        const char* what;
        std::function<void()> before;
        QPoint p;
        Qt::CursorShape shape;
    } cases[] = {
        {"over cursor 1", [] {}, QPoint(x1, 200), Qt::SizeHorCursor},
        {"away from it", [] {}, QPoint(x1 - 100, 200), Qt::ArrowCursor},
        {"over cursor 1 again", [] {}, QPoint(x1 + 2, 300), Qt::SizeHorCursor},
        // Where the cursors do not take the mouse, the window's own arrow shows, whatever showed before.
        {"zoom mode, on the line's place", [&] { frame->RunCommand(cmd::kZoomX); }, QPoint(x1, 200),
         Qt::ArrowCursor},
        {"measure mode again", [&] { frame->RunCommand(cmd::kMeasureMode); }, QPoint(x1, 200),
         Qt::SizeHorCursor},
        {"both channels: no cursors", [&] { frame->RunCommand(cmd::kPopupAll); }, QPoint(x1, 200),
         Qt::ArrowCursor},
        {"one channel again", [&] { frame->RunCommand(cmd::kPopupChannelBase + 1); }, QPoint(x1, 200),
         Qt::SizeHorCursor},
        {"left of the plot", [] {}, QPoint(20, 200), Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        c.before();
        MoveMouse(view, c.p);
        EXPECT_EQ(view.cursor().shape(), c.shape) << c.what;
    }
    // While a cursor is dragged the sizing shape stays, also outside the window.
    MoveMouse(view, QPoint(x1, 200));
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x1, 200));
    for (int x = x1 - 2; x >= 0; x -= 4) {
        MoveMouse(view, QPoint(x, 200), Qt::LeftButton);
    }
    MoveMouse(view, QPoint(-30, 200), Qt::LeftButton);
    EXPECT_EQ(view.cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(-30, 200));
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
