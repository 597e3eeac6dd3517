#pragma once

#include "render/RenderChannel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class WDChannel;
struct WDFrame;

// The traces of one frame of the displayed document: one per channel, in file order. Only the frame on screen
// has them (and, in a replay, the frames that were zoomed): the others get theirs when they are shown.
struct FrameTraces {
    int32_t number = 0;
    const WDFrame* frame = nullptr; // not owned
    std::vector<RenderChannel> traces;
};

// The traces a view shows: a record per frame of the document, the traces of the frame on screen, the ones
// displayed and measured, and the reference trace that gives the axes and the cursors their scale. The
// displayed traces may include traces owned elsewhere (filtered copies); the records own the frames' ones.
class TraceSet {
public:
    // Makes the trace of a frame's channel, scaled by the channel's scale ratio or at true scale.
    using TraceMaker = std::function<RenderChannel(const WDChannel& channel, bool useScaleRatio)>;
    using TraceTest = std::function<bool(const RenderChannel* trace)>;

    explicit TraceSet(TraceMaker maker);

    // Frame records.

    // No records and nothing displayed; the next Rebuild starts at the first frame.
    void Clear();
    // Discards the records and the selection, makes one record per frame and the traces of the current one.
    // The frame on screen stays current while the frames still have it; otherwise the first frame is. The
    // other frames' traces are made the same way (scaled or at true scale) when they are shown.
    void Rebuild(const std::vector<WDFrame>& frames, bool useScaleRatio);
    // Makes the record at `index` current with its traces. The previous record gives its traces back unless
    // it is kept; then the selection is dropped and true returned, and the caller must forget any other
    // pointer into them.
    bool SetCurrent(size_t index);
    // The current record keeps its traces while another is on screen (a zoomed replay frame keeps its
    // window).
    void KeepCurrent();
    // No record is kept any more, and every record but the current one gives its traces back.
    void ReleaseOthers();
    // Every trace of every record.
    void ForEachTrace(const std::function<void(RenderChannel&)>& action);
    // Every trace of the record on screen.
    void ForEachCurrentTrace(const std::function<void(RenderChannel&)>& action);

    // The traces of the record on screen and the selection as they are now, for Restore to put back after
    // the traces were laid out elsewhere for a while (a picture of another size).
    struct Snapshot {
        size_t current = 0;
        std::vector<RenderChannel> traces;
        std::vector<RenderChannel*> displayed;
        std::vector<RenderChannel*> measured;
        RenderChannel* reference = nullptr;
    };
    Snapshot Save() const;
    // Puts the snapshot back into the same traces, which keep their places, so every pointer into them stays
    // valid. Nothing when the record on screen or its traces are no longer those of the snapshot.
    void Restore(const Snapshot& snapshot);

    // The record on screen; null without one.
    const FrameTraces* Current() const;
    const std::vector<FrameTraces>& Records() const { return m_records; }
    // The number of records (the replay's frame count).
    uint32_t FrameCount() const;

    // Selection.

    // Nothing displayed, measured or referred to.
    void DropSelection();
    // Displays and measures every trace of the current record; the first with a scale is the reference.
    void ShowAll();
    // Displays and measures the traces of channel `index` in the current record, each with its whole record;
    // the last of them is the reference if it has a scale.
    void ShowChannel(int32_t index);
    // Displays `traces` (not measured) after the displayed ones, or instead of them.
    void AddToDisplay(const std::vector<RenderChannel*>& traces, bool keepDisplayed);
    // The first displayed trace with a scale becomes the reference.
    void ReferToFirstWithScale();
    // Takes the traces `gone` names off the display. True when the reference was one of them: the first
    // remaining trace with a scale takes its place.
    bool RemoveFromDisplay(const TraceTest& gone);
    // Gives every displayed trace with a scale one vertical range, which includes 0, every such trace's whole
    // record and the current window of each trace `keepsWindow` names.
    void ApplyCommonYRange(const TraceTest& keepsWindow);

    const std::vector<RenderChannel*>& Displayed() const { return m_displayed; }
    const std::vector<RenderChannel*>& MeasurementSelection() const { return m_measured; }
    RenderChannel* Reference() const { return m_reference; }

private:
    // Makes the record's traces unless it has them.
    void BuildTraces(FrameTraces& record);
    FrameTraces* CurrentRecord();

    TraceMaker m_maker;
    std::vector<FrameTraces> m_records;
    size_t m_current = 0;        // position of the record on screen
    bool m_useScaleRatio = true; // how the traces of the current Rebuild are made
    std::set<size_t> m_kept;     // records that keep their traces while not on screen
    std::vector<RenderChannel*> m_displayed;
    std::vector<RenderChannel*> m_measured;
    RenderChannel* m_reference = nullptr;
};
