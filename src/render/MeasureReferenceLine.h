#pragma once

#include "render/ReferenceLine.h"
#include "render/ValueProbe.h"

#include <cstdint>

// A vertical measurement cursor: a reference line that also holds the value it measures and draws a small
// round handle where it meets the trace. The line runs from the top of its bounds to the handle and on
// from the handle to the bottom, leaving the handle's inside empty.
class MeasureReferenceLine : public ReferenceLine {
public:
    static constexpr int32_t kHandleRadius = 3; // pixels: the handle is 6 pixels across

    // The measured value; its point is the handle's centre.
    const ValueProbe& Value() const { return m_value; }
    void SetValue(const ValueProbe& value) { m_value = value; }
    // The handle colour as a 32-bit alpha-red-green-blue word.
    uint32_t HandleColour() const { return m_handleColour; }
    void SetHandleColour(uint32_t argb) { m_handleColour = argb; }

    // Only vertical lines are drawn.
    void DrawLine(gdi::DC& context) override;
    // A hollow circle over the rectangle in the handle colour (the caller selects the null brush).
    virtual void DrawHandle(gdi::DC& context, const gdi::Rect& rect);

private:
    ValueProbe m_value;
    uint32_t m_handleColour = 0xFFFFFF00u;
};
