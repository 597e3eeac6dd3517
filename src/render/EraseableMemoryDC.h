#pragma once

#include "render/CompatibleMemoryDC.h"

#include <memory>

// A drawing surface paired with an erase surface of the same size. Nothing draws into the erase surface,
// so it stays black and copying it over part of the drawing surface erases that part to black.
// It offers the operations of MemoryDC without deriving it.
class EraseableMemoryDC {
public:
    EraseableMemoryDC() = default;
    virtual ~EraseableMemoryDC();
    EraseableMemoryDC(const EraseableMemoryDC&) = delete;
    EraseableMemoryDC& operator=(const EraseableMemoryDC&) = delete;

    // Makes both surfaces anew; returns the drawing surface's context.
    virtual gdi::DC* Create(WindowHost* window, gdi::Size size);
    // Destroys both surfaces.
    virtual void Release();
    virtual gdi::DC* GetContext();
    virtual gdi::Size GetSize();
    virtual gdi::Bitmap* GetBitmap();

    // The erase surface's context (null without one).
    gdi::DC* GetEraseContext();

private:
    std::unique_ptr<CompatibleMemoryDC> m_drawSurface;
    std::unique_ptr<CompatibleMemoryDC> m_eraseSurface;
};
