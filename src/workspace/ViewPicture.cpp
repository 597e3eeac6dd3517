/*
 * Produces a bitmap of the workspace's current view. When the requested size matches the window's
 * drawing surface it copies that surface; otherwise it draws the view anew onto a temporary
 * surface of that size and copies that. Any missing surface, view or context gives an empty
 * bitmap.
 */
#include "workspace/ViewPicture.h"

#include "platform/DC.h"
#include "render/WndDrawMemoryDC.h"
#include "workspace/WaveformAnalysis.h"

namespace {

// The whole drawing surface, copied.
gdi::Bitmap CopySurface(WndDrawMemoryDC& surface, gdi::Size size) {
    gdi::Bitmap picture;
    if (!picture.Create(size.cx, size.cy)) {
        return {};
    }
    gdi::DC dc(&picture);
    surface.DrawTo(&dc, 0, 0);
    return picture;
}

} // namespace

gdi::Bitmap DrawViewPicture(WaveformAnalysis& workspace, gdi::Size size) {
    WndDrawMemoryDC* own = workspace.Surface();
    WaveView* view = workspace.GetCurrentView();
    if (own == nullptr || own->GetContext() == nullptr || view == nullptr || size.cx <= 0 || size.cy <= 0) {
        return {};
    }
    const gdi::Rect rect = own->GetRect();
    // At the window's own size, the pixels already drawn are reused without redrawing.
    if (rect.Width() == size.cx && rect.Height() == size.cy) {
        return CopySurface(*own, size);
    }
    // A separate surface leaves what the window shows unchanged.
    WndDrawMemoryDC surface(workspace.Window(), size, rect.TopLeft());
    if (surface.GetContext() == nullptr) {
        return {};
    }
    view->DrawOn(&surface, size.cx, size.cy);
    return CopySurface(surface, size);
}
