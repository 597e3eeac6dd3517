#include "render/CompatibleMemoryDC.h"

#include "platform/WindowHost.h"

CompatibleMemoryDC::~CompatibleMemoryDC() = default;

gdi::DC* CompatibleMemoryDC::Create(WindowHost* window, gdi::Size size) {
    Release();
    if (window == nullptr) {
        return nullptr;
    }
    WindowDC windowDC(window);
    if (windowDC.Get() == nullptr) {
        return nullptr;
    }
    m_context = std::make_unique<gdi::DC>();
    auto bitmap = std::make_unique<gdi::Bitmap>();
    if (!bitmap->Create(size.cx, size.cy)) {
        // A context without a bitmap: every drawing and copy through it does nothing.
        return m_context.get();
    }
    m_bitmap = std::move(bitmap);
    m_context->SelectBitmap(m_bitmap.get());
    return m_context.get();
}

void CompatibleMemoryDC::Release() {
    // The context goes first: it refers to the bitmap.
    m_context.reset();
    m_bitmap.reset();
}
