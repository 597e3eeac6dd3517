#pragma once

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

class WaveformAnalysis;

// The picture of the workspace's current view at `size` (client pixels): at the window's size the pixels the
// window shows, at any other size the view as a window of that size would show it (the same frame, view,
// channels, zoom windows and cursors; see WaveView::DrawOn). What the window shows does not change. An empty
// bitmap before the workspace is attached to a window, or for an empty size.
gdi::Bitmap DrawViewPicture(WaveformAnalysis& workspace, gdi::Size size);
