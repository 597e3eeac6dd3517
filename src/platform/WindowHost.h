#pragma once

#include "platform/Geometry.h"

#include <cstdint>

namespace gdi {
class DC;
}

// Mouse cursor shapes a window can show (the platform's IDC_ARROW, IDC_SIZEWE, IDC_SIZENS, IDC_CROSS, ...).
enum class CursorShape { Arrow, SizeWE, SizeNS, SizeAll, Cross, IBeam, Wait, Hand };

// What the core needs of a window: our replacement of a window handle. A null WindowHost pointer is the
// null handle; IsWindow() tells whether the window still exists. The application implements it on a Qt
// widget, tests on HeadlessWindow.
//
// Drawing into the window goes through its device context: GetDC() gives a context whose bitmap is the
// window's client area (client coordinates), and ReleaseDC() hands it back, after which the window shows
// what was drawn. Window messages (timer ticks, mouse) reach the core through its WindowProc, not through
// this interface.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Whether the handle names a live window.
    virtual bool IsWindow() const = 0;
    // The client rectangle: (0, 0, width, height).
    virtual gdi::Rect GetClientRect() const = 0;
    // The window's device context, null when the window is gone. Every GetDC is paired with a ReleaseDC.
    virtual gdi::DC* GetDC() = 0;
    virtual void ReleaseDC(gdi::DC* dc) = 0;
    // Asks for a repaint of the rectangle (of the whole client area when null).
    virtual void InvalidateRect(const gdi::Rect* rect) = 0;

    // Mouse capture: all mouse messages go to this window until released.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;

    // Shows the cursor shape at once.
    virtual void SetCursor(CursorShape shape) = 0;

    // Starts (or restarts) timer `id` ticking every `elapseMs` milliseconds with WM_TIMER; returns the id,
    // 0 on failure. KillTimer returns whether the timer existed.
    virtual uintptr_t SetTimer(uintptr_t id, uint32_t elapseMs) = 0;
    virtual bool KillTimer(uintptr_t id) = 0;

    // Converts a point in screen coordinates (as WM_MOUSEWHEEL carries them) to client coordinates.
    virtual gdi::Point ScreenToClient(gdi::Point screen) const = 0;
};

// Holds a window's device context for a scope and releases it: the GetDC/ReleaseDC pair.
class WindowDC {
public:
    explicit WindowDC(WindowHost* window) : m_window(window), m_dc(window ? window->GetDC() : nullptr) {}
    ~WindowDC() {
        if (m_dc) {
            m_window->ReleaseDC(m_dc);
        }
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    gdi::DC* Get() const { return m_dc; }

private:
    WindowHost* m_window;
    gdi::DC* m_dc;
};
