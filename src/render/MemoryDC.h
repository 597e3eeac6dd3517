#pragma once

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Geometry.h"

class WindowHost;

// An off-screen drawing surface: a memory device context with its bitmap, made compatible with a window.
class MemoryDC {
public:
    virtual ~MemoryDC() = default;

    // Makes the surface for the window with the given size; returns its context (null on failure).
    virtual gdi::DC* Create(WindowHost* window, gdi::Size size) = 0;
    // Frees the surface.
    virtual void Release() = 0;
    // The surface's context, null when not created.
    virtual gdi::DC* GetContext() = 0;
    // The surface's size in pixels.
    virtual gdi::Size GetSize() = 0;
    // The surface's bitmap, null when not created.
    virtual gdi::Bitmap* GetBitmap() = 0;
};
