#include "app/CMainFrame.h"

#include "app/CChildView.h"
#include "app/qt/QtLockKeys.h"
#include "app/qt/QtUserMessages.h"
#include "appcore/SettingsStore.h"
#include "platform/StringTable.h"
#include "shell/CommandIds.h"
#include "shell/LockIndicators.h"
#include "shell/OpenDialogFolder.h"
#include "shell/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr int kApplicationLook = 216;
constexpr int kCounterLimit = 999999;

QString Text(StringId id) {
    return QString::fromStdString(LoadString(id));
}

// Toolbar icons: the desktop theme's where it has one, our own otherwise.
QIcon CommandIcon(int id) {
    const char* name = nullptr;
    const char* own = nullptr;
    switch (id) {
    case cmd::kOpen:
        name = own = "document-open";
        break;
    case cmd::kMeasureMode:
        own = "tool-measure";
        break;
    case cmd::kZoomMode:
        own = "zoom-select";
        break;
    case cmd::kZoomX:
        own = "zoom-x";
        break;
    case cmd::kZoomY:
        own = "zoom-y";
        break;
    case cmd::kZoomXY:
        name = "zoom-in";
        own = "zoom-xy";
        break;
    case cmd::kZoomReset:
        name = own = "zoom-original";
        break;
    case cmd::kPlay:
        name = own = "media-playback-start";
        break;
    case cmd::kStop:
        name = own = "media-playback-stop";
        break;
    case cmd::kPause:
        name = own = "media-playback-pause";
        break;
    default:
        return {};
    }
    const QIcon fallback(QString(":/icons/%1.svg").arg(own));
    return name == nullptr ? fallback : QIcon::fromTheme(name, fallback);
}

} // namespace

CMainFrame::CMainFrame(QtUserMessages& messages, SettingsStore& settings, AnalysisSettings& analysis,
                       const std::string& csvFolder)
    : m_messages(messages), m_settings(settings), m_analysis(analysis), m_csvFolder(csvFolder),
      m_controller(messages), m_fftModel(analysis), m_filterModel(analysis, messages) {
    setWindowTitle(Text(StringId::AppTitle));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The first size fits the screen the window opens on, frame included.
    const QSize available = screen()->availableGeometry().size();
    const gdi::Size first =
        FirstWindowSize({kPreferredWidth, kPreferredHeight}, {kMinimumWidth, kMinimumHeight},
                        {available.width(), available.height()}, kFrameAllowance);
    resize(first.cx, first.cy);
    m_view = new CChildView(m_controller, messages, this);
    setCentralWidget(m_view);
    // The keys of the view's commands (Space, the arrows, letters) reach the window while the view has the
    // focus; the frame counter takes them only while the user types into it.
    m_view->setFocus();
    m_messages.SetParent(this);
    BuildMenus();
    BuildToolbars();
    BuildStatusBar();
    m_settings.SetInt(settings::kWorkspaceSection, settings::kApplicationLook, kApplicationLook);

    connect(m_view, &CChildView::commandChosen, this, [this](int id) { RunCommand(id); });
    connect(m_view, &CChildView::replayStepped, this, [this] { RefreshCommands(); });
    // Queued: the drag source finishes its drop before a load (and any message it shows) runs.
    connect(
        m_view, &CChildView::fileDropped, this, [this](const QString& path) { OpenFile(path); },
        Qt::QueuedConnection);
    m_controller.SetTitleCallback([this](const std::string& title) {
        setWindowTitle(title.empty() ? Text(StringId::AppTitle) : QString::fromStdString(title));
    });
    RefreshCommands();
}

CMainFrame::~CMainFrame() {
    // A replay that still plays stops first, while the client view it draws into is whole; then the
    // controller goes, then the view.
    if (m_controller.GetReplayState() == ReplayState::Playing) {
        m_controller.Execute(cmd::kStop);
    }
}

QAction* CMainFrame::Action(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CMainFrame::MakeAction(int id, const QString& text, bool checkable) {
    QAction* action = new QAction(text, this);
    action->setCheckable(checkable);
    action->setStatusTip(QString::fromStdString(CommandPrompt(id)));
    action->setToolTip(QString::fromStdString(CommandTooltip(id)));
    action->setIcon(CommandIcon(id));
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    m_actions[id] = action;
    return action;
}

void CMainFrame::AddMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::Submenu:
            AddMenuEntries(menu->addMenu(Text(entry.textId)), entry.items);
            break;
        case MenuEntry::Kind::Command:
            menu->addAction(MakeAction(entry.id, Text(entry.textId), entry.checkable));
            break;
        }
    }
}

void CMainFrame::BuildMenus() {
    for (const MenuEntry& top : MainMenu()) {
        AddMenuEntries(menuBar()->addMenu(Text(top.textId)), top.items);
    }
    Action(cmd::kOpen)->setShortcut(QKeySequence::Open);
    Action(cmd::kExit)->setShortcut(QKeySequence::Quit);
    Action(cmd::kAbout)->setShortcut(QKeySequence::HelpContents);
    for (const auto& [id, action] : m_actions) {
        const std::string keys = CommandShortcut(id);
        if (!keys.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText));
        }
    }
    // Menus refresh their states right before they show, as the platform did at idle time.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, [this] { RefreshCommands(); });
    }
}

void CMainFrame::BuildToolbars() {
    m_standardBar = addToolBar(Text(StringId::MenuToolbarStandard));
    m_standardBar->setObjectName("StandardToolbar");
    for (const int id : StandardToolbar()) {
        if (id == 0) {
            m_standardBar->addSeparator();
        } else {
            m_standardBar->addAction(Action(id));
        }
    }
    m_replayBar = addToolBar(Text(StringId::MenuToolbarReplay));
    m_replayBar->setObjectName("ReplayToolbar");
    for (const int id : ReplayToolbar()) {
        if (id == cmd::kFrameCounter) {
            m_counter = new QSpinBox(m_replayBar);
            m_counter->setObjectName("FrameCounter");
            m_counter->setMinimumWidth(60);
            // The box takes any number; the frame counter's own rules clamp it into the file's frames.
            m_counter->setRange(-kCounterLimit, kCounterLimit);
            m_counter->setToolTip(QString::fromStdString(CommandTooltip(cmd::kFrameCounter)));
            m_counter->setStatusTip(QString::fromStdString(CommandPrompt(cmd::kFrameCounter)));
            m_replayBar->addWidget(m_counter);
            connect(m_counter, qOverload<int>(&QSpinBox::valueChanged), this,
                    [this](int value) { OnFrameCounterChanged(value); });
            // Enter in the counter hands the keys back to the view (Space, the arrows).
            connect(m_counter, &QSpinBox::editingFinished, this, [this] {
                if (m_counter->hasFocus()) {
                    m_view->setFocus();
                }
            });
        } else {
            m_replayBar->addAction(Action(id));
        }
    }
    Action(cmd::kToolbarStandard)->setChecked(true);
    Action(cmd::kToolbarReplay)->setChecked(true);
    Action(cmd::kStatusBar)->setChecked(true);
}

void CMainFrame::BuildStatusBar() {
    // "Ready" is the message pane's idle text: it comes back whenever a command's prompt goes.
    statusBar()->showMessage(Text(StringId::Ready));
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty()) {
            statusBar()->showMessage(Text(StringId::Ready));
        }
    });
    // The lock indicators to its right, each as wide as its text, blank while its lock is off.
    const std::array<const char*, 3> names = {"CapsLockPane", "NumLockPane", "ScrollLockPane"};
    const std::array<std::string, 3> texts = LockIndicatorTexts({true, true, true});
    for (size_t i = 0; i < m_lockPanes.size(); ++i) {
        auto* pane = new QLabel(statusBar());
        pane->setObjectName(names[i]);
        pane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromStdString(texts[i])) + 12);
        statusBar()->addPermanentWidget(pane);
        m_lockPanes[i] = pane;
    }
    RefreshLockPanes();
    m_lockRefresh.setSingleShot(true);
    m_lockRefresh.setInterval(0);
    connect(&m_lockRefresh, &QTimer::timeout, this, [this] { RefreshLockPanes(); });
    QCoreApplication::instance()->installEventFilter(this);
}

void CMainFrame::RefreshLockPanes() {
    const std::array<std::string, 3> texts = LockIndicatorTexts(QueryLockKeys().value_or(LockKeys{}));
    for (size_t i = 0; i < m_lockPanes.size(); ++i) {
        m_lockPanes[i]->setText(QString::fromStdString(texts[i]));
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ApplicationActivate:
        // After the event (the display server has toggled the lock by then), once for all the events of
        // one key.
        if (!m_lockRefresh.isActive()) {
            m_lockRefresh.start();
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::RefreshCommands() {
    const ClientController& controller = m_controller;
    for (const auto& [id, action] : m_actions) {
        switch (id) {
        case cmd::kToolbarStandard:
            action->setChecked(!m_standardBar->isHidden());
            continue;
        case cmd::kToolbarReplay:
            action->setChecked(!m_replayBar->isHidden());
            continue;
        case cmd::kStatusBar:
            action->setChecked(!statusBar()->isHidden());
            continue;
        default:
            break;
        }
        const CommandState state = controller.QueryCommand(id);
        action->setEnabled(state.enabled);
        if (action->isCheckable()) {
            action->setChecked(state.checked);
        }
    }
    const FrameCounter& counter = controller.Counter();
    m_updatingCounter = true;
    m_counter->setValue(counter.Value());
    m_counter->setEnabled(controller.QueryCommand(cmd::kFrameCounter).enabled);
    m_updatingCounter = false;
}

void CMainFrame::OnFrameCounterChanged(int value) {
    if (m_updatingCounter) {
        return;
    }
    m_controller.OnFrameCounterEdited(std::to_string(value));
    RefreshCommands();
}

void CMainFrame::RunCommand(int id) {
    switch (id) {
    case cmd::kOpen:
        OnOpen();
        break;
    case cmd::kExit:
        close();
        break;
    case cmd::kAbout:
        OnAbout();
        break;
    case cmd::kFileInfo:
        OnFileInfo();
        break;
    case cmd::kPopupFrameInfo:
        OnFrameInfo();
        break;
    case cmd::kExport:
        OnExport();
        break;
    case cmd::kSavePicture:
        OnSavePicture();
        break;
    case cmd::kCopyPicture:
        OnCopyPicture();
        break;
    case cmd::kMeasure:
        OnMeasure();
        break;
    case cmd::kAnalysisFft:
        OnFft();
        break;
    case cmd::kFilter:
        OnFilter();
        break;
    case cmd::kToolbarStandard:
        m_standardBar->setVisible(m_standardBar->isHidden());
        break;
    case cmd::kToolbarReplay:
        m_replayBar->setVisible(m_replayBar->isHidden());
        break;
    case cmd::kStatusBar:
        statusBar()->setVisible(statusBar()->isHidden());
        break;
    default:
        m_controller.Execute(id);
        break;
    }
    RefreshCommands();
}

bool CMainFrame::OpenFile(const QString& path) {
    const LoadResult result = m_controller.Open(path.toStdString());
    // The loader is silent about a file it has no reader for; a file chosen with "All files" or dropped on
    // the window is named with the reason instead.
    if (!result && result.failure.unknownExtension) {
        ShowMessage(m_messages, path.toStdString() + "\n" + LoadFailureText(result.failure), std::nullopt,
                    kMbIconExclamation);
    }
    RefreshCommands();
    return result.Loaded();
}

QMenu* CMainFrame::createPopupMenu() {
    return nullptr; // right-clicks on the menu bar, toolbars and status bar show nothing
}

void CMainFrame::OnOpen() {
    const std::string start = OpenDialogFolder(
        m_settings.GetString(settings::kRecentSection, settings::kOpenFolder), m_controller.LoadedPath(),
        QDir::currentPath().toStdString(),
        [](const std::string& folder) { return QFileInfo(QString::fromStdString(folder)).isDir(); });
    const QString path =
        QFileDialog::getOpenFileName(this, Text(StringId::LoadWaveformFile), QString::fromStdString(start),
                                     "Data File (*.sav *.rec *.dat *.uwr *.wfr *.wf);;All files (*)");
    if (!path.isEmpty()) {
        m_settings.SetString(settings::kRecentSection, settings::kOpenFolder,
                             FolderOfFile(path.toStdString()));
        OpenFile(path);
    }
}
