#pragma once

#include "platform/Language.h"
#include "support/PngOutput.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// One application object for the whole program, on the offscreen platform unless one is chosen.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "tests_dialogs";
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Never destroyed: at exit the input devices QTest registers would outlive the GUI data they need.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Every dialog test: the application object exists before the first widget.
class DialogTest : public ::testing::Test {
protected:
    DialogTest() { App(); }
};

// Shows a dialog and lets it lay itself out.
inline void ShowAndSettle(QWidget& widget) {
    App();
    widget.show();
    QApplication::processEvents();
}

// Saves a picture of the widget as <name>.png in SCOPELINE_TEST_PNG_DIR, when that is set.
inline void SavePicture(QWidget& widget, const std::string& name) {
    const std::string folder = TestPictureFolder();
    if (folder.empty()) {
        return;
    }
    QApplication::processEvents();
    const QString path =
        QDir(QString::fromLocal8Bit(folder.c_str())).filePath(QString::fromStdString(name + ".png"));
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

// Sets the user-interface language for a scope.
class LanguageGuard {
public:
    explicit LanguageGuard(uint16_t language) : m_saved(UiLanguage()) { SetUiLanguage(language); }
    ~LanguageGuard() { SetUiLanguage(m_saved); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    uint16_t m_saved;
};
