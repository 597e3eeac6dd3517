#include "dialogs/PictureSizeDialog.h"

#include "dialogs/QtText.h"
#include "platform/StringTable.h"
#include "shell/ViewPictureFile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* SideBox(QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(kMinPictureSide, kMaxPictureSide);
    box->setSuffix(ToQString(LoadString(StringId::PicturePixels)));
    box->setSingleStep(10);
    box->setMinimumWidth(110);
    return box;
}

} // namespace

PictureSizeDialog::PictureSizeDialog(gdi::Size windowSize, QWidget* parent)
    : QDialog(parent), m_windowSize(ClampPictureSize(windowSize)) {
    setWindowTitle(ToQString(LoadString(StringId::PictureSizeCaption)));
    m_width = SideBox(this);
    m_width->setObjectName("PictureWidth");
    m_height = SideBox(this);
    m_height->setObjectName("PictureHeight");
    m_windowButton = new QPushButton(ToQString(LoadString(StringId::PictureWindowSize)), this);
    m_windowButton->setAutoDefault(false);
    connect(m_windowButton, &QPushButton::clicked, this, [this] { ShowSize(m_windowSize); });

    auto* form = new QFormLayout;
    form->addRow(ToQString(LoadString(StringId::PictureWidth)), m_width);
    form->addRow(ToQString(LoadString(StringId::PictureHeight)), m_height);
    form->addRow(QString(), m_windowButton);
    auto* note = new QLabel(ToQString(LoadString(StringId::PictureSizeNote)), this);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ToQString(LoadString(StringId::Ok)), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(ToQString(LoadString(StringId::Cancel)), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumWidth(320);
    ShowSize(m_windowSize);
}

gdi::Size PictureSizeDialog::ChosenSize() const {
    return {m_width->value(), m_height->value()};
}

void PictureSizeDialog::ShowSize(gdi::Size size) {
    m_width->setValue(size.cx);
    m_height->setValue(size.cy);
}
