#pragma once

#include "platform/Geometry.h"

// The main window's first size. The preferred size is shrunk so that the window with the window manager's
// frame fits the screen area free for windows (a high scale factor makes a small screen smaller still),
// but never below the minimum size the window keeps anyway. All sizes in the same (logical) pixels.
//
// `frame`: the frame the window manager adds around the window, both sides together. It is unknown before
// the window first shows, so callers pass kFrameAllowance then.
gdi::Size FirstWindowSize(gdi::Size preferred, gdi::Size minimum, gdi::Size available, gdi::Size frame);

// Room for the window manager's frame before it is known: borders and a title bar.
inline constexpr gdi::Size kFrameAllowance{16, 48};
