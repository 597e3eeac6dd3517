#pragma once

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/WindowHost.h"
#include "platform/messages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A window without a display, for tests and tools. Its "screen" is a Bitmap holding whatever was drawn
// through its device context (a new window is black); it records cursor shapes, capture, invalidations
// and timers, and a test fires timer ticks, which arrive as WM_TIMER at the message handler.
class HeadlessWindow : public WindowHost {
public:
    using MessageHandler = std::function<LRESULT(uint32_t message, WPARAM wParam, LPARAM lParam)>;

    HeadlessWindow(int32_t width, int32_t height);
    ~HeadlessWindow() override;

    // WindowHost
    bool IsWindow() const override { return m_alive; }
    gdi::Rect GetClientRect() const override;
    gdi::DC* GetDC() override;
    void ReleaseDC(gdi::DC* dc) override;
    void InvalidateRect(const gdi::Rect* rect) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    bool HasCapture() const override { return m_capture; }
    void SetCursor(CursorShape shape) override;
    uintptr_t SetTimer(uintptr_t id, uint32_t elapseMs) override;
    bool KillTimer(uintptr_t id) override;
    gdi::Point ScreenToClient(gdi::Point screen) const override;

    // The window ceases to exist: IsWindow() becomes false and GetDC() null.
    void Destroy();
    // A new client size; the screen keeps its top-left content, new parts are black.
    void Resize(int32_t width, int32_t height);
    // Where the client area's (0, 0) lies on the screen (for ScreenToClient); (0, 0) at first.
    void SetScreenOrigin(gdi::Point origin) { m_screenOrigin = origin; }

    // The presented pixels, client coordinates.
    const gdi::Bitmap& Screen() const { return m_screen; }
    // How many device contexts were handed out and how many are still out.
    int32_t DCsTaken() const { return m_dcsTaken; }
    int32_t DCsOutstanding() const { return m_dcsOutstanding; }

    // Every cursor shape set, in order, and the last one (none before the first).
    const std::vector<CursorShape>& CursorHistory() const { return m_cursors; }
    std::optional<CursorShape> CurrentCursor() const;
    // Every invalidation, in order; a whole-window invalidation records the client rectangle.
    const std::vector<gdi::Rect>& Invalidations() const { return m_invalidations; }
    // How many times capture was set and released.
    int32_t CaptureCount() const { return m_captureCount; }
    int32_t ReleaseCaptureCount() const { return m_releaseCount; }

    // Running timers by id with their periods in milliseconds.
    const std::map<uintptr_t, uint32_t>& Timers() const { return m_timers; }
    bool HasTimer(uintptr_t id) const { return m_timers.count(id) != 0; }
    // Fires one tick of a running timer: WM_TIMER (wParam = id, lParam = 0) to the handler. False when the
    // timer is not running (nothing is sent).
    bool FireTimer(uintptr_t id);

    // Where messages the window generates (timer ticks) go.
    void SetMessageHandler(MessageHandler handler) { m_handler = std::move(handler); }
    // Sends a message to the handler, as the platform would deliver it; 0 without a handler.
    LRESULT SendMessage(uint32_t message, WPARAM wParam, LPARAM lParam);

private:
    bool m_alive = true;
    gdi::Bitmap m_screen;
    gdi::DC m_dc;
    int32_t m_dcsTaken = 0;
    int32_t m_dcsOutstanding = 0;
    bool m_capture = false;
    int32_t m_captureCount = 0;
    int32_t m_releaseCount = 0;
    gdi::Point m_screenOrigin;
    std::vector<CursorShape> m_cursors;
    std::vector<gdi::Rect> m_invalidations;
    std::map<uintptr_t, uint32_t> m_timers;
    MessageHandler m_handler;
};
