#pragma once

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace gdi {
class DC;
}

namespace tb::dso {

// Graticule style bits.
enum : int32_t {
    kGridDots = 1,  // dots along the inner division lines
    kGridCross = 2, // centre cross with minor ticks
    kGridFrame = 4, // frame with edge ticks
};

// The configuration of a graticule.
struct GridArgs {
    gdi::DC* context = nullptr;     // only tested for being set
    gdi::Rect rect;                 // the graticule area (the plot rectangle)
    int32_t rows = 0;               // vertical divisions
    int32_t columns = 0;            // horizontal divisions
    int32_t rowSubdivisions = 0;    // minor steps per division vertically
    int32_t columnSubdivisions = 0; // minor steps per division horizontally
    gdi::ColorRef colour = gdi::Rgb(100, 100, 100);
    int32_t style = 0; // kGridDots | kGridCross | kGridFrame
};

// The oscilloscope graticule of a view: a black area, dots along the inner division lines, a centre cross
// with minor ticks and a frame with edge ticks, all in one grey. Configure computes the geometry once (the
// dot positions and the rectangle snapped to whole minor steps); Draw paints it.
class GridRender {
public:
    GridRender() = default;
    virtual ~GridRender() = default;
    GridRender(const GridRender&) = default;
    GridRender& operator=(const GridRender&) = default;

    // Applies a configuration and snaps its rectangle; ignores it (keeping the previous one) without a
    // context, with fewer than one row, column or subdivision, or with a negative style.
    void Configure(const GridArgs& args);
    // Keeps the left and top, sets the size and applies the stored configuration again. Nothing while
    // unconfigured or without dots.
    void Resize(int32_t width, int32_t height);
    // Draws the graticule; nothing for style 0, without a context, an empty area or no dots.
    void Draw(gdi::DC* context) const;

    const GridArgs& Args() const { return m_args; }
    bool IsConfigured() const { return m_configured; }
    const std::vector<gdi::Point>& Dots() const { return m_dots; }
    uint32_t DotCount() const { return m_dotCount; }
    float MinorWidth() const { return m_minorWidth; }
    float MinorHeight() const { return m_minorHeight; }

private:
    static bool IsValid(const GridArgs& args);
    void DrawCross(gdi::DC& dc) const;
    void DrawEdgeTicks(gdi::DC& dc) const;

    std::vector<gdi::Point> m_dots;
    uint32_t m_dotCount = 0;
    float m_minorWidth = 0.0f;  // pixels per minor step horizontally
    float m_minorHeight = 0.0f; // pixels per minor step vertically
    GridArgs m_args;
    bool m_configured = false;
};

} // namespace tb::dso
