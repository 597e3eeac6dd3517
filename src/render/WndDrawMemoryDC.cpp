#include "render/WndDrawMemoryDC.h"

#include "platform/WindowHost.h"

WndDrawMemoryDC::WndDrawMemoryDC(WindowHost* window, gdi::Size size, gdi::Point origin) {
    if (window == nullptr || !window->IsWindow()) {
        return;
    }
    m_window = window;
    m_originX = origin.x;
    m_originY = origin.y;
    m_surfaces = std::make_unique<EraseableMemoryDC>();
    m_surfaces->Create(window, size);
}

WndDrawMemoryDC::~WndDrawMemoryDC() = default;

gdi::DC* WndDrawMemoryDC::GetContext() {
    return m_surfaces ? m_surfaces->GetContext() : nullptr;
}

gdi::Rect WndDrawMemoryDC::GetRect() {
    const gdi::Size size = m_surfaces ? m_surfaces->GetSize() : gdi::Size{};
    return {m_originX, m_originY, m_originX + size.cx, m_originY + size.cy};
}

gdi::Point WndDrawMemoryDC::ToSurface(gdi::Point point) const {
    return {point.x - m_originX, point.y - m_originY};
}

void WndDrawMemoryDC::Erase(const gdi::Rect& rect, bool present) {
    if (!m_surfaces) {
        return;
    }
    gdi::DC* drawContext = m_surfaces->GetContext();
    gdi::DC* eraseContext = m_surfaces->GetEraseContext();
    if (drawContext == nullptr || eraseContext == nullptr) {
        return;
    }
    const int32_t x = rect.left - m_originX;
    const int32_t y = rect.top - m_originY;
    drawContext->BitBlt(x, y, rect.Width(), rect.Height(), eraseContext, x, y, gdi::SRCCOPY);
    if (present) {
        PresentRect(rect);
    }
}

void WndDrawMemoryDC::Present() {
    PresentRect(GetRect());
}

void WndDrawMemoryDC::PresentRect(const gdi::Rect& rect) {
    if (!m_surfaces || m_surfaces->GetContext() == nullptr) {
        return;
    }
    WindowDC windowDC(m_window);
    if (windowDC.Get() == nullptr) {
        return;
    }
    windowDC.Get()->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), m_surfaces->GetContext(),
                           rect.left - m_originX, rect.top - m_originY, gdi::SRCCOPY);
}

void WndDrawMemoryDC::DrawTo(gdi::DC* context, int32_t x, int32_t y) {
    if (context == nullptr || !m_surfaces || m_surfaces->GetContext() == nullptr) {
        return;
    }
    const gdi::Size size = m_surfaces->GetSize();
    context->BitBlt(x, y, size.cx, size.cy, m_surfaces->GetContext(), 0, 0, gdi::SRCCOPY);
}
