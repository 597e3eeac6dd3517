#pragma once

#include "model/WDChannel.h"

#include <cstdint>
#include <string>

// A stretch of a record to measure alone: two times in seconds from the record's first sample. Sample i lies
// at i x the sample period, the time axis of the cursor read-out and of the CSV export's time column.
struct TimeGate {
    double start = 0.0; // seconds
    double end = 0.0;   // seconds, not before start
};

// Why a gate cannot be applied to a channel.
enum class GateFault {
    None,
    Reversed,       // the end lies before the start (or a time is not a number)
    BeforeRecord,   // the start lies before the first sample
    AfterRecord,    // the end lies beyond the record's length (its sample count x the sample period)
    NoSamplePeriod, // the channel has no sample period to place its samples in time
    NoCursors,      // the gate was to be taken from the cursors, and none are shown
};

// The samples of a channel a gate covers: [first, first + count). The count may be 0: a gate between two
// samples covers none.
struct SampleSpan {
    uint32_t first = 0;
    uint32_t count = 0;
};

// What applying a gate to a channel gives: the span, or the fault and a sentence saying why (English; the
// dialog shows its own text for the fault).
struct GateCheck {
    GateFault fault = GateFault::None;
    SampleSpan span;
    std::string reason;

    explicit operator bool() const { return fault == GateFault::None; }
};

// The samples of `channel` whose times lie in [gate.start, gate.end]. The gate must lie within the record,
// from 0 up to the record's length (sample count x sample period); a time a millionth of a sample outside
// counts as on the edge, so that times read back from the samples' own positions never miss them.
GateCheck CheckGate(const WDChannel& channel, const TimeGate& gate);

// The same for a record of `count` values placed `setting.samplePeriod` apart (the rows of a replay
// envelope, say): the values i with start <= i x period <= end, the gate within [0, count x period].
GateCheck CheckGate(uint32_t count, const WDChannelSetting& setting, const TimeGate& gate);

// A channel that shows `span` of `channel`'s codes as its whole record, without a copy: the same settings,
// Borrow storage pointing into the source's codes. It is measured exactly as a whole channel and is valid
// while the source's codes are. A span beyond the codes is cut to them.
WDChannel GatedView(const WDChannel& channel, SampleSpan span);
