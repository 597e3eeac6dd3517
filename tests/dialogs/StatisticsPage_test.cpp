// The measurement dialog opened on a workspace: the statistics page computed in the background, Cancel,
// the trend, double-clicking a min or max cell, "Between the cursors", Copy and Save.

#include "DialogTestSupport.h"

#include "dialogs/MeasurementDialog.h"
#include "dialogs/StripedTable.h"
#include "dialogs/TrendWidget.h"
#include "dsp/FrameRecordings.h"
#include "dsp/MeasureResult.h"
#include "platform/HeadlessWindow.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"
#include "shell/ClientController.h"
#include "support/TempDir.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The parameter code whose row the tests look up; its name comes from MeasureParamName.
constexpr int32_t kFreq = 13;

// Frame k (from 0): CH1 a sine of 1 kHz (1 + k / 100) over 1000 samples of 20 us; with `twoChannels`, CH2
// a 500 Hz sine of 40 + k codes.
std::string WriteRamp(const TempDir& dir, const std::string& name, int32_t frames, bool twoChannels = true,
                      uint32_t count = 1000) {
    wavegen::SavDescription description;
    for (int32_t k = 0; k < frames; ++k) {
        wavegen::SavFrame frame;
        // 1000 samples of 20 us last 0.02 s, so the first argument is a count of periods. Frame 0
        // has 1000 Hz × 0.02 s = 20 periods.
        const double seconds = count * 20e-6;
        frame.channels = {
            framerec::Channel(0, framerec::Sine(1000.0 * (1.0 + (k % 50) / 100.0) * seconds, 60.0, count))};
        if (twoChannels) {
            frame.channels.push_back(
                framerec::Channel(1, framerec::Sine(500.0 * seconds, 40.0 + k % 50, count)));
        }
        description.frames.push_back(frame);
    }
    const std::string path = dir.File(name);
    std::string error;
    // A failed write is reported, but the path is returned all the same.
    EXPECT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
    return path;
}

// Frame k (from 0) of one channel over 14 ms in samples of 5 us: a 1 kHz sine for the first 5.6 ms, then a
// sine of kGateF0 (1 + k / 10) up to the end, so that a gate inside the second part measures that frequency
// alone.
constexpr double kGateF0 = 10000.0;
std::string WriteTwoTone(const TempDir& dir, const std::string& name, int32_t frames) {
    constexpr uint32_t kCount = 2800;
    constexpr uint32_t kFirst = 1120;
    constexpr double kSamplePeriod = 5e-6;
    wavegen::SavDescription description;
    for (int32_t k = 0; k < frames; ++k) {
        wavegen::SavChannel channel =
            framerec::Channel(0, framerec::Sine(1000.0 * kFirst * kSamplePeriod, 60.0, kFirst));
        channel.samplePeriod = 5000000;
        wavegen::SignalSpec second;
        second.count = kCount - kFirst;
        // The remaining 1680 samples last 8.4 ms. Frame 0 holds 10 kHz × 8.4 ms = 84 periods, and
        // frame 4 holds 14 kHz, or 117.6 periods.
        second.periods = kGateF0 * (1.0 + k / 10.0) * second.count * kSamplePeriod;
        second.amplitude = 60.0;
        second.offset = 128;
        const std::vector<int16_t> tail = wavegen::Generate(second);
        // Appended after the 1 kHz part, so each frame has 2800 samples.
        channel.codes.insert(channel.codes.end(), tail.begin(), tail.end());
        wavegen::SavFrame frame;
        frame.channels = {channel};
        description.frames.push_back(frame);
    }
    const std::string path = dir.File(name);
    std::string error;
    EXPECT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
    return path;
}

class StatisticsPageTest : public DialogTest {
protected:
    StatisticsPageTest() : window(860, 500), client(messages) {
        // Window messages go to the client controller, as a real window procedure would pass them.
        window.SetMessageHandler([this](uint32_t message, WPARAM wParam, LPARAM lParam) {
            return client.WindowProc(message, wParam, lParam);
        });
        // The client gets the window and a first size, then a WM_SIZE of the same size, before any
        // test opens a file.
        client.OnFirstResize(&window, 860, 500);
        window.SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(860, 500));
    }
    std::unique_ptr<MeasurementDialog> Open(const std::string& path) {
        EXPECT_TRUE(client.Open(path));
        // The dialog works on the client's analysis and saves into the fixture's folder.
        auto dialog = std::make_unique<MeasurementDialog>(client.Analysis(), messages, path, dir.Path());
        ShowAndSettle(*dialog);
        return dialog;
    }
    // Shows the statistics page and waits for its measurement to end.
    static void Compute(MeasurementDialog& dialog) {
        // Showing page 1 starts the run. The wait allows up to 20 s, and processEvents lets the
        // finished results reach the widgets.
        dialog.Pages()->setCurrentIndex(1);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dialog.Run().GetState() != FrameStatisticsRun::State::Running; }, 20000));
        QApplication::processEvents();
    }
    // Only valid after a run that left a result, since Result() is dereferenced. If the row is
    // missing it adds a failure and returns 0.
    static int LineOf(const MeasurementDialog& dialog, int32_t channel, int32_t code) {
        const std::vector<ParameterStatistics>& rows = dialog.Run().Result()->Statistics();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].channel == channel && rows[i].code == code) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << "no line";
        return 0;
    }

    TempDir dir;
    RecordingUserMessages messages;
    HeadlessWindow window;
    ClientController client;
};

TEST_F(StatisticsPageTest, ThePageComputesWhenFirstShownAndDrawsTheTrendOfTheSelectedLine) {
    for (const auto& [language, suffix] : {std::pair<uint16_t, const char*>{kLangEnglish, "en"},
                                           std::pair<uint16_t, const char*>{kLangChineseSimplified, "zh"}}) {
        LanguageGuard guard(language);
        // Each language opens a new 40-frame file, so each pass starts with an idle run.
        auto dialog = Open(WriteRamp(dir, std::string("ramp_") + suffix + ".sav", 40));
        EXPECT_EQ(dialog->windowTitle().toStdString(), LoadString(StringId::MeasureCaption));
        ASSERT_EQ(dialog->Pages()->count(), 2);
        EXPECT_EQ(dialog->Pages()->tabText(1).toStdString(), LoadString(StringId::FrameStatisticsPage));
        EXPECT_EQ(dialog->Table()->rowCount(), 27) << "the current frame's list as before";
        // The statistics are computed only once their page is shown.
        EXPECT_EQ(dialog->Run().GetState(), FrameStatisticsRun::State::Idle)
            << "nothing before the page shows";
        SavePicture(*dialog, std::string("dialog_measure_current_") + suffix);

        Compute(*dialog);
        ASSERT_EQ(dialog->Run().GetState(), FrameStatisticsRun::State::Complete);
        StripedTable* table = dialog->StatisticsTable();
        ASSERT_EQ(table->rowCount(), 54);
        EXPECT_EQ(table->columnCount(), 11);
        EXPECT_EQ(table->item(0, 0)->text().toStdString(), "CH1");
        EXPECT_FALSE(dialog->Progress()->isVisible());
        EXPECT_FALSE(dialog->CancelButton()->isVisible());
        EXPECT_TRUE(dialog->SaveButton()->isEnabled());
        EXPECT_EQ(dialog->StatusLabel()->text().toStdString(), dialog->Run().Result()->SummaryText());
        // The first line is selected and its trend drawn; another line, another trend.
        ASSERT_TRUE(dialog->Trend()->Series());
        // One trend value per frame.
        EXPECT_EQ(dialog->Trend()->Series()->values.size(), 40u);
        const int freq = LineOf(*dialog, 0, kFreq);
        table->selectRow(freq);
        ASSERT_TRUE(dialog->Trend()->Series());
        EXPECT_EQ(dialog->Trend()->Series()->name, MeasureParamName(kFreq));
        // The opened file's current frame is the first one, index 0.
        EXPECT_EQ(dialog->Trend()->Series()->current, std::optional<size_t>(0));
        EXPECT_EQ(dialog->Trend()->Picture().size(), dialog->Trend()->size());
        SavePicture(*dialog, std::string("dialog_measure_stats_") + suffix);
        // Resized, the trend is drawn again for its new size.
        dialog->resize(900, 700);
        QApplication::processEvents();
        EXPECT_EQ(dialog->Trend()->Picture().size(), dialog->Trend()->size());
    }
}

TEST_F(StatisticsPageTest, CancelHalfWayShowsNoFiguresAndOffersToRunAgain) {
    LanguageGuard guard(kLangEnglish);
    // 2000 frames of 3000 samples, so the run is still going when the first progress arrives.
    auto dialog = Open(WriteRamp(dir, "long.sav", 2000, true, 3000));
    dialog->Pages()->setCurrentIndex(1);
    ASSERT_EQ(dialog->Run().GetState(), FrameStatisticsRun::State::Running);
    // The window goes on while the worker measures: the progress reaches it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Progress()->value() > 0; }, 20000));
    EXPECT_TRUE(dialog->Progress()->isVisible());
    ASSERT_EQ(dialog->Run().GetState(), FrameStatisticsRun::State::Running)
        << "the file is too short to cancel";
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->Run().GetState() != FrameStatisticsRun::State::Running; }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(dialog->Run().GetState(), FrameStatisticsRun::State::Cancelled);
    EXPECT_EQ(dialog->Run().Result(), nullptr);
    EXPECT_EQ(dialog->StatisticsTable()->rowCount(), 0);
    EXPECT_FALSE(dialog->Trend()->Series());
    EXPECT_EQ(dialog->StatusLabel()->text().toStdString(), "Cancelled: no statistics were computed.");
    EXPECT_FALSE(dialog->SaveButton()->isEnabled());
    EXPECT_TRUE(dialog->RunAgainButton()->isVisible());
    EXPECT_LE(dialog->RunAgainButton()->width(), dialog->RunAgainButton()->sizeHint().width())
        << "a button of its own width, not a bar across the page where the progress was";
    SavePicture(*dialog, "dialog_measure_stats_cancelled_en");
    // Closing while a run goes on stops it first.
    QTest::mouseClick(dialog->RunAgainButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->Run().GetState(), FrameStatisticsRun::State::Running);
    dialog->reject();
    EXPECT_NE(dialog->Run().GetState(), FrameStatisticsRun::State::Running);
}

TEST_F(StatisticsPageTest, DoubleClickingAMinOrMaxCellAsksForThatFrame) {
    LanguageGuard guard(kLangEnglish);
    const struct {
        const char* what;
        int column;
        std::optional<size_t> frame;
    } cases[] = {
        {"min value", 3, 1},   {"max value", 4, 20}, {"min frame", 9, 1},
        {"max frame", 10, 20}, {"mean", 5, {}},
    };
    // One file for every case; each case opens a new dialog and computes again.
    const std::string path = WriteRamp(dir, "dbl.sav", 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = Open(path);
        Compute(*dialog);
        StripedTable* table = dialog->StatisticsTable();
        QTableWidgetItem* cell = table->item(LineOf(*dialog, 0, kFreq), c.column);
        ASSERT_NE(cell, nullptr);
        table->scrollToItem(cell);
        const QPoint at = table->visualItemRect(cell).center();
        // The press that precedes a double-click, then the double-click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(dialog->RequestedFrame(), c.frame);
        // A cell with a frame closes the dialog as accepted with that frame. The mean cell asks
        // for nothing, and the dialog stays open.
        EXPECT_EQ(dialog->result(), c.frame ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog->isVisible(), !c.frame);
    }
}

TEST_F(StatisticsPageTest, BetweenTheCursorsMeasuresTheGateAndSaysSo) {
    LanguageGuard guard(kLangEnglish);
    // Two channels shown: no cursors, no box.
    auto two = Open(WriteRamp(dir, "two.sav", 1));
    // The file has two channels, so the box is not shown.
    EXPECT_FALSE(two->BetweenCursorsBox()->isVisible());
    two.reset();
    // One channel in measure mode: the box, the gated list, the caption.
    auto one = Open(WriteRamp(dir, "one.sav", 1, false));
    ASSERT_TRUE(one->BetweenCursorsBox()->isVisible());
    one->BetweenCursorsBox()->setChecked(true);
    EXPECT_EQ(one->windowTitle().toStdString(), "Measure (between the cursors)");
    // Checking the box switches the current-frame list to the gated one and changes the caption.
    EXPECT_EQ(one->Table()->rowCount(), 24);
    EXPECT_FALSE(one->GateLabel()->isVisible());
    SavePicture(*one, "dialog_measure_between_cursors_en");
    one->BetweenCursorsBox()->setChecked(false);
    EXPECT_EQ(one->windowTitle().toStdString(), "Measure");
    one.reset();
    // Zoom mode: no box.
    client.Analysis().SetMouseMode(MouseMode::Zoom);
    auto zoom = Open(WriteRamp(dir, "zoom.sav", 1, false));
    EXPECT_FALSE(zoom->BetweenCursorsBox()->isVisible());
}

TEST_F(StatisticsPageTest, BetweenTheCursorsGatesTheStatisticsOfEveryFrameToo) {
    LanguageGuard guard(kLangEnglish);
    constexpr int32_t kFrames = 5;
    auto dialog = Open(WriteTwoTone(dir, "two_tone.sav", kFrames));
    const std::optional<TimeGate> gate = client.Analysis().CursorGate();
    ASSERT_TRUE(gate);
    // The first tone ends at 5.6 ms. A span over 0.3 ms holds at least 3 periods at 10 kHz.
    ASSERT_GT(gate->start, 5.7e-3) << "the cursors must lie in the second tone";
    ASSERT_GT(gate->end - gate->start, 0.3e-3) << "and hold a few of its periods";
    const int freqLine = 13; // the current frame's list: lines in code order for one channel
    ASSERT_EQ(dialog->Table()->item(freqLine, 1)->text().toStdString(), MeasureParamName(kFreq));

    // The box checked first, the page then: every frame measured between the cursors.
    ASSERT_TRUE(dialog->BetweenCursorsBox()->isVisible());
    // Checked before the page is shown, so the run measures the gate from the start.
    dialog->BetweenCursorsBox()->setChecked(true);
    const std::string gatedCurrent = dialog->Table()->item(freqLine, 2)->text().toStdString();
    Compute(*dialog);
    ASSERT_EQ(dialog->Run().GetState(), FrameStatisticsRun::State::Complete);
    const int line = LineOf(*dialog, 0, kFreq);
    const ParameterStatistics gated = dialog->Run().Result()->Statistics()[size_t(line)];
    // Zero crossings interpolated between samples 5 us apart, over a few periods of 10 to 14 kHz: within 0.05
    // %.
    const double last = kFrames - 1.0;
    ASSERT_TRUE(gated.min && gated.max && gated.mean);
    // Frames 1 to 5 measure 10, 11, 12, 13 and 14 kHz. The minimum is 10 kHz, the maximum 10 kHz ×
    // (1 + 4/10), and the mean 12 kHz = 10 kHz × (1 + 4/20). The tolerance is 5 Hz.
    EXPECT_NEAR(*gated.min, kGateF0, kGateF0 * 5e-4);
    EXPECT_NEAR(*gated.max, kGateF0 * (1 + last / 10), kGateF0 * 5e-4);
    EXPECT_NEAR(*gated.mean, kGateF0 * (1 + last / 20), kGateF0 * 5e-4);
    EXPECT_EQ(gated.count, size_t(kFrames));
    // Frame numbers count from 1: the lowest frequency is in frame 1 and the highest in the last
    // frame.
    EXPECT_EQ(gated.minFrame, 1u);
    EXPECT_EQ(gated.maxFrame, size_t(kFrames));
    EXPECT_EQ(dialog->StatisticsTable()->item(line, 2)->text().toStdString(), gatedCurrent)
        << "the current frame's value is the one the first page shows";

    // Unchecked: the statistics are measured again over the whole frames, and agree with the whole frame's
    // list again.
    dialog->Pages()->setCurrentIndex(0);
    dialog->BetweenCursorsBox()->setChecked(false);
    const std::string wholeCurrent = dialog->Table()->item(freqLine, 2)->text().toStdString();
    // The whole frame includes the 1 kHz part, so its frequency must differ from the gated one.
    ASSERT_NE(wholeCurrent, gatedCurrent);
    Compute(*dialog);
    ASSERT_EQ(dialog->Run().GetState(), FrameStatisticsRun::State::Complete);
    EXPECT_EQ(dialog->StatisticsTable()->item(line, 2)->text().toStdString(), wholeCurrent);
    const ParameterStatistics whole = dialog->Run().Result()->Statistics()[size_t(line)];
    ASSERT_TRUE(whole.min);
    // More than 500 Hz away from 10 kHz, so these are not the gated figures.
    EXPECT_GT(std::abs(*whole.min - kGateF0), kGateF0 * 0.05) << "not the gated figures";
}

TEST_F(StatisticsPageTest, CopyPutsTheWholeTableOnTheClipboard) {
    LanguageGuard guard(kLangEnglish);
    auto dialog = Open(WriteRamp(dir, "copy.sav", 5));
    Compute(*dialog);
    dialog->activateWindow();
    // The window must be active for the Ctrl+C key press to reach the table.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    const std::string expected = dialog->Run().Result()->TabSeparatedText();
    EXPECT_EQ(expected.substr(0, expected.find('\n')),
              "Channel\tParam\tCurrent\tMin\tMax\tMean\tσ\tCount\tInvalid\tMin frame\tMax frame");
    // Ctrl+C in the list copies every line, although one is selected (for the trend).
    dialog->StatisticsTable()->setFocus();
    // Cleared first, so a text left over from earlier cannot pass the check.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(dialog->StatisticsTable(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(dialog->CopyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
}

TEST_F(StatisticsPageTest, SaveWritesACsvBesideAnExistingFile) {
    LanguageGuard guard(kLangEnglish);
    const std::string path = WriteRamp(dir, "save.sav", 4);
    auto dialog = Open(path);
    Compute(*dialog);
    const std::string target = dir.File("stats.csv");
    {
        std::ofstream existing(target);
        existing << "keep me\n";
    }
    // The zero timer fires inside the file dialog's own event loop, which blocks the mouse click
    // below. It picks the target and accepts.
    QTimer::singleShot(0, [&target] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(QString::fromStdString(target));
        static_cast<QDialog*>(chooser)->accept();
    });
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    const auto read = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The existing file is left as it was, and the CSV goes to the next free name, stats_2.csv.
    EXPECT_EQ(read(target), "keep me\n");
    // The CSV text is built for the source .sav path.
    EXPECT_EQ(read(dir.File("stats_2.csv")), dialog->Run().Result()->CsvText(path));
    EXPECT_EQ(dialog->StatusLabel()->text().toStdString(), "Saved to " + dir.File("stats_2.csv"));
    EXPECT_TRUE(messages.Empty());
}

} // namespace
