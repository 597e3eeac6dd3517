#include "dialogs/ExportDialog.h"

#include "dialogs/QtText.h"
#include "export/ExportDataCfg.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

namespace {

QString Text(StringId id) {
    return ToQString(LoadString(id));
}

// The list's entry whose data is `value`; -1 when none is.
template <typename Enum> int PositionOf(const QComboBox* list, Enum value) {
    return list->findData(static_cast<int>(value));
}

} // namespace

ExportDialog::ExportDialog(ExportDataCfg& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle(Text(StringId::ExportCaption));

    m_channels = new QComboBox(this);
    for (const ExportChannelEntry& entry : m_model.Entries()) {
        m_channels->addItem(ToQString(entry.text), entry.index);
    }
    m_checkAll = new QCheckBox(Text(StringId::ExportCheckAll), this);
    m_exportTime = new QCheckBox(Text(StringId::ExportTime), this);
    m_timeZeroMiddle = new QCheckBox(Text(StringId::ExportTimeZeroInTheMiddle), this);
    m_folder = new QLineEdit(this);
    auto* browse = new QToolButton(this);
    browse->setText("...");
    m_filePath = new QLineEdit(this);
    m_filePath->setReadOnly(true);

    m_format = new QComboBox(this);
    m_format->addItem(Text(StringId::ExportFormatCsv), static_cast<int>(ExportFormat::Csv));
    m_format->addItem(Text(StringId::ExportFormatHdf5), static_cast<int>(ExportFormat::Hdf5));
    m_format->addItem(Text(StringId::ExportFormatNpy), static_cast<int>(ExportFormat::Npy));
    m_compress = new QCheckBox(Text(StringId::ExportCompress), this);
    m_volts = new QCheckBox(Text(StringId::ExportVoltsFloat32), this);
    m_range = new QComboBox(this);
    m_range->addItem(Text(StringId::ExportRangeWhole), static_cast<int>(ExportRangeChoice::Whole));
    m_range->addItem(Text(StringId::ExportRangeCursors), static_cast<int>(ExportRangeChoice::Cursors));
    m_range->addItem(Text(StringId::ExportRangeZoom), static_cast<int>(ExportRangeChoice::Zoom));
    m_rangeTimes = new QLabel(this);

    auto* exportButton = new QPushButton(Text(StringId::ExportButton), this);
    exportButton->setDefault(true);
    auto* openButton = new QPushButton(Text(StringId::ExportOpenFolder), this);
    auto* exitButton = new QPushButton(Text(StringId::ExportExit), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text(StringId::ExportChooseSource), this), 0, 0);
    grid->addWidget(m_channels, 0, 1);
    grid->addWidget(m_checkAll, 0, 2);
    grid->addWidget(new QLabel(Text(StringId::ExportSaveDir), this), 1, 0);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder);
    folderRow->addWidget(browse);
    grid->addLayout(folderRow, 1, 1, 1, 2);
    grid->addWidget(new QLabel(Text(StringId::ExportFilePath), this), 2, 0);
    grid->addWidget(m_filePath, 2, 1, 1, 2);
    // The format and its option, the range, then the time options, which shape CSV columns.
    grid->addWidget(new QLabel(Text(StringId::ExportFormatLabel), this), 3, 0);
    grid->addWidget(m_format, 3, 1);
    auto* formatOptions = new QHBoxLayout;
    formatOptions->addWidget(m_compress);
    formatOptions->addWidget(m_volts);
    formatOptions->addStretch();
    grid->addLayout(formatOptions, 3, 2);
    grid->addWidget(new QLabel(Text(StringId::ExportRangeLabel), this), 4, 0);
    grid->addWidget(m_range, 4, 1);
    grid->addWidget(m_rangeTimes, 4, 2);
    grid->addWidget(m_exportTime, 5, 1);
    grid->addWidget(m_timeZeroMiddle, 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(openButton);
    buttons->addWidget(exitButton);
    grid->addLayout(buttons, 6, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(480);

    connect(m_channels, &QComboBox::currentIndexChanged, this, [this](int position) {
        m_model.SelectEntry(position);
        Refresh();
    });
    connect(m_checkAll, &QCheckBox::toggled, this, [this](bool checked) {
        m_model.SetCheckAll(checked);
        Refresh();
    });
    connect(m_exportTime, &QCheckBox::toggled, this, [this](bool checked) {
        m_model.SetExportTime(checked);
        Refresh();
    });
    connect(m_timeZeroMiddle, &QCheckBox::toggled, this,
            [this](bool checked) { m_model.SetTimeZeroMiddle(checked); });
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int position) {
        m_model.SetFormat(static_cast<ExportFormat>(m_format->itemData(position).toInt()));
        Refresh();
    });
    connect(m_compress, &QCheckBox::toggled, this, [this](bool checked) { m_model.SetCompress(checked); });
    connect(m_volts, &QCheckBox::toggled, this, [this](bool checked) { m_model.SetVolts(checked); });
    connect(m_range, &QComboBox::currentIndexChanged, this, [this](int position) {
        m_model.SelectRange(static_cast<ExportRangeChoice>(m_range->itemData(position).toInt()));
        Refresh();
    });
    connect(m_folder, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.SetFolder(ToStdString(text)); });
    connect(browse, &QToolButton::clicked, this, [this] { BrowseFolder(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { ClickExport(); });
    connect(openButton, &QPushButton::clicked, this, [this] { ClickOpenFolder(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

void ExportDialog::Refresh() {
    const QSignalBlocker blockChannels(m_channels);
    const QSignalBlocker blockAll(m_checkAll);
    const QSignalBlocker blockTime(m_exportTime);
    const QSignalBlocker blockMiddle(m_timeZeroMiddle);
    const QSignalBlocker blockFormat(m_format);
    const QSignalBlocker blockCompress(m_compress);
    const QSignalBlocker blockVolts(m_volts);
    const QSignalBlocker blockRange(m_range);
    m_channels->setCurrentIndex(m_model.ChosenPosition());
    m_channels->setEnabled(m_model.ChannelListEnabled());
    m_checkAll->setChecked(m_model.CheckAll());
    m_exportTime->setChecked(m_model.ExportTime());
    m_timeZeroMiddle->setChecked(m_model.TimeZeroMiddle());
    m_timeZeroMiddle->setVisible(m_model.TimeZeroMiddleVisible());
    m_exportTime->setEnabled(m_model.TimeOptionsEnabled());
    m_timeZeroMiddle->setEnabled(m_model.TimeOptionsEnabled());
    m_format->setCurrentIndex(PositionOf(m_format, m_model.Format()));
    m_compress->setChecked(m_model.Compress());
    m_compress->setEnabled(m_model.CompressEnabled());
    m_volts->setChecked(m_model.Volts());
    m_volts->setEnabled(m_model.VoltsEnabled());
    // A range the workspace did not show is listed greyed: it cannot be chosen.
    if (auto* entries = qobject_cast<QStandardItemModel*>(m_range->model())) {
        for (int position = 0; position < m_range->count(); ++position) {
            const auto range = static_cast<ExportRangeChoice>(m_range->itemData(position).toInt());
            entries->item(position)->setEnabled(m_model.RangeEnabled(range));
        }
    }
    m_range->setCurrentIndex(PositionOf(m_range, m_model.Range()));
    m_rangeTimes->setText(ToQString(m_model.RangeText()));
    if (m_folder->text() != ToQString(m_model.Folder())) {
        m_folder->setText(ToQString(m_model.Folder()));
    }
    m_filePath->setText(ToQString(m_model.FilePath()));
}

void ExportDialog::BrowseFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, Text(StringId::ExportSaveDir), m_folder->text());
    if (!folder.isEmpty()) {
        m_model.SetFolder(ToStdString(folder));
        Refresh();
    }
}

void ExportDialog::ClickExport() {
    m_model.SetFolder(ToStdString(m_folder->text()));
    m_model.Export();
    Refresh();
}

void ExportDialog::ClickOpenFolder() {
    m_model.OpenFolder();
}
