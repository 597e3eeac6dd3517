/*
 * A Qt widget that stands in as the workspace's window. It turns mouse, wheel, resize, timer and
 * context-menu events into window messages sent through the controller's WindowProc. The workspace
 * draws through m_dc into m_screen, and paintEvent shows that bitmap. Workspace timer ids map to
 * Qt timer ids in m_timers, and each WM_TIMER emits replayStepped. Font problems met while drawing
 * are reported through a zero-delay single-shot timer once control is back in the event loop.
 */
#include "app/CChildView.h"

#include "platform/Font.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>

namespace {

// Translates Qt button and modifier state into MK_ flags, so the workspace receives the wParam it
// would get from the platform. Other buttons and modifiers are dropped.
uint32_t KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uint32_t flags = 0;
    if (buttons & Qt::LeftButton) {
        flags |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        flags |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        flags |= MK_MBUTTON;
    }
    if (modifiers & Qt::ShiftModifier) {
        flags |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        flags |= MK_CONTROL;
    }
    return flags;
}

// Any shape not listed falls back to the arrow.
Qt::CursorShape QtShape(CursorShape shape) {
    switch (shape) {
    case CursorShape::SizeWE:
        return Qt::SizeHorCursor;
    case CursorShape::SizeNS:
        return Qt::SizeVerCursor;
    case CursorShape::SizeAll:
        return Qt::SizeAllCursor;
    case CursorShape::Cross:
        return Qt::CrossCursor;
    case CursorShape::IBeam:
        return Qt::IBeamCursor;
    case CursorShape::Wait:
        return Qt::WaitCursor;
    case CursorShape::Hand:
        return Qt::PointingHandCursor;
    case CursorShape::Arrow:
    default:
        return Qt::ArrowCursor;
    }
}

// Builds the controller's popup description recursively, with each submenu filled from its own
// items.
void AddPopupItems(QMenu* menu, const std::vector<PopupItem>& items, CChildView* view) {
    for (const PopupItem& item : items) {
        switch (item.kind) {
        case PopupItem::Kind::Separator:
            menu->addSeparator();
            break;
        case PopupItem::Kind::Submenu:
            AddPopupItems(menu->addMenu(QString::fromStdString(item.text)), item.items, view);
            break;
        case PopupItem::Kind::Command: {
            QAction* action = menu->addAction(QString::fromStdString(item.text));
            // Only items that are checked are made checkable, so unchecked commands show no check
            // mark.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(item.enabled);
            const int id = item.id;
            // The id is captured by value; choosing the action only emits the signal and leaves
            // the work to whoever connects to commandChosen.
            QObject::connect(action, &QAction::triggered, view, [view, id] { emit view->commandChosen(id); });
            break;
        }
        }
    }
}

} // namespace

CChildView::CChildView(ClientController& controller, UserMessages& messages, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_dc(&m_screen), m_messages(messages) {
    setMouseTracking(true); // moves arrive without a button, as the cursor controller needs
    // paintEvent covers the whole widget, with the bitmap or black, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Font problems are shown after the drawing that met them, once control is back in the event loop.
    m_fontReport.setSingleShot(true);
    m_fontReport.setInterval(0);
    connect(&m_fontReport, &QTimer::timeout, this, &CChildView::ReportFontProblemsNow);
}

CChildView::~CChildView() {
    // Stops any Qt timers the workspace left running, so none fires into a destroyed widget.
    for (const auto& [id, qtId] : m_timers) {
        killTimer(qtId);
    }
    m_timers.clear();
}

gdi::Rect CChildView::GetClientRect() const {
    return {0, 0, width(), height()};
}

gdi::DC* CChildView::GetDC() {
    return &m_dc;
}

void CChildView::ReleaseDC(gdi::DC*) {
    // Both notifications repaint the whole widget, since the area passed in is ignored, and queue
    // the font report.
    update();
    ReportFontProblemsLater();
}

void CChildView::InvalidateRect(const gdi::Rect*) {
    update();
    ReportFontProblemsLater();
}

void CChildView::ReportFontProblemsLater() {
    // Starting only when idle merges the many draws of one event into a single report.
    if (!m_fontReport.isActive()) {
        m_fontReport.start();
    }
}

void CChildView::ReportFontProblemsNow() {
    gdi::ReportFontProblems(m_messages);
}

void CChildView::SetCursor(CursorShape shape) {
    // Tells mouseMoveEvent that the workspace chose a shape during the current move.
    m_shapeSet = true;
    setCursor(QtShape(shape));
}

uintptr_t CChildView::SetTimer(uintptr_t id, uint32_t elapseMs) {
    // Setting an id that is already running replaces its Qt timer, which restarts the countdown.
    KillTimer(id);
    const int qtId = startTimer(static_cast<int>(elapseMs));
    // Qt returns 0 when it cannot start a timer; 0 is passed back and nothing is recorded.
    if (qtId == 0) {
        return 0;
    }
    m_timers[id] = qtId;
    return id;
}

bool CChildView::KillTimer(uintptr_t id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return false;
    }
    killTimer(it->second);
    m_timers.erase(it);
    return true;
}

gdi::Point CChildView::ScreenToClient(gdi::Point screen) const {
    const QPoint local = mapFromGlobal(QPoint(screen.x, screen.y));
    return {local.x(), local.y()};
}

LRESULT CChildView::Send(uint32_t message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = m_controller.WindowProc(message, wParam, lParam);
    // The signal fires after the controller has handled the tick, so listeners see the stepped
    // state.
    if (message == WM_TIMER) {
        emit replayStepped();
    }
    return result;
}

void CChildView::SendMouse(uint32_t message, QMouseEvent* event) {
    // The position is in widget coordinates, which is the client coordinates the workspace
    // expects.
    const QPoint p = event->position().toPoint();
    Send(message, KeyFlags(event->buttons(), event->modifiers()), MakeLParam(p.x(), p.y()));
}

void CChildView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Before the first resize with a nonzero size there is no bitmap, so the widget shows black.
    if (m_screen.IsEmpty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The pixels are 0xFFRRGGBB words, the layout of Format_RGB32: shown without a copy.
    const QImage image(reinterpret_cast<const uchar*>(m_screen.Data()), m_screen.Width(), m_screen.Height(),
                       m_screen.Width() * 4, QImage::Format_RGB32);
    painter.drawImage(0, 0, image);
}

void CChildView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int32_t cx = width();
    const int32_t cy = height();
    // A zero-sized window gets no bitmap and no WM_SIZE.
    if (cx <= 0 || cy <= 0) {
        return;
    }
    // The window's pixels follow its size, keeping nothing: the workspace redraws everything.
    m_screen.Create(cx, cy);
    // The controller is initialised once, on the first usable size, before it receives its first
    // WM_SIZE.
    if (!m_controller.IsInitialised()) {
        m_controller.OnFirstResize(this, cx, cy);
    }
    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(cx, cy));
}

void CChildView::mousePressEvent(QMouseEvent* event) {
    // Only the left button is forwarded; right clicks reach the workspace through
    // contextMenuEvent.
    if (event->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONDOWN, event);
    }
}

void CChildView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONUP, event);
    }
}

void CChildView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONDBLCLK, event);
    }
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    // As the platform does for a window that has not captured the mouse, the cursor message comes first and
    // the window's own arrow shows unless the workspace sets another shape for this move (the sizing shape
    // over a measurement cursor). Otherwise a shape set over a cursor line would stay after the cursors were
    // hidden or zoom mode was chosen. While the mouse is captured the shape stays as set.
    const bool captured = m_capture;
    m_shapeSet = false;
    if (!captured) {
        Send(WM_SETCURSOR, 0, MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    }
    SendMouse(WM_MOUSEMOVE, event);
    if (!captured && !m_shapeSet && cursor().shape() != Qt::ArrowCursor) {
        setCursor(Qt::ArrowCursor);
    }
}

void CChildView::wheelEvent(QWheelEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const uint32_t flags = KeyFlags(event->buttons(), event->modifiers());
    // Unlike the other mouse messages, the wheel message carries the position in screen
    // coordinates.
    Send(WM_MOUSEWHEEL, MakeWParam(int32_t(flags), event->angleDelta().y()),
         MakeLParam(global.x(), global.y()));
}

void CChildView::timerEvent(QTimerEvent* event) {
    // The map is searched by Qt id. Ids it does not hold go to QWidget's handler.
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            Send(WM_TIMER, id, 0);
            return;
        }
    }
    QWidget::timerEvent(event);
}

void CChildView::contextMenuEvent(QContextMenuEvent* event) {
    // A left-button drag the menu interrupts ends here: the menu takes the button's release.
    if (m_capture) {
        const QPoint p = mapFromGlobal(event->globalPos());
        // wParam 0 means no buttons or keys are reported down on this synthetic release.
        Send(WM_LBUTTONUP, 0, MakeLParam(p.x(), p.y()));
    }
    QMenu menu(this);
    // The popup is rebuilt from the controller on every request, so check marks and enabled states
    // are current.
    AddPopupItems(&menu, m_controller.BuildPopup(), this);
    menu.exec(event->globalPos());
}

void CChildView::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted here; whether a URL is a local file is checked only on
    // drop.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CChildView::dropEvent(QDropEvent* event) {
    // Only the first local file is taken. Drops without one are not accepted and emit nothing.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            emit fileDropped(url.toLocalFile());
            return;
        }
    }
}
