// "Save picture..." and "Copy picture" in the main window: the pictures are the window's pixels and the
// command-line tool's for the same view, files are never replaced, failures are shown.

#include "TestApplication.h"

#include "RenderCommand.h"
#include "app/CChildView.h"
#include "app/CMainFrame.h"
#include "app/qt/QtUserMessages.h"
#include "appcore/SettingsStore.h"
#include "dialogs/PictureSizeDialog.h"
#include "platform/Language.h"
#include "platform/messages.h"
#include "shell/CommandIds.h"
#include "support/PngOutput.h"
#include "support/TempDir.h"
#include "wavegen/SavWriter.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Handed to OnFftAccepted in the spectrum case, whose tool options set only the spectrum view; the
// saved pictures of both must still agree.
constexpr int32_t kBlackman = 1;

std::string WriteTwoChannels(const TempDir& dir, const std::string& name) {
    wavegen::SavDescription description;
    wavegen::SavFrame frame;
    for (uint8_t c = 0; c < 2; ++c) {
        wavegen::SavChannel channel;
        channel.index = c;
        for (int i = 0; i < 700; ++i) {
            // The cast truncates toward zero: for c = 1 and i = 50 the value 128 + 40 sin(3.0) is
            // about 133.6, stored as 133.
            channel.codes.push_back(int16_t(128 + (30 + 10 * c) * std::sin(0.03 * (1 + c) * i)));
        }
        frame.channels.push_back(channel);
    }
    description.frames.push_back(frame);
    std::string error;
    const std::string path = dir.File(name);
    // EXPECT rather than ASSERT, so a failed write is reported and the path still comes back to
    // the caller.
    EXPECT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
    return path;
}

// Keeps a picture of the widget only when TestPictureFolder names a folder; with an empty name the
// shot is skipped and nothing is checked.
void SaveShot(QWidget& widget, const std::string& name) {
    const std::string folder = TestPictureFolder();
    if (!folder.empty()) {
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(folder + "/" + name + ".png")));
    }
}

// Compares row by row because a QImage's scan lines may carry padding, while the bitmap's rows
// follow each other with Width 32-bit pixels; all four bytes of each pixel must match, and any
// size difference fails at once.
bool SamePixels(const QImage& image, const gdi::Bitmap& bitmap) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.width() != bitmap.Width() || rgb.height() != bitmap.Height()) {
        return false;
    }
    for (int y = 0; y < rgb.height(); ++y) {
        if (std::memcmp(rgb.constScanLine(y), bitmap.Data() + size_t(y) * size_t(bitmap.Width()),
                        size_t(bitmap.Width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// What `scopeline-cli render` draws for the file with the options the row gives.
gdi::Bitmap RenderedByTheTool(const std::string& path, QSize size,
                              const std::function<void(RenderOptions&)>& set) {
    // Options as the command line would give them, the size as text such as "1280x720"; each
    // case's setter then adds its view or zoom.
    RenderOptions options;
    options.path = path;
    options.size = std::to_string(size.width()) + "x" + std::to_string(size.height());
    set(options);
    gdi::Bitmap picture;
    std::ostringstream err;
    // A nonzero return fails the test and shows what the tool wrote to its error stream.
    EXPECT_EQ(RenderPicture(options, picture, err), 0) << err.str();
    SetUiLanguage(kLangEnglish); // the tool sets the language it was asked for
    return picture;
}

class CMainFramePicturesTest : public ::testing::Test {
protected:
    // App() comes first so the application object exists before any widget; English makes the
    // action and status texts comparable; waiting until the window is exposed lets the view take
    // its final size before sizes and pixels are read.
    CMainFramePicturesTest() {
        App();
        SetUiLanguage(kLangEnglish);
        frame = std::make_unique<CMainFrame>(messages, settings, analysis, dir.Path());
        frame->resize(1000, 640);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    ClientController& Controller() { return frame->View()->Controller(); }
    QSize ViewSize() const { return frame->View()->size(); }
    // The same view size as a gdi::Size, the form SavePictureTo takes.
    gdi::Size ViewGdiSize() const { return {frame->View()->width(), frame->View()->height()}; }

    // Declared before frame, these are built first and destroyed after it, so the references
    // CMainFrame takes to them stay valid for its whole life.
    TempDir dir;
    QtUserMessages messages;
    InMemorySettingsStore settings;
    AnalysisSettings analysis;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(CMainFramePicturesTest, ThePictureCommandsNeedAFile) {
    for (const int id : {cmd::kSavePicture, cmd::kCopyPicture}) {
        // Asserted non-null before isEnabled is called on it.
        ASSERT_NE(frame->Action(id), nullptr) << id;
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
    }
    EXPECT_EQ(frame->Action(cmd::kSavePicture)->text(), "Save picture...");
    EXPECT_EQ(frame->Action(cmd::kCopyPicture)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteTwoChannels(dir, "scope.sav"))));
    for (const int id : {cmd::kSavePicture, cmd::kCopyPicture}) {
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
    }
}

// At the window's size the saved picture is what the window shows, and what the tool draws with the window's
// size for the same view; at another size it is the tool's picture of that size.
TEST_F(CMainFramePicturesTest, SavedPicturesAreTheWindowAndTheToolsPictures) {
    const std::string path = WriteTwoChannels(dir, "scope.sav");
    const QSize big(1280, 720);
    const struct {
        const char* name;
        std::function<void(CMainFrame&)> view;
        std::function<void(RenderOptions&)> tool;
        bool sized; // reached through pixel positions: only the window's size has a twin in the tool
    } cases[] = {
        {"time", [](CMainFrame&) {}, [](RenderOptions&) {}, false},
        {"spectrum", [](CMainFrame& f) { f.Controller().OnFftAccepted(kBlackman); },
         [](RenderOptions& o) { o.view = "spectrum"; }, false},
        {"zoomed",
         [](CMainFrame& f) {
             // The drag runs through the controller's messages in view pixels: press at (300,
             // 200), move to (560, 300), release there, the same corners the tool's zoom option
             // gets.
             f.RunCommand(cmd::kZoomX);
             f.Controller().WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(300, 200));
             f.Controller().WindowProc(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(560, 300));
             f.Controller().WindowProc(WM_LBUTTONUP, 0, MakeLParam(560, 300));
         },
         [](RenderOptions& o) { o.zoom = "x:300,200,560,300"; }, true},
    };
    // The file is opened again at the start of every case before its view steps run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(frame->OpenFile(QString::fromStdString(path)));
        c.view(*frame);
        const std::string target = dir.File(std::string("window_") + c.name + ".png");
        // At the view's size the save must return the target name, then match both the window's
        // bitmap and the tool's picture at that size.
        EXPECT_EQ(frame->SavePictureTo(target, ViewGdiSize()), target);
        const QImage saved(QString::fromStdString(target));
        EXPECT_TRUE(SamePixels(saved, frame->View()->Screen())) << "the window's pixels";
        EXPECT_TRUE(SamePixels(saved, RenderedByTheTool(path, ViewSize(), c.tool))) << "the tool's picture";
        SaveShot(*frame, std::string("app_picture_window_") + c.name);

        const std::string sized = dir.File(std::string("big_") + c.name + ".png");
        // 1280 x 720 differs from the view's size, so this save draws the picture anew at another
        // size.
        EXPECT_EQ(frame->SavePictureTo(sized, {big.width(), big.height()}), sized);
        const QImage large(QString::fromStdString(sized));
        EXPECT_EQ(large.size(), big);
        // The zoom case is given in pixels of the window's view, which would mark other places on
        // a 1280 x 720 picture, so only the other cases are compared with the tool there.
        if (!c.sized) {
            EXPECT_TRUE(SamePixels(large, RenderedByTheTool(path, big, c.tool)))
                << "the tool's --size picture";
        }
        // Saving at another size must leave the view's own bitmap as it was.
        EXPECT_TRUE(SamePixels(saved, frame->View()->Screen())) << "the window is as it was";
    }
}

TEST_F(CMainFramePicturesTest, AnExistingFileIsNeverReplaced) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteTwoChannels(dir, "scope.sav"))));
    const std::string target = dir.File("view.png");
    EXPECT_EQ(frame->SavePictureTo(target, ViewGdiSize()), target);
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "Picture saved to " + target);
    // The second save to the same name goes to view_2.png instead, and the status bar names both
    // files.
    EXPECT_EQ(frame->SavePictureTo(target, ViewGdiSize()), dir.File("view_2.png"));
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(),
              target + " exists: the picture was saved to " + dir.File("view_2.png"));
}

TEST_F(CMainFramePicturesTest, AFailureIsShownWithItsReason) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteTwoChannels(dir, "scope.sav"))));
    // The folder "missing" does not exist, so the write fails with ENOENT.
    const std::string target = dir.File("missing/view.png");
    QString text;
    // Queued before the call because SavePictureTo blocks in the message box's modal loop; the
    // timer fires inside that loop, reads the text and accepts the box so the save can return.
    QTimer::singleShot(0, [&text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        SaveShot(*box, "app_picture_failure");
        box->accept();
    });
    // An empty name means nothing was saved.
    EXPECT_EQ(frame->SavePictureTo(target, ViewGdiSize()), "");
    EXPECT_TRUE(text.contains(QString::fromStdString(target))) << text.toStdString();
    // strerror's text is in the locale's encoding, hence fromLocal8Bit.
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << text.toStdString();
}

// Copy picture, from the menu and from its keys: the clipboard holds the window's pixels.
TEST_F(CMainFramePicturesTest, CopyPicturePutsTheWindowOnTheClipboard) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteTwoChannels(dir, "scope.sav"))));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Cleared first so an image left by an earlier copy cannot pass the check.
    clipboard->clear();
    frame->RunCommand(cmd::kCopyPicture);
    EXPECT_TRUE(SamePixels(clipboard->image(), frame->View()->Screen()));
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Picture copied to the clipboard");

    clipboard->clear();
    ASSERT_TRUE(clipboard->image().isNull());
    // The shortcut reaches the view only with the window active and the view focused.
    frame->activateWindow();
    frame->View()->setFocus();
    QTest::keyClick(frame->View(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(SamePixels(clipboard->image(), frame->View()->Screen()));
}

// The whole command: the size dialog starts at the window's size (which its button brings back), a chosen
// size goes to the file the file dialog names.
TEST_F(CMainFramePicturesTest, SavePictureAsksTheSizeThenTheFile) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteTwoChannels(dir, "scope.sav"))));
    const std::string target = dir.File("chosen.png");
    QSize offered;
    QSize restored;
    QString offeredName;
    // Answers the size dialog inside its modal loop; the inner timer is armed before the size
    // dialog is accepted, so it fires in the file dialog's loop that follows.
    QTimer::singleShot(0, [&] {
        auto* sizeDialog = qobject_cast<PictureSizeDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(sizeDialog, nullptr);
        offered = QSize(sizeDialog->WidthBox()->value(), sizeDialog->HeightBox()->value());
        sizeDialog->WidthBox()->setValue(50); // below the least: held at 100
        // The window-size button must bring back the view's size after the change to 50.
        sizeDialog->WindowSizeButton()->click();
        restored = QSize(sizeDialog->WidthBox()->value(), sizeDialog->HeightBox()->value());
        sizeDialog->WidthBox()->setValue(640);
        sizeDialog->HeightBox()->setValue(400);
        SaveShot(*sizeDialog, "app_picture_size_dialog");
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            // The chooser's preselected file, expected to be scope.png beside the opened file.
            offeredName = chooser->selectedFiles().value(0);
            chooser->selectFile(QString::fromStdString(target));
            // Called through QDialog, where accept is public; the virtual call still runs the file
            // dialog's own accept, which takes the selected file.
            static_cast<QDialog*>(chooser)->accept();
        });
        sizeDialog->accept();
    });
    frame->RunCommand(cmd::kSavePicture);
    EXPECT_EQ(offered, ViewSize());
    EXPECT_EQ(restored, ViewSize());
    EXPECT_EQ(offeredName.toStdString(), dir.File("scope.png"));
    // The file gets the size chosen in the dialog, not the view's.
    EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(640, 400));
}

TEST_F(CMainFramePicturesTest, CancelledDialogsWriteNothing) {
    ASSERT_TRUE(frame->OpenFile(QString::fromStdString(WriteTwoChannels(dir, "scope.sav"))));
    // Cancels at each step in turn: true rejects the size dialog, false accepts it and rejects the
    // file chooser.
    for (const bool atSize : {true, false}) {
        QTimer::singleShot(0, [atSize] {
            auto* sizeDialog = qobject_cast<PictureSizeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(sizeDialog, nullptr);
            if (atSize) {
                sizeDialog->reject();
                return;
            }
            QTimer::singleShot(0, [] {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(chooser, nullptr);
                chooser->reject();
            });
            sizeDialog->accept();
        });
        frame->RunCommand(cmd::kSavePicture);
    }
    // Neither pass may write the offered scope.png.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("scope.png"))));
}

} // namespace
