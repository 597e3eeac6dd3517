#include "workspace/FilteredCopies.h"

#include "model/WDDocument.h"

#include <algorithm>

namespace {

// A copy reads its samples as they are: plain values at one per sample, no device image.
constexpr int32_t kCopyMode = RenderChannel::kModeTime;
constexpr int32_t kCopyFlags = 0;

} // namespace

void FilteredCopies::Add(const WDChannel* channel, int32_t sourceIndex, const PlotLayout& layout,
                         WndDrawMemoryDC* surface) {
    if (channel == nullptr) {
        return;
    }
    RenderChannel trace;
    trace.Bind(channel, kCopyMode, 1.0f, kCopyFlags);
    trace.AttachPlot(layout.Rows(), layout.Columns(), layout.PlotRect(), surface);
    SetTraceColour(trace, m_palette.Take());
    m_traces.emplace(sourceIndex, std::move(trace));
    FilterSource source;
    source.filteredIndex = channel->Index();
    source.sourceIndex = sourceIndex;
    m_sources[channel->Index()] = source;
}

void FilteredCopies::Clear() {
    m_traces.clear();
    m_sources.clear();
    m_palette.Clear();
}

void FilteredCopies::AttachPlot(const PlotLayout& layout, WndDrawMemoryDC* surface) {
    for (auto& entry : m_traces) {
        entry.second.AttachPlot(layout.Rows(), layout.Columns(), layout.PlotRect(), surface);
    }
}

void FilteredCopies::ForEachTrace(const std::function<void(int32_t source, RenderChannel& trace)>& action) {
    for (auto& [source, trace] : m_traces) {
        action(source, trace);
    }
}

void FilteredCopies::RestoreTraces(const std::map<int32_t, RenderChannel>& saved) {
    for (auto& [source, trace] : m_traces) {
        const auto it = saved.find(source);
        if (it != saved.end()) {
            trace = it->second;
        }
    }
}

void FilteredCopies::ResolveSources(const std::vector<RenderChannel>& traces) {
    for (auto& entry : m_sources) {
        entry.second.source = nullptr;
        for (const RenderChannel& trace : traces) {
            if (trace.ChannelIndex() == entry.second.sourceIndex) {
                entry.second.source = &trace;
                break;
            }
        }
    }
}

void FilteredCopies::ForgetSources() {
    for (auto& entry : m_sources) {
        entry.second.source = nullptr;
    }
}

std::vector<RenderChannel*> FilteredCopies::CopiesFor(const std::vector<RenderChannel*>& displayed) {
    ValueRange running;
    std::vector<RenderChannel*> copies;
    for (const RenderChannel* trace : displayed) {
        const auto it = m_traces.find(trace->ChannelIndex());
        if (it == m_traces.end()) {
            continue;
        }
        if (const auto ranges = trace->InitialRanges()) {
            running.min = std::min(running.min, ranges->second.min);
            running.max = std::max(running.max, ranges->second.max);
        }
        // The copy is drawn at its source's scale (the source's ratio when all channels share one axis),
        // so that a pass band looks passed beside the source.
        RenderChannel& copy = it->second;
        if (copy.ScaleFactor() != trace->ScaleFactor()) {
            copy.Bind(copy.Channel(), kCopyMode, trace->ScaleFactor(), kCopyFlags);
        }
        copy.ResetToFull(running);
        copies.push_back(&copy);
    }
    return copies;
}

bool FilteredCopies::Contains(const RenderChannel* trace) const {
    for (const auto& entry : m_traces) {
        if (&entry.second == trace) {
            return true;
        }
    }
    return false;
}
