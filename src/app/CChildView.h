#pragma once

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/WindowHost.h"
#include "shell/ClientController.h"

#include <QTimer>
#include <QWidget>

#include <map>

class UserMessages;

// The client view: a widget that is the workspace's window. Qt events become the window messages the
// workspace understands; the workspace draws into this window's pixels through its device context, and
// painting only copies those pixels to the screen. Timers are Qt timers mapped to the workspace's ids.
//
// The controller (and the workspace in it) belongs to the main window, which lets it go before this widget:
// the window it draws into and its timers outlive it, as its views may still kill a timer while they go.
class CChildView : public QWidget, public WindowHost {
    Q_OBJECT

public:
    CChildView(ClientController& controller, UserMessages& messages, QWidget* parent = nullptr);
    ~CChildView() override;

    ClientController& Controller() { return m_controller; }

    // WindowHost
    bool IsWindow() const override { return true; }
    gdi::Rect GetClientRect() const override;
    gdi::DC* GetDC() override;
    void ReleaseDC(gdi::DC* dc) override;
    void InvalidateRect(const gdi::Rect* rect) override;
    void SetCapture() override { m_capture = true; }
    void ReleaseCapture() override { m_capture = false; }
    bool HasCapture() const override { return m_capture; }
    void SetCursor(CursorShape shape) override;
    uintptr_t SetTimer(uintptr_t id, uint32_t elapseMs) override;
    bool KillTimer(uintptr_t id) override;
    gdi::Point ScreenToClient(gdi::Point screen) const override;

    // The presented pixels (for tests and screenshots).
    const gdi::Bitmap& Screen() const { return m_screen; }

signals:
    // A command chosen in the context menu that the main window carries out (dialogs), or after which it
    // refreshes its commands.
    void commandChosen(int id);
    // The replay stepped or stopped; the frame counter and the commands follow.
    void replayStepped();
    // A local file was dropped onto the view.
    void fileDropped(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    LRESULT Send(uint32_t message, WPARAM wParam, LPARAM lParam);
    void SendMouse(uint32_t message, QMouseEvent* event);
    // Shows, once the drawing in progress is done, the font problems it met (a face or the characters of a
    // loaded file that no installed font draws), each once.
    void ReportFontProblemsLater();
    void ReportFontProblemsNow();

    ClientController& m_controller;
    gdi::Bitmap m_screen;
    gdi::DC m_dc;
    bool m_capture = false;
    bool m_shapeSet = false; // the workspace set a cursor shape while it handled the current mouse move
    UserMessages& m_messages;
    QTimer m_fontReport;
    std::map<uintptr_t, int> m_timers; // workspace id -> Qt timer id
};
