#pragma once

#include <QApplication>

#include <cstdlib>

// One application object for the whole test program (every file of the suite shares it), on the offscreen
// platform unless a display is chosen. It is never destroyed: at exit Qt's own globals may already be gone.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "tests_app";
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}
