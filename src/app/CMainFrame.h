#pragma once

#include "appcore/AnalysisSettings.h"
#include "platform/Geometry.h"
#include "shell/ClientController.h"
#include "shell/FftDialogModel.h"
#include "shell/FilterDialogModel.h"
#include "shell/MenuTable.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <map>
#include <string>

class CChildView;
class QAction;
class QLabel;
class QMenu;
class QSpinBox;
class QToolBar;
class QtUserMessages;
class SettingsStore;

// The main window: menu bar, Standard and Replay toolbars with the frame counter, status bar and the
// client view. It owns the client controller (and through it the workspace), which the client view shows
// and hands its events to. Commands are QActions keyed by their command ids; whether each is enabled and
// checked comes from the controller and is refreshed after every command, load and replay step.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 480;
    // The first size, where the screen has room for it.
    static constexpr int kPreferredWidth = 1000;
    static constexpr int kPreferredHeight = 640;

    CMainFrame(QtUserMessages& messages, SettingsStore& settings, AnalysisSettings& analysis,
               const std::string& csvFolder);
    ~CMainFrame() override;

    CChildView* View() const { return m_view; }
    ClientController& Controller() { return m_controller; }
    // The action of a command id (null when there is none).
    QAction* Action(int id) const;
    QSpinBox* FrameCounterBox() const { return m_counter; }
    // Runs a command as the menu would.
    void RunCommand(int id);
    // Opens a file as the Open command would, after its dialog.
    bool OpenFile(const QString& path);
    // What "Save picture..." does after its dialogs: writes the client view's picture at `size` to `path`,
    // never over an existing file, and says in the status bar where it went; a failure is shown in a message
    // box with its reason. The name the file received, empty on failure.
    std::string SavePictureTo(const std::string& path, gdi::Size size);
    // Recomputes enabling and check marks of every command, the frame counter and the title.
    void RefreshCommands();
    // No toolbar menu on right-clicks.
    QMenu* createPopupMenu() override;
    // The status bar's "CAP", "NUM" and "SCRL" panes, left to right.
    const std::array<QLabel*, 3>& LockPanes() const { return m_lockPanes; }
    // Shows the lock keys' state in those panes (blank panes where the platform does not tell it).
    void RefreshLockPanes();

protected:
    // Key presses anywhere in the program and its activation refresh the lock panes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void AddMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries);
    QAction* MakeAction(int id, const QString& text, bool checkable);
    void BuildToolbars();
    void BuildStatusBar();
    void OnOpen();
    void OnMeasure();
    void OnFft();
    void OnFilter();
    void OnFileInfo();
    void OnFrameInfo();
    void OnExport();
    void OnSavePicture();
    void OnCopyPicture();
    void OnAbout();
    void OnFrameCounterChanged(int value);

    QtUserMessages& m_messages;
    SettingsStore& m_settings;
    AnalysisSettings& m_analysis;
    std::string m_csvFolder;
    std::string m_pictureFolder; // where the last picture went; the CSV folder until then
    // Goes before the client view (a child widget, deleted after the members), which it draws into.
    ClientController m_controller;
    // The FFT and filter dialogs keep their choices for the window's lifetime (and in the state file).
    FftDialogModel m_fftModel;
    FilterDialogModel m_filterModel;
    CChildView* m_view = nullptr; // owned by the window
    std::map<int, QAction*> m_actions;
    QToolBar* m_standardBar = nullptr;
    QToolBar* m_replayBar = nullptr;
    QSpinBox* m_counter = nullptr;
    std::array<QLabel*, 3> m_lockPanes{};
    QTimer m_lockRefresh;
    bool m_updatingCounter = false;
};
