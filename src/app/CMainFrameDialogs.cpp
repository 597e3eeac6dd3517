// The commands of the main window that show a dialog: each dialog only shows its toolkit-free model, and
// what its OK means goes to the client view's controller.

#include "app/CMainFrame.h"
#include "app/qt/QtUserMessages.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ExportDialog.h"
#include "dialogs/FftDialog.h"
#include "dialogs/FileInfoDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/MeasurementDialog.h"
#include "export/ExportDataCfg.h"
#include "export/ExportRequest.h"
#include "platform/FolderLauncher.h"
#include "shell/FileInfoTable.h"

#include <optional>
#include <vector>

void CMainFrame::OnMeasure() {
    if (m_controller.Analysis().HasFile()) {
        std::optional<size_t> frame;
        {
            MeasurementDialog dialog(m_controller.Analysis(), m_messages, m_controller.LoadedPath(),
                                     m_csvFolder, this);
            dialog.exec();
            frame = dialog.RequestedFrame();
        }
        // A min or max cell double-clicked: that frame, in the time view, once the dialog has gone.
        if (frame && *frame > 0) {
            m_controller.ShowFrame(static_cast<uint32_t>(*frame - 1));
        }
    }
    m_controller.OnMeasureShown();
}

void CMainFrame::OnFft() {
    FftDialog dialog(m_fftModel, this);
    if (dialog.exec() == QDialog::Accepted) {
        m_controller.OnFftAccepted(m_fftModel.WindowCode());
    }
}

void CMainFrame::OnFilter() {
    DspSampling sampling;
    m_controller.Analysis().GetSamplingForFilter(sampling);
    m_filterModel.SetSampling(sampling);
    FilterDialog dialog(m_filterModel, this);
    if (dialog.exec() == QDialog::Accepted) {
        m_controller.OnFilterAccepted(m_filterModel.Type(), m_filterModel.HighFactor(),
                                      m_filterModel.LowFactor(), m_filterModel.HighCutoff(),
                                      m_filterModel.LowCutoff());
    }
}

void CMainFrame::OnFileInfo() {
    std::vector<WFileInfoRow> rows;
    m_controller.Analysis().CollectFileInfo(rows);
    FileInfoDialog dialog(FileInfoTable::ForFile(rows), this);
    dialog.exec();
}

void CMainFrame::OnFrameInfo() {
    std::vector<WFileInfoRow> rows;
    int32_t number = -1;
    int32_t count = -1;
    m_controller.DescribeCurrentFrame(rows, number, count);
    FileInfoDialog dialog(FileInfoTable::ForFrame(rows, number, count), this);
    dialog.exec();
}

void CMainFrame::OnExport() {
    WaveformAnalysis& workspace = m_controller.Analysis();
    XdgOpenLauncher launcher;
    ExportDataCfg model(workspace.GetChannelIds(), m_settings, m_csvFolder, m_messages, launcher);
    model.SetChannelNames(workspace.GetChannelNames());
    model.SetRangeSource([&workspace] { return AvailableRanges(workspace); });
    model.SetExportCallback([&](ExportDataCfg& sender, ExportCfgArgs& args) {
        RunExportRequest(workspace, sender, args, m_messages, CurrentLocalTime());
    });
    model.Initialise();
    ExportDialog dialog(model, this);
    dialog.exec();
}

void CMainFrame::OnAbout() {
    AboutDialog dialog(this);
    dialog.exec();
}
