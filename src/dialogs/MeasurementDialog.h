#pragma once

#include "dsp/MeasureGate.h"
#include "shell/FrameStatisticsRun.h"

#include <QDialog>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

class MeasurementTable;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class StripedTable;
class TrendWidget;
class UserMessages;
class WaveformAnalysis;

// The measurement parameters dialog: the lines of a MeasurementTable in a striped list whose headers do
// not sort. Opened on a workspace it has two pages: that list of the frame on screen (with "Between the
// cursors" in measure mode while the cursors are shown), and the statistics of every parameter over every
// frame, measured in the background when the page is first shown, with a trend of the selected line. While
// "Between the cursors" is checked the caption says so and both pages measure only the samples between the
// cursors (the statistics are measured again when it changes).
// Double-clicking a min or max cell closes the dialog asking for that frame (RequestedFrame): the dialog is
// modal and covers the view, and its first page would no longer describe the frame on screen. The dialog
// borrows the workspace while it is open; closing it stops and waits for the background measurement, so
// the document outlives it.
class MeasurementDialog : public QDialog {
    Q_OBJECT
public:
    // The list alone.
    explicit MeasurementDialog(const MeasurementTable& table, QWidget* parent = nullptr);
    // Both pages, for the workspace's file. `filePath` heads the CSV's rows and names the file Save
    // proposes in `saveFolder`; save failures go to `messages`.
    MeasurementDialog(WaveformAnalysis& analysis, UserMessages& messages, const std::string& filePath,
                      const std::string& saveFolder, QWidget* parent = nullptr);
    ~MeasurementDialog() override;

    StripedTable* Table() const { return m_table; }
    QTabWidget* Pages() const { return m_pages; }
    QCheckBox* BetweenCursorsBox() const { return m_betweenBox; }
    QLabel* GateLabel() const { return m_gateLabel; }
    // The statistics page's controls: null until the page was first shown.
    StripedTable* StatisticsTable() const { return m_statsTable; }
    TrendWidget* Trend() const { return m_trend; }
    QLabel* StatusLabel() const { return m_status; }
    QProgressBar* Progress() const { return m_progress; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* RunAgainButton() const { return m_runAgain; }
    QPushButton* CopyButton() const { return m_copy; }
    QPushButton* SaveButton() const { return m_save; }
    const FrameStatisticsRun& Run() const { return m_run; }
    // The frame (from 1) a double-click asked for; the caller shows it once the dialog has closed.
    std::optional<size_t> RequestedFrame() const { return m_requestedFrame; }

public slots:
    // Stops the background measurement before the dialog closes.
    void done(int result) override;

private slots:
    // Shows what the background measurement has done so far; queued from its thread by name.
    void OnRunNews();

private:
    QWidget* BuildCurrentPage(const MeasurementTable& table);
    void BuildStatisticsPage(QWidget* page);
    void ShowTable(const MeasurementTable& table);
    void OnBetweenCursors(bool checked);
    void StartRun();
    // Measures every frame again (for another range) when the statistics page has measured before.
    void RestartRun();
    void ShowRunState();
    void ShowTrend();
    void OnCellDoubleClicked(int row, int column);
    void CopyStatistics();
    void SaveStatistics();

    WaveformAnalysis* m_analysis = nullptr; // not owned
    UserMessages* m_messages = nullptr;     // not owned
    std::string m_filePath;
    std::string m_saveFolder;
    QTabWidget* m_pages = nullptr;
    StripedTable* m_table = nullptr;
    QCheckBox* m_betweenBox = nullptr;
    QLabel* m_gateLabel = nullptr;
    StripedTable* m_statsTable = nullptr;
    TrendWidget* m_trend = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_runAgain = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    FrameStatisticsRun m_run;
    // A report of the worker is waiting in the event queue: later ones until it is handled add nothing.
    std::atomic<bool> m_newsPosted{false};
    std::optional<size_t> m_requestedFrame;
    // The cursors' range while "Between the cursors" is checked: both pages measure only its samples.
    std::optional<TimeGate> m_gate;
};
