#include "dialogs/FilterDialog.h"

#include "dialogs/NumericEditWidget.h"
#include "dialogs/QtText.h"
#include "shell/FilterDialogModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hidden controls keep their place, so switching the type does not move the others.
void KeepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

FilterDialog::FilterDialog(FilterDialogModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    m_model.Open();
    const FilterDialogModel::Texts texts = FilterDialogModel::LoadTexts();
    setWindowTitle(ToQString(texts.caption));

    m_typeList = new QComboBox(this);
    for (const FilterDialogModel::TypeItem& item : FilterDialogModel::TypeItems()) {
        m_typeList->addItem(ToQString(item.text), FilterTypeCode(item.type));
    }
    m_typeList->setCurrentIndex(m_model.Position());
    connect(m_typeList, &QComboBox::currentIndexChanged, this, [this](int position) {
        m_model.SelectType(position);
        Refresh();
    });

    m_highLabel = new QLabel(ToQString(texts.highLabel), this);
    m_lowLabel = new QLabel(ToQString(texts.lowLabel), this);
    m_highEdit = new NumericEditWidget(m_model.HighEdit(), this);
    m_lowEdit = new NumericEditWidget(m_model.LowEdit(), this);
    for (QWidget* widget :
         {static_cast<QWidget*>(m_highLabel), static_cast<QWidget*>(m_lowLabel),
          static_cast<QWidget*>(m_highEdit), static_cast<QWidget*>(m_lowEdit),
          static_cast<QWidget*>(m_highEdit->UnitButton()), static_cast<QWidget*>(m_lowEdit->UnitButton())}) {
        KeepPlaceWhenHidden(widget);
    }

    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setWordWrap(true);
    QPalette palette = m_rangeLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_rangeLabel->setPalette(palette);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ToQString(texts.typeLabel), this), 0, 0);
    grid->addWidget(m_typeList, 0, 1, 1, 2);
    grid->addWidget(m_highLabel, 1, 0);
    grid->addWidget(m_highEdit, 1, 1);
    grid->addWidget(m_highEdit->UnitButton(), 1, 2);
    grid->addWidget(m_lowLabel, 2, 0);
    grid->addWidget(m_lowEdit, 2, 1);
    grid->addWidget(m_lowEdit->UnitButton(), 2, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ToQString(texts.ok), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(ToQString(texts.cancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &FilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_rangeLabel);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumWidth(440);
    Refresh();
}

void FilterDialog::accept() {
    if (m_model.Accept()) {
        QDialog::accept();
        return;
    }
    Refresh();
    NumericEditWidget* refused =
        m_model.RefusedField() == FilterDialogModel::Field::Low ? m_lowEdit : m_highEdit;
    if (refused->isVisible()) {
        refused->setFocus(Qt::OtherFocusReason);
        refused->selectAll();
    }
}

void FilterDialog::moveEvent(QMoveEvent* event) {
    m_model.ClosePopups();
    Refresh();
    QDialog::moveEvent(event);
}

void FilterDialog::Refresh() {
    m_rangeLabel->setText(ToQString(m_model.RangeText()));
    const bool high = m_model.HighVisible();
    const bool low = m_model.LowVisible();
    m_highLabel->setVisible(high);
    m_highEdit->setVisible(high);
    m_highEdit->UnitButton()->setVisible(high);
    m_lowLabel->setVisible(low);
    m_lowEdit->setVisible(low);
    m_lowEdit->UnitButton()->setVisible(low);
    m_highEdit->Refresh();
    m_lowEdit->Refresh();
}
