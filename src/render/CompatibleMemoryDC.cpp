#include "render/CompatibleMemoryDC.h"

#include "platform/WindowHost.h"

CompatibleMemoryDC::~CompatibleMemoryDC() {
    Release();
}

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
    m_previousBitmap = m_context->SelectBitmap(m_bitmap.get());
    m_width = size.cx;
    m_height = size.cy;
    return m_context.get();
}

void CompatibleMemoryDC::Release() {
    if (m_context) {
        m_context->SelectBitmap(m_previousBitmap);
        m_bitmap.reset();
        m_context.reset();
    }
    m_previousBitmap = nullptr;
    m_width = 0;
    m_height = 0;
}
