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
#include <QToolButton>

namespace {

QString Text(StringId id) {
    return ToQString(LoadString(id));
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
    grid->addWidget(m_exportTime, 3, 1);
    grid->addWidget(m_timeZeroMiddle, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(openButton);
    buttons->addWidget(exitButton);
    grid->addLayout(buttons, 4, 0, 1, 3);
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
    m_channels->setCurrentIndex(m_model.ChosenPosition());
    m_channels->setEnabled(m_model.ChannelListEnabled());
    m_checkAll->setChecked(m_model.CheckAll());
    m_exportTime->setChecked(m_model.ExportTime());
    m_timeZeroMiddle->setChecked(m_model.TimeZeroMiddle());
    m_timeZeroMiddle->setVisible(m_model.TimeZeroMiddleVisible());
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
