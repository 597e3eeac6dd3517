/*
 * Shows a MessageBoxRequest as a QMessageBox: one group of flag bits picks the icon, another the
 * buttons, and the pressed button is mapped back to a kId result. FileError builds its text with
 * FileErrorText and shows it with a warning icon and an OK button.
 */
#include "app/qt/QtUserMessages.h"

#include "platform/StringTable.h"

#include <QMessageBox>
#include <QString>

namespace {

QMessageBox::Icon IconOf(uint32_t flags) {
    // Only the icon bits are compared, so flags that also choose buttons still find their icon; an
    // unknown icon value shows none.
    switch (flags & 0x00F0u) {
    case kMbIconError:
        return QMessageBox::Critical;
    case kMbIconQuestion:
        return QMessageBox::Question;
    case kMbIconExclamation:
        return QMessageBox::Warning;
    case kMbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtUserMessages::Show(const MessageBoxRequest& request) {
    // An empty caption falls back to the application title.
    const QString caption =
        QString::fromStdString(request.caption.empty() ? LoadString(StringId::AppTitle) : request.caption);
    QMessageBox box(IconOf(request.flags), caption, QString::fromStdString(request.text),
                    QMessageBox::NoButton, m_parent);
    box.setWindowModality(Qt::ApplicationModal);
    switch (request.flags & 0x000Fu) {
    case kMbOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case kMbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Any result other than Cancel, Yes or No, including Ok, is reported as kIdOk.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return kIdCancel;
    case QMessageBox::Yes:
        return kIdYes;
    case QMessageBox::No:
        return kIdNo;
    default:
        return kIdOk;
    }
}

void QtUserMessages::FileError(FileOperation operation, const std::string& path, const std::string& reason) {
    MessageBoxRequest request;
    request.text = FileErrorText(operation, path, reason);
    request.flags = kMbIconExclamation;
    Show(request);
}
