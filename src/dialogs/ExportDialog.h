#pragma once

#include <QDialog>

class ExportDataCfg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The export dialog: channel choice, "Check all", the folder and the written file's path, the file format
// with its option, the range, the time options, with Export, Open folder and Exit. It only shows
// ExportDataCfg, which decides everything.
class ExportDialog : public QDialog {
    Q_OBJECT

public:
    ExportDialog(ExportDataCfg& model, QWidget* parent = nullptr);

    QComboBox* ChannelList() const { return m_channels; }
    QCheckBox* CheckAllBox() const { return m_checkAll; }
    QCheckBox* ExportTimeBox() const { return m_exportTime; }
    QCheckBox* TimeZeroMiddleBox() const { return m_timeZeroMiddle; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QLineEdit* FilePathEdit() const { return m_filePath; }
    // The format list (CSV, HDF5, NumPy, each entry's data the ExportFormat) and the formats' options.
    QComboBox* FormatList() const { return m_format; }
    QCheckBox* CompressBox() const { return m_compress; }
    QCheckBox* VoltsBox() const { return m_volts; }
    // The range list (whole record, between the cursors, zoom window; data the ExportRangeChoice), its
    // entries enabled as the ranges exist.
    QComboBox* RangeList() const { return m_range; }
    // The chosen range's times.
    QLabel* RangeTimesLabel() const { return m_rangeTimes; }
    // The buttons' actions, as a click runs them.
    void ClickExport();
    void ClickOpenFolder();

private:
    // Brings the controls in line with the model.
    void Refresh();
    void BrowseFolder();

    ExportDataCfg& m_model;
    QComboBox* m_channels = nullptr;
    QCheckBox* m_checkAll = nullptr;
    QCheckBox* m_exportTime = nullptr;
    QCheckBox* m_timeZeroMiddle = nullptr;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_filePath = nullptr;
    QComboBox* m_format = nullptr;
    QCheckBox* m_compress = nullptr;
    QCheckBox* m_volts = nullptr;
    QComboBox* m_range = nullptr;
    QLabel* m_rangeTimes = nullptr;
};
