#include "dialogs/MeasurementDialog.h"

#include "dialogs/QtText.h"
#include "dialogs/StripedTable.h"
#include "dialogs/TrendWidget.h"
#include "platform/StringTable.h"
#include "shell/MeasureGateTexts.h"
#include "shell/MeasurementTable.h"
#include "shell/StatisticsCsvFile.h"
#include "workspace/WaveformAnalysis.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The text with "%1", "%2" replaced by the arguments in turn.
QString Fill(StringId id, const QString& first, const QString& second = QString()) {
    QString text = ToQString(LoadString(id));
    text.replace(QLatin1String("%1"), first);
    text.replace(QLatin1String("%2"), second);
    return text;
}

} // namespace

MeasurementDialog::MeasurementDialog(const MeasurementTable& table, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ToQString(MeasurementTable::Caption()));
    m_table = new StripedTable(this);
    ShowTable(table);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_table);
    resize(600, 380);
}

MeasurementDialog::MeasurementDialog(WaveformAnalysis& analysis, UserMessages& messages,
                                     const std::string& filePath, const std::string& saveFolder,
                                     QWidget* parent)
    : QDialog(parent), m_analysis(&analysis), m_messages(&messages), m_filePath(filePath),
      m_saveFolder(saveFolder) {
    setWindowTitle(ToQString(MeasurementTable::Caption()));
    m_pages = new QTabWidget(this);
    m_pages->addTab(BuildCurrentPage(MeasurementTable(analysis.MeasureParameters())),
                    ToQString(LoadString(StringId::MeasureCurrentFramePage)));
    // The statistics cost nothing until their page is first shown: its controls are made then, and the
    // list of the frame on screen stays the dialog's only table until then.
    auto* statisticsPage = new QWidget(m_pages);
    m_pages->addTab(statisticsPage, ToQString(LoadString(StringId::FrameStatisticsPage)));
    connect(m_pages, &QTabWidget::currentChanged, this, [this, statisticsPage](int index) {
        if (index != 1) {
            return;
        }
        if (m_statsTable == nullptr) {
            BuildStatisticsPage(statisticsPage);
        }
        if (m_run.GetState() == FrameStatisticsRun::State::Idle) {
            StartRun();
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_pages);
    resize(860, 580);
}

MeasurementDialog::~MeasurementDialog() {
    // The worker reads the document's codes and posts to this object: it ends before either goes.
    m_run.Stop();
}

void MeasurementDialog::done(int result) {
    m_run.Stop();
    QDialog::done(result);
}

QWidget* MeasurementDialog::BuildCurrentPage(const MeasurementTable& table) {
    auto* page = new QWidget(this);
    m_table = new StripedTable(page);
    ShowTable(table);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_table);
    // The gate is the cursors', so the box is offered only where they are shown and measure with.
    m_betweenBox = new QCheckBox(ToQString(LoadString(StringId::MeasureBetweenCursors)), page);
    m_gateLabel = new QLabel(page);
    m_gateLabel->setWordWrap(true);
    m_gateLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    m_gateLabel->hide();
    const bool cursors =
        m_analysis->GetMouseMode() == MouseMode::Measure && m_analysis->CursorGate().has_value();
    m_betweenBox->setVisible(cursors);
    connect(m_betweenBox, &QCheckBox::toggled, this, [this](bool checked) { OnBetweenCursors(checked); });
    layout->addWidget(m_betweenBox);
    layout->addWidget(m_gateLabel);
    return page;
}

void MeasurementDialog::BuildStatisticsPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    m_status = new QLabel(page);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* progressRow = new QHBoxLayout();
    m_progress = new QProgressBar(page);
    m_cancel = new QPushButton(ToQString(LoadString(StringId::Cancel)), page);
    m_runAgain = new QPushButton(ToQString(LoadString(StringId::StatsRunAgain)), page);
    // Shown alone on the row once the progress bar has gone: it keeps a button's width.
    m_runAgain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    progressRow->addWidget(m_progress, 1);
    // Takes the row's room while the progress bar is hidden, so Run again stands where Cancel stood.
    progressRow->addStretch(0);
    progressRow->addWidget(m_cancel);
    progressRow->addWidget(m_runAgain);
    layout->addLayout(progressRow);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_run.Cancel();
        m_cancel->setEnabled(false);
    });
    connect(m_runAgain, &QPushButton::clicked, this, [this] { StartRun(); });

    auto* splitter = new QSplitter(Qt::Vertical, page);
    m_statsTable = new StripedTable(splitter);
    m_statsTable->SetCopyText([this] {
        const FrameStatisticsTable* result = m_run.Result();
        return result != nullptr ? ToQString(result->TabSeparatedText()) : QString();
    });
    m_trend = new TrendWidget(splitter);
    splitter->addWidget(m_statsTable);
    splitter->addWidget(m_trend);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    connect(m_statsTable, &QTableWidget::itemSelectionChanged, this, [this] { ShowTrend(); });
    connect(m_statsTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { OnCellDoubleClicked(row, column); });

    auto* buttons = new QHBoxLayout();
    m_copy = new QPushButton(ToQString(LoadString(StringId::Copy)), page);
    m_save = new QPushButton(ToQString(LoadString(StringId::StatsSave)), page);
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_copy, &QPushButton::clicked, this, [this] { CopyStatistics(); });
    connect(m_save, &QPushButton::clicked, this, [this] { SaveStatistics(); });
    ShowRunState();
}

void MeasurementDialog::ShowTable(const MeasurementTable& table) {
    m_table->SetContents(table.Headers(), table.Lines(), Qt::AlignHCenter);
    m_table->SetWidthRule([table](int32_t width) { return table.ColumnWidths(width); });
}

void MeasurementDialog::OnBetweenCursors(bool checked) {
    m_gateLabel->hide();
    if (checked) {
        const GatedMeasureResult gated = m_analysis->MeasureParametersBetweenCursors();
        if (gated.results != nullptr) {
            ShowTable(MeasurementTable(gated.results));
            setWindowTitle(ToQString(BetweenCursorsCaption()));
            m_gate = m_analysis->CursorGate();
            RestartRun();
            return;
        }
        // Refused: the box goes off again and says why; the list keeps the whole frame's values, which
        // the caption still names.
        const QSignalBlocker blocker(m_betweenBox);
        m_betweenBox->setChecked(false);
        m_gateLabel->setText(ToQString(GateRefusalText(gated.fault)));
        m_gateLabel->show();
        return;
    }
    ShowTable(MeasurementTable(m_analysis->MeasureParameters()));
    setWindowTitle(ToQString(MeasurementTable::Caption()));
    m_gate.reset();
    RestartRun();
}

void MeasurementDialog::RestartRun() {
    // The caption names the range of both pages: statistics of another range are measured again. A page
    // not shown yet measures when it first shows.
    if (m_statsTable == nullptr || m_run.GetState() == FrameStatisticsRun::State::Idle) {
        return;
    }
    m_run.Stop();
    StartRun();
}

void MeasurementDialog::StartRun() {
    m_newsPosted = false;
    const bool started = m_run.Start(
        *m_analysis, 0,
        [this] {
            // On the worker's thread: one report waits in the queue at a time; it reads the latest figures.
            if (!m_newsPosted.exchange(true)) {
                // Queued by the slot's name: the call is posted to the dialog's thread and dropped with the
                // dialog.
                QMetaObject::invokeMethod(this, "OnRunNews", Qt::QueuedConnection);
            }
        },
        m_gate);
    if (started) {
        m_statsTable->SetContents({}, {}, Qt::AlignHCenter);
        m_trend->SetSeries(std::nullopt);
    }
    ShowRunState();
}

void MeasurementDialog::OnRunNews() {
    m_newsPosted = false;
    m_run.Poll();
    ShowRunState();
}

void MeasurementDialog::ShowRunState() {
    using State = FrameStatisticsRun::State;
    const State state = m_run.GetState();
    const bool running = state == State::Running;
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    m_runAgain->setVisible(state == State::Cancelled || state == State::Failed);
    m_save->setEnabled(state == State::Complete);
    m_copy->setEnabled(state == State::Complete);
    switch (state) {
    case State::Idle:
        m_status->clear();
        break;
    case State::Running: {
        const int total = static_cast<int>(m_run.Total());
        const int done = static_cast<int>(m_run.Done());
        m_progress->setRange(0, std::max(total, 1));
        m_progress->setValue(done);
        m_cancel->setEnabled(true);
        m_status->setText(Fill(StringId::StatsProgress, QString::number(done), QString::number(total)));
        break;
    }
    case State::Complete: {
        const FrameStatisticsTable* result = m_run.Result();
        if (m_statsTable->rowCount() == 0 && result != nullptr) {
            m_statsTable->SetContents(result->Headers(), result->Lines(), Qt::AlignHCenter);
            m_statsTable->SetWidthRule([result](int32_t width) { return result->ColumnWidths(width); });
            if (!result->Lines().empty()) {
                m_statsTable->selectRow(0);
            }
        }
        m_status->setText(result != nullptr ? ToQString(result->SummaryText()) : QString());
        break;
    }
    case State::Cancelled:
        m_statsTable->SetContents({}, {}, Qt::AlignHCenter);
        m_trend->SetSeries(std::nullopt);
        m_status->setText(ToQString(LoadString(StringId::StatsCancelled)));
        break;
    case State::Failed:
        m_statsTable->SetContents({}, {}, Qt::AlignHCenter);
        m_trend->SetSeries(std::nullopt);
        m_status->setText(Fill(StringId::StatsFailed, ToQString(m_run.Failure())));
        break;
    }
}

void MeasurementDialog::ShowTrend() {
    const FrameStatisticsTable* result = m_run.Result();
    const int row = m_statsTable->currentRow();
    if (result == nullptr || row < 0 || static_cast<size_t>(row) >= result->Lines().size()) {
        m_trend->SetSeries(std::nullopt);
        return;
    }
    m_trend->SetSeries(result->Trend(static_cast<size_t>(row)));
}

void MeasurementDialog::OnCellDoubleClicked(int row, int column) {
    const FrameStatisticsTable* result = m_run.Result();
    if (result == nullptr || row < 0 || column < 0) {
        return;
    }
    const std::optional<size_t> frame =
        result->FrameAt(static_cast<size_t>(row), static_cast<size_t>(column));
    if (frame) {
        m_requestedFrame = frame;
        accept();
    }
}

void MeasurementDialog::CopyStatistics() {
    const FrameStatisticsTable* result = m_run.Result();
    if (result != nullptr) {
        QGuiApplication::clipboard()->setText(ToQString(result->TabSeparatedText()));
    }
}

void MeasurementDialog::SaveStatistics() {
    const FrameStatisticsTable* result = m_run.Result();
    if (result == nullptr) {
        return;
    }
    const QString stem = QFileInfo(ToQString(m_filePath)).completeBaseName();
    const QString name =
        (stem.isEmpty() ? QStringLiteral("statistics") : stem + QStringLiteral("_statistics")) +
        QStringLiteral(".csv");
    QFileDialog chooser(this, ToQString(LoadString(StringId::StatsSave)).remove(QStringLiteral("...")),
                        QDir(ToQString(m_saveFolder)).filePath(name),
                        ToQString(LoadString(StringId::StatsCsvFilter)));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("csv"));
    // An existing file is never replaced: the file takes the next free numbered name instead.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return;
    }
    const std::string saved =
        SaveStatisticsCsv(*result, m_filePath, ToStdString(chooser.selectedFiles().front()), *m_messages);
    if (!saved.empty()) {
        m_status->setText(Fill(StringId::StatsSaved, ToQString(saved)));
    }
}
