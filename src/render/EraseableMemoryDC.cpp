#include "render/EraseableMemoryDC.h"

EraseableMemoryDC::~EraseableMemoryDC() = default;

gdi::DC* EraseableMemoryDC::Create(WindowHost* window, gdi::Size size) {
    m_drawSurface = std::make_unique<CompatibleMemoryDC>();
    m_drawSurface->Create(window, size);
    m_eraseSurface = std::make_unique<CompatibleMemoryDC>();
    m_eraseSurface->Create(window, size);
    return m_drawSurface->GetContext();
}

void EraseableMemoryDC::Release() {
    m_drawSurface.reset();
    m_eraseSurface.reset();
}

gdi::DC* EraseableMemoryDC::GetContext() {
    return m_drawSurface ? m_drawSurface->GetContext() : nullptr;
}

gdi::Size EraseableMemoryDC::GetSize() {
    return m_drawSurface ? m_drawSurface->GetSize() : gdi::Size{};
}

gdi::Bitmap* EraseableMemoryDC::GetBitmap() {
    return m_drawSurface ? m_drawSurface->GetBitmap() : nullptr;
}

gdi::DC* EraseableMemoryDC::GetEraseContext() {
    return m_eraseSurface ? m_eraseSurface->GetContext() : nullptr;
}
