/*
 * Implements WindowHost without a display. Drawing goes through one DC selected into a Bitmap
 * screen, and window calls are recorded in counters, lists and a timer map that tests read back.
 * Destroy clears m_alive. After that, GetClientRect, GetDC, InvalidateRect, SetTimer and FireTimer
 * return empty results or do nothing, while capture and cursor calls still record. Timer ticks
 * reach the handler only through FireTimer.
 */
#include "platform/HeadlessWindow.h"

#include <algorithm>

HeadlessWindow::HeadlessWindow(int32_t width, int32_t height) : m_screen(width, height) {
    m_dc.SelectBitmap(&m_screen);
}

HeadlessWindow::~HeadlessWindow() = default;

gdi::Rect HeadlessWindow::GetClientRect() const {
    if (!m_alive) {
        return {};
    }
    return {0, 0, m_screen.Width(), m_screen.Height()};
}

// The same DC is handed out every time. Taken counts every call, while outstanding drops again
// through ReleaseDC.
gdi::DC* HeadlessWindow::GetDC() {
    if (!m_alive) {
        return nullptr;
    }
    ++m_dcsTaken;
    ++m_dcsOutstanding;
    return &m_dc;
}

void HeadlessWindow::ReleaseDC(gdi::DC* dc) {
    // Releasing a DC that is not this window's, or releasing too often, is ignored, so the
    // outstanding count never goes negative.
    if (dc == &m_dc && m_dcsOutstanding > 0) {
        --m_dcsOutstanding;
    }
}

void HeadlessWindow::InvalidateRect(const gdi::Rect* rect) {
    if (!m_alive) {
        return;
    }
    // A null rect records the whole client rectangle. After Destroy nothing is recorded.
    m_invalidations.push_back(rect ? *rect : GetClientRect());
}

void HeadlessWindow::SetCapture() {
    m_capture = true;
    ++m_captureCount;
}

void HeadlessWindow::ReleaseCapture() {
    m_capture = false;
    ++m_releaseCount;
}

void HeadlessWindow::SetCursor(CursorShape shape) {
    m_cursors.push_back(shape);
}

std::optional<CursorShape> HeadlessWindow::CurrentCursor() const {
    if (m_cursors.empty()) {
        return std::nullopt;
    }
    return m_cursors.back();
}

uintptr_t HeadlessWindow::SetTimer(uintptr_t id, uint32_t elapseMs) {
    if (!m_alive) {
        return 0;
    }
    // Setting an existing id replaces its period, since the map holds one entry per id. The id
    // itself is returned as the timer handle.
    m_timers[id] = elapseMs;
    return id;
}

bool HeadlessWindow::KillTimer(uintptr_t id) {
    return m_timers.erase(id) != 0;
}

gdi::Point HeadlessWindow::ScreenToClient(gdi::Point screen) const {
    return {screen.x - m_screenOrigin.x, screen.y - m_screenOrigin.y};
}

void HeadlessWindow::Destroy() {
    m_alive = false;
    m_timers.clear();
    m_capture = false;
}

void HeadlessWindow::Resize(int32_t width, int32_t height) {
    gdi::Bitmap resized(width, height);
    gdi::DC target(&resized);
    // Only the overlap is copied, through m_dc while it still draws into the old screen, so this
    // must precede the move. Resizing 100x80 to 60x120 copies 60x80.
    target.BitBlt(0, 0, std::min(width, m_screen.Width()), std::min(height, m_screen.Height()), &m_dc, 0, 0,
                  gdi::SRCCOPY);
    m_screen = std::move(resized);
    m_dc.SelectBitmap(&m_screen);
}

bool HeadlessWindow::FireTimer(uintptr_t id) {
    if (!m_alive || m_timers.count(id) == 0) {
        return false;
    }
    // The handler's result is discarded; true only means the timer was running.
    SendMessage(WM_TIMER, WPARAM(id), 0);
    return true;
}

LRESULT HeadlessWindow::SendMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!m_handler) {
        return 0;
    }
    return m_handler(message, wParam, lParam);
}
