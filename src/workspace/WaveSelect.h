#pragma once

#include "render/MeasureReferenceLine.h"
#include "render/ValueProbe.h"
#include "workspace/IWindowMessage.h"

#include <cstdint>

class RenderChannel;
class WndDrawMemoryDC;

// The two measurement cursors of a view: vertical lines over the plot that the user places by clicking or
// drags in measure mode. Each reads the physical x at its position and the reference trace's sample there.
// Cursor 1 starts left of cursor 2; dragging lets them meet but never cross.
class WaveSelect : public IWindowMessage {
public:
    static constexpr uint32_t kLineColour = 0xFFFF0000u;   // red cursor lines
    static constexpr uint32_t kHandleColour = 0xFFFFFF00u; // yellow handles
    // Pixels between the two cursors after a reset.
    static constexpr int32_t kSecondCursorOffset = 50;

    WaveSelect() = default;
    ~WaveSelect() override = default;
    WaveSelect(const WaveSelect&) = delete;
    WaveSelect& operator=(const WaveSelect&) = delete;

    // Grabs a cursor under the point.
    void OnLButtonDown(uint32_t flags, gdi::Point& point) override;
    // Ends a drag; a click inside the plot moves the nearer cursor there (cursor 1 when exactly halfway).
    void OnLButtonUp(uint32_t flags, gdi::Point& point) override;
    // Sets the sizing cursor over a line and drags the grabbed cursors.
    void OnMouseMove(uint32_t flags, gdi::Point& point) override;

    // Puts cursor 1 at the centre of the reference trace's plot and cursor 2 50 pixels right of it, and
    // measures both. Returns 0 (and changes nothing) without a surface or trace, else 1.
    int32_t Reset(WndDrawMemoryDC* surface, RenderChannel* reference);
    // Forgets the surface and the reference trace (they are about to go): the mouse then changes nothing
    // until the next Reset.
    void Detach();
    // Moves the cursors to the columns x1 and x2 (held inside the plot) and measures there, as clicks there
    // would; nothing while detached.
    void PlaceAt(int32_t x1, int32_t x2);

    // The cursors with their places, values, surface and reference trace, for Restore to put back after the
    // view was laid out elsewhere for a while (a picture of another size).
    struct State {
        WndDrawMemoryDC* surface = nullptr;
        RenderChannel* reference = nullptr;
        MeasureReferenceLine cursor1;
        MeasureReferenceLine cursor2;
        bool enabled = true;
    };
    State Save() const;
    void Restore(const State& state);
    // Stores what the probe measured in the cursor, unless its index lies outside the trace's index window.
    void UpdateValue(const ValueProbe& probe, MeasureReferenceLine& cursor);

    // Draws both cursor lines with their handles into the surface.
    void Paint();

    // The cursors' measured values: cursor 1 gives (x1, y1), cursor 2 (x2, y2).
    const ValueProbe& Value1() const { return m_cursor1.Value(); }
    const ValueProbe& Value2() const { return m_cursor2.Value(); }
    const MeasureReferenceLine& Cursor1() const { return m_cursor1; }
    const MeasureReferenceLine& Cursor2() const { return m_cursor2; }
    RenderChannel* Reference() const { return m_reference; }

    // The owning view's CursorsVisible: a disabled controller ignores the mouse.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    bool Ready() const { return m_surface != nullptr && m_reference != nullptr && m_enabled; }
    // Moves the cursor to the probed point and measures there.
    void MoveTo(MeasureReferenceLine& cursor, gdi::Point point, bool force);

    WndDrawMemoryDC* m_surface = nullptr; // not owned
    RenderChannel* m_reference = nullptr; // not owned
    MeasureReferenceLine m_cursor1;
    MeasureReferenceLine m_cursor2;
    uint32_t m_lineColour = kLineColour;
    uint32_t m_handleColour = kHandleColour;
    bool m_enabled = true;
};
