#pragma once

#include "render/RenderChannel.h"
#include "workspace/PlotLayout.h"
#include "workspace/TraceColours.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class WDChannel;
class WndDrawMemoryDC;

// Where a filtered channel came from: its own index, its source channel's index and the source's trace in
// the frame record on screen (null when that frame has no such channel).
struct FilterSource {
    int32_t filteredIndex = 0;
    int32_t sourceIndex = 0;
    const RenderChannel* source = nullptr;
};

// The filtered copies of a frame's channels that a view shows beside (or instead of) their sources: one
// trace per source channel, in the colours of the filter palette, each drawn at its source's scale, with
// the record of where each came from. The copied channels are not owned.
class FilteredCopies {
public:
    // Adds a trace of `channel`, the copy of the channel with index `sourceIndex`, attached to the plot. A
    // source that has a copy keeps it (the new one still takes a palette colour); the record of where the
    // channel came from is replaced.
    void Add(const WDChannel* channel, int32_t sourceIndex, const PlotLayout& layout,
             WndDrawMemoryDC* surface);
    // Every copy, every record and every palette colour goes.
    void Clear();
    // Attaches every copy to the plot again (a new surface or size).
    void AttachPlot(const PlotLayout& layout, WndDrawMemoryDC* surface);
    // Every copy with its source channel index.
    void ForEachTrace(const std::function<void(int32_t source, RenderChannel& trace)>& action);
    // Puts back the copies as Traces() gave them earlier, each into its own trace, which keeps its place (the
    // display points at it). Copies added or removed since are left alone.
    void RestoreTraces(const std::map<int32_t, RenderChannel>& saved);

    // Points each record at its source's trace among `traces` (the frame record on screen; empty without).
    void ResolveSources(const std::vector<RenderChannel>& traces);
    // Forgets every source trace (the frame records are about to go).
    void ForgetSources();

    // The copies of the displayed traces' sources, in display order. Each is brought to its source's scale
    // factor and shares the vertical range of its source and of the sources displayed before it.
    std::vector<RenderChannel*> CopiesFor(const std::vector<RenderChannel*>& displayed);
    // Whether `trace` is one of the copies.
    bool Contains(const RenderChannel* trace) const;

    // By source channel index.
    const std::map<int32_t, RenderChannel>& Traces() const { return m_traces; }
    // By filtered channel index.
    const std::map<int32_t, FilterSource>& Sources() const { return m_sources; }

private:
    std::map<int32_t, RenderChannel> m_traces;
    std::map<int32_t, FilterSource> m_sources;
    FilterTracePalette m_palette;
};
