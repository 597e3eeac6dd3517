#pragma once

#include "dsp/MeasureGate.h"
#include "model/WDChannelSetting.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ALG;
struct WDDocument;

// What the measurement of every frame reads of a document: for every frame and every channel asked for, where
// the channel's codes lie and its settings (the same settings of consecutive frames kept once), but not the
// codes themselves. Taken on the thread that owns the document, it lets the measurement run on other threads
// while that thread goes on using the document: its channels' cached summaries and settings blocks may be
// replaced meanwhile (drawing another frame does that); only the codes must stay where they are, that is the
// document loaded, until the measurement returns. About 16 bytes per frame and channel.
struct FrameSources {
    static constexpr uint32_t kMissing = UINT32_MAX;
    // One channel of one frame.
    struct Source {
        const int16_t* codes = nullptr;
        uint32_t count = 0;
        uint32_t setting = kMissing; // position in `settings`; kMissing where the frame lacks the channel
    };

    std::vector<int32_t> channels; // channel indices, in the order asked for
    size_t frameCount = 0;
    std::vector<WDChannelSetting> settings;
    std::vector<Source> sources; // [frame][channel]

    const Source& At(size_t frame, size_t channel) const {
        return sources[frame * channels.size() + channel];
    }
};

// The sources of the channels with `channels` (WDChannel::Index) in every frame of `document`, in the order
// given: in each frame the first channel with that index, or for an index given again the next channel with
// it (a damaged file may number two channels alike; the frame on screen then measures both, and so do the
// frames). Call it where the document is used.
FrameSources CollectFrameSources(const WDDocument& document, const std::vector<int32_t>& channels);

// How a measurement of every frame ended.
enum class FrameMeasureStatus {
    Complete,  // every frame measured
    Cancelled, // stopped on request before every frame was measured: the table holds no values
    Failed,    // stopped by a failure (no memory for the table): `failure` says why; no values
};

// The measurements of every frame of a document: per frame, per channel asked for and per parameter, the
// value in its base unit (as `measure --json` gives it) and whether there is one. Memory is that of the
// values alone (9 bytes each), whatever the size of the file.
struct FrameMeasureTable {
    FrameMeasureStatus status = FrameMeasureStatus::Complete;
    std::string failure;            // why a failed run failed
    size_t frameCount = 0;          // frames of the document
    size_t framesDone = 0;          // frames measured; frameCount when complete
    std::vector<int32_t> channels;  // channel indices, in the order asked for (an index may recur)
    std::vector<int32_t> codes;     // parameter codes in the measurement dialog's line order
    std::vector<std::string> units; // the base unit of each code ("V", "s", "Hz", ...); empty when unknown
    std::vector<double> values;     // [frame][channel][code]; 0 where there is no value
    std::vector<uint8_t> valid;     // [frame][channel][code]; 1 where values holds a value

    bool IsComplete() const { return status == FrameMeasureStatus::Complete; }
    // Position of (frame, channel, code) in values and valid; channel and code are positions in `channels`
    // and `codes`.
    size_t At(size_t frame, size_t channel, size_t code) const {
        return (frame * channels.size() + channel) * codes.size() + code;
    }
    // The value at (frame, channel, code), or nothing where the measurement has none.
    std::optional<double> Value(size_t frame, size_t channel, size_t code) const;
    // One parameter of one channel over every frame, in frame order (a trend): nothing where there is no
    // value.
    std::vector<std::optional<double>> Series(size_t channel, size_t code) const;
    // The position of a channel index in `channels` (its first), or of a parameter code in `codes`; nothing
    // when absent.
    std::optional<size_t> ChannelPosition(int32_t index) const;
    std::optional<size_t> CodePosition(int32_t code) const;
};

// Reports progress: frames measured so far and the frame count.
using FrameProgress = std::function<void(size_t done, size_t total)>;

// What to measure in every frame and how.
struct FrameMeasureRequest {
    // Channel indices (WDChannel::Index) to measure in every frame, in the order the measurement measures
    // them (the workspace's MeasuredChannelIndices): the pair parameters are those of the first against the
    // second when exactly two are given. An index given twice names the frame's next channel with it. Not
    // read by the MeasureFrames that takes collected sources (they name their channels).
    std::vector<int32_t> channels;
    // Measure only the samples between two times (seconds from each record's first sample).
    std::optional<TimeGate> gate;
    // Worker threads; 0 takes std::thread::hardware_concurrency() (1 when unknown). At most MaxFrameJobs()
    // run, and never more than there are frames.
    uint32_t jobs = 0;
    // Called on the thread that called MeasureFrames, never on a worker and never twice at once: (0, total)
    // first, then as frames complete (done grows), last (total, total) when every frame was measured. A
    // window shows it by posting it to its own thread.
    FrameProgress progress;
    // Set (from any thread) to stop: workers look at it before each frame; the run then ends as Cancelled.
    const std::atomic<bool>* cancel = nullptr;
};

// Measures every frame as ALG::Measure measures the frame on screen: in each frame the channels of
// `sources`, each with `singleParams` and, when there are exactly two, the pair's `dualParams` appended to
// both, the same library calls on the same samples (each channel is measured through a view of its codes
// with its settings: nothing is copied), the values then brought to their base units. A frame that lacks a
// channel, or whose record the gate does not fit, has no values for it (nor for the pair). Frames are handed
// to the workers in chunks; results land in frame order. The call blocks until the workers are done; it may
// run on any thread, with `alg` (configured for the document; pass a copy when the document's thread may
// load another file) and the sources' codes unchanged until it returns.
FrameMeasureTable MeasureFrames(const ALG& alg, const FrameSources& sources,
                                const FrameMeasureRequest& request);

// CollectFrameSources of the request's channels, then MeasureFrames, on the calling thread: for a caller that
// owns the document (the command-line tool).
FrameMeasureTable MeasureFrames(const ALG& alg, const WDDocument& document,
                                const FrameMeasureRequest& request);

// The jobs a request's 0 stands for: std::thread::hardware_concurrency(), at least 1.
uint32_t DefaultFrameJobs();
// The most worker threads a run starts, whatever the request asks: four per core.
uint32_t MaxFrameJobs();
