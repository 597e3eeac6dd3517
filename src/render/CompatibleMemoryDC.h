#pragma once

#include "render/MemoryDC.h"

#include <memory>

// One memory device context with a bitmap of its own, compatible with a window. A new bitmap is black.
// When the window has no context the surface stays without a context; when the bitmap cannot be made
// (a size of zero or less, or too large) it keeps a context without a bitmap, which draws nothing.
class CompatibleMemoryDC : public MemoryDC {
public:
    CompatibleMemoryDC() = default;
    ~CompatibleMemoryDC() override;
    CompatibleMemoryDC(const CompatibleMemoryDC&) = delete;
    CompatibleMemoryDC& operator=(const CompatibleMemoryDC&) = delete;

    gdi::DC* Create(WindowHost* window, gdi::Size size) override;
    void Release() override;
    gdi::DC* GetContext() override { return m_context.get(); }
    gdi::Size GetSize() override { return m_bitmap ? m_bitmap->GetSize() : gdi::Size{}; }
    gdi::Bitmap* GetBitmap() override { return m_bitmap.get(); }

private:
    std::unique_ptr<gdi::Bitmap> m_bitmap;
    std::unique_ptr<gdi::DC> m_context; // declared after the bitmap it refers to, so destroyed before it
};
