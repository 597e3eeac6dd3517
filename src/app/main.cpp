// scopeline: the desktop application.

#include "app/CMainFrame.h"
#include "app/qt/QtSettingsStore.h"
#include "app/qt/QtTranslations.h"
#include "app/qt/QtUserMessages.h"
#include "appcore/Startup.h"
#include "platform/Font.h"
#include "platform/InterruptCleanup.h"
#include "platform/Language.h"

#include <QApplication>
#include <QIcon>

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with EFBIG, which the writers report and clean up after,
    // instead of the signal ending the program with a partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // The application ended by a signal in the middle of an export or of saving its state (kill, the end of
    // the session, Ctrl+C in its terminal) leaves no temporary file behind.
    InstallInterruptCleanup();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Scopeline");
    QApplication::setApplicationVersion(SCOPELINE_VERSION);
    QApplication::setWindowIcon(QIcon::fromTheme("scopeline", QIcon(":/icons/scopeline.svg")));

    QtSettingsStore settings;
    StartupEnvironment environment(settings, ProcessEnvironment());
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        environment.arguments.push_back(arguments[i].toStdString());
    }
    StartupResult startup = RunStartup(environment);

    // Qt's own texts (message-box buttons, file dialogs) in the interface language.
    const QtTranslations qtTexts(startup.uiLanguage);
    QtUserMessages messages;
    CMainFrame frame(messages, settings, startup.analysis, startup.csvFolder);
    frame.Controller().SetCommandLineFile(startup.commandLineFile);
    frame.show();
    // Showing the window lays it out, which draws the view: the fonts it could not find are known now.
    gdi::ReportFontProblems(messages);
    const int status = QApplication::exec();
    SaveState(startup.analysis, environment.stateDirectory);
    return status;
}
