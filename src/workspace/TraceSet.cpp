/*
 * Keeps one record per document frame and makes RenderChannel traces through the supplied maker
 * only for the frame on screen and for frames marked kept. Switching frames gives the previous
 * frame's traces back. The selection (displayed, measured and reference pointers) points into
 * those trace vectors, so each step that frees or replaces them drops the selection first. Rebuild
 * must run before SetCurrent or any Show call has records to act on. Save and Restore copy the
 * current traces out and back in place, so the selection's pointers outlive a temporary layout.
 */
#include "workspace/TraceSet.h"

#include "model/WDDocument.h"

#include <algorithm>
#include <utility>

namespace {

// The first trace with a window of its own: it gives the axes and the cursors their scale. A channel without
// samples or without a time per sample comes first in some files; it has nothing to read.
RenderChannel* FirstWithScale(const std::vector<RenderChannel*>& traces) {
    // Stops at the first trace with a scale; for example, with traces {no scale, scale A, scale B}
    // the result is A.
    for (RenderChannel* trace : traces) {
        if (trace->HasScale()) {
            return trace;
        }
    }
    return nullptr;
}

} // namespace

TraceSet::TraceSet(TraceMaker maker) : m_maker(std::move(maker)) {}

void TraceSet::Clear() {
    DropSelection();
    m_records.clear();
    m_kept.clear();
    m_current = 0;
}

void TraceSet::Rebuild(const std::vector<WDFrame>& frames, bool useScaleRatio) {
    // Dropped before the records are cleared, as the selection points into their trace vectors.
    DropSelection();
    m_records.clear();
    m_kept.clear();
    m_useScaleRatio = useScaleRatio;
    m_records.reserve(frames.size());
    for (const WDFrame& frame : frames) {
        FrameTraces record;
        record.number = frame.number;
        // The record points into the caller's vector, so that vector must stay in place while the
        // records are used.
        record.frame = &frame;
        m_records.push_back(std::move(record));
    }
    // A current position past the new frames falls back to the first; for example, current 5 with
    // 3 frames becomes 0.
    if (m_current >= m_records.size()) {
        m_current = 0;
    }
    if (!m_records.empty()) {
        BuildTraces(m_records[m_current]);
    }
}

void TraceSet::BuildTraces(FrameTraces& record) {
    // Traces already made are kept as they are, so a kept or current record keeps its windows.
    if (!record.traces.empty() || record.frame == nullptr) {
        return;
    }
    record.traces.reserve(record.frame->channels.size());
    for (const WDChannel& channel : record.frame->channels) {
        record.traces.push_back(m_maker(channel, m_useScaleRatio));
    }
}

bool TraceSet::SetCurrent(size_t index) {
    if (index >= m_records.size()) {
        return false;
    }
    const size_t previous = m_current;
    m_current = index;
    BuildTraces(m_records[index]);
    // No traces are freed when the index did not change or the previous record is kept; the
    // selection then stays as it was.
    if (previous == index || previous >= m_records.size() || m_kept.count(previous) != 0) {
        return false;
    }
    // The selection may point into the previous record's traces, so it goes before they are freed.
    DropSelection();
    // Swapping with an empty vector also releases the storage, which clear would keep.
    std::vector<RenderChannel>().swap(m_records[previous].traces);
    return true;
}

void TraceSet::KeepCurrent() {
    m_kept.insert(m_current);
}

void TraceSet::ReleaseOthers() {
    m_kept.clear();
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (i != m_current) {
            std::vector<RenderChannel>().swap(m_records[i].traces);
        }
    }
}

void TraceSet::ForEachTrace(const std::function<void(RenderChannel&)>& action) {
    for (FrameTraces& record : m_records) {
        for (RenderChannel& trace : record.traces) {
            action(trace);
        }
    }
}

void TraceSet::ForEachCurrentTrace(const std::function<void(RenderChannel&)>& action) {
    if (FrameTraces* record = CurrentRecord()) {
        for (RenderChannel& trace : record->traces) {
            action(trace);
        }
    }
}

TraceSet::Snapshot TraceSet::Save() const {
    Snapshot snapshot;
    snapshot.current = m_current;
    if (const FrameTraces* record = Current()) {
        // The traces are copied by value, while the pointer lists still address the live traces.
        snapshot.traces = record->traces;
    }
    snapshot.displayed = m_displayed;
    snapshot.measured = m_measured;
    snapshot.reference = m_reference;
    return snapshot;
}

void TraceSet::Restore(const Snapshot& snapshot) {
    FrameTraces* record = CurrentRecord();
    // For example, after SetCurrent moved to another frame, snapshot.current differs and nothing
    // is put back.
    if (snapshot.current != m_current || record == nullptr ||
        record->traces.size() != snapshot.traces.size()) {
        return;
    }
    // Assigned one by one: the vector keeps its storage, so the selection's pointers stay valid.
    std::copy(snapshot.traces.begin(), snapshot.traces.end(), record->traces.begin());
    m_displayed = snapshot.displayed;
    m_measured = snapshot.measured;
    m_reference = snapshot.reference;
}

const FrameTraces* TraceSet::Current() const {
    return m_current < m_records.size() ? &m_records[m_current] : nullptr;
}

FrameTraces* TraceSet::CurrentRecord() {
    return m_current < m_records.size() ? &m_records[m_current] : nullptr;
}

uint32_t TraceSet::FrameCount() const {
    // More records than UINT32_MAX are reported as UINT32_MAX.
    return static_cast<uint32_t>(std::min<size_t>(m_records.size(), UINT32_MAX));
}

void TraceSet::DropSelection() {
    m_displayed.clear();
    m_measured.clear();
    m_reference = nullptr;
}

void TraceSet::ShowAll() {
    m_displayed.clear();
    if (FrameTraces* record = CurrentRecord()) {
        for (RenderChannel& trace : record->traces) {
            m_displayed.push_back(&trace);
        }
    }
    m_reference = FirstWithScale(m_displayed);
    // After ShowAll, every displayed trace is also measured.
    m_measured = m_displayed;
}

void TraceSet::ShowChannel(int32_t index) {
    m_displayed.clear();
    m_reference = nullptr;
    if (FrameTraces* record = CurrentRecord()) {
        for (RenderChannel& trace : record->traces) {
            if (trace.ChannelIndex() == index) {
                m_displayed.push_back(&trace);
                // Each match overwrites the reference, so the last match decides; if it has no
                // scale, the reference is null even when an earlier match had one.
                m_reference = trace.HasScale() ? &trace : nullptr;
                trace.ResetToFull();
            }
        }
    }
    m_measured = m_displayed;
}

void TraceSet::AddToDisplay(const std::vector<RenderChannel*>& traces, bool keepDisplayed) {
    if (keepDisplayed) {
        m_displayed.insert(m_displayed.end(), traces.begin(), traces.end());
    } else {
        // Neither the measured list nor the reference changes here.
        m_displayed = traces;
    }
}

void TraceSet::ReferToFirstWithScale() {
    m_reference = FirstWithScale(m_displayed);
}

bool TraceSet::RemoveFromDisplay(const TraceTest& gone) {
    m_displayed.erase(std::remove_if(m_displayed.begin(), m_displayed.end(), gone), m_displayed.end());
    // m_displayed is already filtered, so a replacement reference comes only from the remaining
    // traces.
    if (m_reference == nullptr || !gone(m_reference)) {
        return false;
    }
    m_reference = FirstWithScale(m_displayed);
    return true;
}

void TraceSet::ApplyCommonYRange(const TraceTest& keepsWindow) {
    ValueRange common;
    for (const RenderChannel* trace : m_displayed) {
        if (!trace->HasScale()) {
            continue;
        }
        if (const auto ranges = trace->InitialRanges()) {
            common.min = std::min(common.min, ranges->second.min);
            common.max = std::max(common.max, ranges->second.max);
        }
        if (keepsWindow(trace)) {
            const ValueRange window = trace->YWindow();
            // Both ends of the window go into both bounds, so a window whose min lies above its
            // max still widens the range.
            common.min = std::min({common.min, window.min, window.max});
            common.max = std::max({common.max, window.min, window.max});
        }
    }
    for (RenderChannel* trace : m_displayed) {
        // Traces without a scale keep their own ranges.
        if (trace->HasScale()) {
            trace->ResetToFull(common);
        }
    }
}
