// The picture commands of the main window: "Save picture..." and "Copy picture". The pictures themselves
// come from the toolkit-free core (DrawViewPicture), as the command-line tool's do.

#include "app/CChildView.h"
#include "app/CMainFrame.h"
#include "app/qt/QtUserMessages.h"
#include "dialogs/PictureSizeDialog.h"
#include "platform/StringTable.h"
#include "shell/CommandIds.h"
#include "shell/OpenDialogFolder.h"
#include "shell/ViewPictureFile.h"
#include "workspace/ViewPicture.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QStatusBar>

namespace {

QString Text(StringId id) {
    return QString::fromStdString(LoadString(id));
}

} // namespace

void CMainFrame::OnSavePicture() {
    if (!m_controller.QueryCommand(cmd::kSavePicture).enabled) {
        return;
    }
    PictureSizeDialog sizeDialog({m_view->width(), m_view->height()}, this);
    if (sizeDialog.exec() != QDialog::Accepted) {
        return;
    }
    const gdi::Size size = sizeDialog.ChosenSize();
    const QString folder = QString::fromStdString(m_pictureFolder.empty() ? m_csvFolder : m_pictureFolder);
    const QString name = QString::fromStdString(DefaultPictureName(m_controller.LoadedPath()));
    QFileDialog chooser(this, Text(StringId::PictureSaveCaption), QDir(folder).filePath(name),
                        Text(StringId::PictureFilter));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("png"));
    // An existing file is never replaced: the picture takes the next free numbered name instead.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return;
    }
    const std::string path = chooser.selectedFiles().front().toStdString();
    m_pictureFolder = FolderOfFile(path);
    SavePictureTo(path, size);
}

std::string CMainFrame::SavePictureTo(const std::string& path, gdi::Size size) {
    const std::string written = SaveViewPicture(m_controller.Analysis(), size, path, m_messages);
    if (!written.empty()) {
        statusBar()->showMessage(QString::fromStdString(PictureSavedText(path, written)));
    }
    return written;
}

void CMainFrame::OnCopyPicture() {
    if (!m_controller.QueryCommand(cmd::kCopyPicture).enabled) {
        return;
    }
    const gdi::Bitmap picture = DrawViewPicture(m_controller.Analysis(), {m_view->width(), m_view->height()});
    if (picture.IsEmpty()) {
        return;
    }
    // The pixels are 0xFFRRGGBB words, the layout of Format_RGB32; the clipboard keeps its own copy.
    const QImage image(reinterpret_cast<const uchar*>(picture.Data()), picture.Width(), picture.Height(),
                       picture.Width() * 4, QImage::Format_RGB32);
    QGuiApplication::clipboard()->setImage(image.copy());
    statusBar()->showMessage(Text(StringId::PictureCopied));
}
