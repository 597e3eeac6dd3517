#pragma once

#include "dsp/ALG.h"
#include "dsp/FrameMeasurement.h"
#include "dsp/MeasureGate.h"
#include "shell/FrameStatisticsTable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class WaveformAnalysis;

// The statistics page's measurement of every frame, run on a thread of its own so the window stays
// responsive. Start takes on the document's thread what the run reads (where each channel's codes lie, its
// settings, a copy of the signal-processing facade, the channels' names and the frame on screen); the
// worker then measures every frame while the window goes on. The worker reports progress and its end
// through `notify`, called on the worker's thread (a window posts it to its own); the window then calls
// Poll on its thread, which takes the result over. The document must stay loaded until the worker has
// returned: Stop (and the destructor) cancels and joins it, so whoever owns the run calls it before any
// load or close.
class FrameStatisticsRun {
public:
    enum class State {
        Idle,      // not started
        Running,   // the worker measures
        Complete,  // every frame measured: Result() holds the statistics
        Cancelled, // stopped on request: no figures
        Failed,    // stopped by a failure: Failure() says why, no figures
    };
    using Notify = std::function<void()>;

    FrameStatisticsRun() = default;
    ~FrameStatisticsRun();
    FrameStatisticsRun(const FrameStatisticsRun&) = delete;
    FrameStatisticsRun& operator=(const FrameStatisticsRun&) = delete;

    // Starts measuring every frame of the workspace's file with `jobs` workers (0: every core), only the
    // samples between the times of `gate` when one is given (a frame whose record does not hold it has no
    // values); the previous result goes. False (nothing started) while a run is going or without a file.
    bool Start(const WaveformAnalysis& analysis, uint32_t jobs, Notify notify,
               std::optional<TimeGate> gate = std::nullopt);
    // Asks the worker to stop (from any thread); it stops before the next frame. The run ends as Cancelled
    // unless every frame was already measured.
    void Cancel();
    // On the window's thread: when the worker has finished, joins it and takes its result over. The state
    // after that.
    State Poll();
    // Cancel, then wait for the worker; the state is final afterwards.
    void Stop();
    // Waits for the worker to finish by itself and takes its result over (a caller without an event loop).
    void Wait();

    State GetState() const { return m_state; }
    // Frames measured so far and the frame count (from any thread).
    size_t Done() const { return m_done.load(); }
    size_t Total() const { return m_total.load(); }
    // The statistics of a complete run.
    const FrameStatisticsTable* Result() const { return m_result ? &*m_result : nullptr; }
    const std::string& Failure() const { return m_failure; }

private:
    void Join();
    void TakeResult();

    State m_state = State::Idle;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    std::atomic<size_t> m_done{0};
    std::atomic<size_t> m_total{0};
    // What the worker reads and writes; the window's thread touches them only when it is not running.
    FrameSources m_sources;
    std::optional<ALG> m_alg;
    FrameMeasureTable m_table;
    std::vector<std::string> m_channelNames;
    size_t m_currentFrame = 0;
    std::optional<FrameStatisticsTable> m_result;
    std::string m_failure;
};
