#include "dsp/FrameMeasurement.h"

#include "dsp/ALG.h"
#include "dsp/MeasureResult.h"
#include "dsp/MeasureValue.h"
#include "model/WDChannel.h"
#include "model/WDDocument.h"
#include "platform/StringPrintf.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr size_t kCodeSlots = 27; // parameter codes 0..26
constexpr size_t kNoSlot = SIZE_MAX;

// Frames per chunk a worker takes at a time: enough for the workers to rarely meet at the shared counter,
// few enough that progress moves often and the last chunks even out the workers' loads.
constexpr size_t kMaxChunk = 64;
constexpr size_t kChunksPerJob = 8;

// The measurement is processor work: threads beyond a few per core gain nothing, and each holds the
// library's working buffers (about 1 MB) and a stack.
constexpr uint32_t kMaxJobsPerCore = 4;

// The fixed part of a run, shared read-only by the workers.
struct RunPlan {
    const ALG& alg;
    const FrameSources& sources;
    std::optional<TimeGate> gate;
    bool pair = false;
    std::vector<int32_t> codes;
    std::array<size_t, kCodeSlots> slotOfCode{};
};

// What one worker keeps between frames.
struct WorkerState {
    std::vector<MeasureResult> results;
    std::vector<std::string> units; // per code slot, the first base unit this worker saw
    std::string base;
};

// For each position of `indices`, how many positions before it hold the same index.
std::vector<size_t> OccurrencesBefore(const std::vector<int32_t>& indices) {
    std::vector<size_t> before(indices.size(), 0);
    for (size_t i = 0; i < indices.size(); ++i) {
        before[i] =
            static_cast<size_t>(std::count(indices.begin(), indices.begin() + std::ptrdiff_t(i), indices[i]));
    }
    return before;
}

// The frame's channel with `index` that `skip` channels with that index come before, or none.
const WDChannel* FindChannel(const WDFrame& frame, int32_t index, size_t skip) {
    for (const WDChannel& channel : frame.channels) {
        if (channel.Index() == index) {
            if (skip == 0) {
                return &channel;
            }
            --skip;
        }
    }
    return nullptr;
}

// Writes the results of one channel's measurement into its row of code slots.
void Store(const RunPlan& plan, WorkerState& state, double* values, uint8_t* valid) {
    for (const MeasureResult& result : state.results) {
        if (result.code < 0 || static_cast<size_t>(result.code) >= kCodeSlots) {
            continue;
        }
        const size_t slot = plan.slotOfCode[static_cast<size_t>(result.code)];
        if (slot == kNoSlot) {
            continue;
        }
        const std::optional<double> value = MeasureBaseValue(result, state.base);
        values[slot] = value.value_or(0.0);
        valid[slot] = value ? 1 : 0;
        if (state.units[slot].empty()) {
            state.units[slot] = state.base;
        }
    }
}

// A channel showing a source's codes with its settings, as the frame's channel shows them.
WDChannel ViewOf(const FrameSources& sources, const FrameSources::Source& source) {
    WDChannel view;
    view.SetSetting(sources.settings[source.setting], WDSampleStorage::Borrow);
    if (source.codes != nullptr && source.count > 0) {
        view.SetSamples(source.codes, source.count);
    }
    return view;
}

// Measures one frame into its rows of the table (already 0 and invalid).
void MeasureFrame(const RunPlan& plan, WorkerState& state, size_t frameIndex, FrameMeasureTable& table) {
    const size_t channelCount = plan.sources.channels.size();
    std::vector<const WDChannel*> sources(channelCount, nullptr);
    std::vector<WDChannel> views(channelCount);
    for (size_t c = 0; c < channelCount; ++c) {
        const FrameSources::Source& source = plan.sources.At(frameIndex, c);
        if (source.setting == FrameSources::kMissing) {
            continue;
        }
        views[c] = ViewOf(plan.sources, source);
        if (plan.gate) {
            const GateCheck check = CheckGate(views[c], *plan.gate);
            if (!check) {
                continue; // the gate does not fit this frame's record: no values
            }
            views[c] = GatedView(views[c], check.span);
        }
        sources[c] = &views[c];
    }
    for (size_t c = 0; c < channelCount; ++c) {
        if (sources[c] == nullptr) {
            continue;
        }
        state.results.clear();
        try {
            plan.alg.MeasureOne(*sources[c], state.results);
        } catch (const std::exception&) {
            // Out of memory: the results collected before stay, as ALG::Measure keeps them.
        }
        const size_t at = table.At(frameIndex, c, 0);
        Store(plan, state, &table.values[at], &table.valid[at]);
    }
    if (!plan.pair || sources[0] == nullptr || sources[1] == nullptr) {
        return;
    }
    state.results.clear();
    try {
        plan.alg.MeasurePair(*sources[0], *sources[1], state.results);
    } catch (const std::exception&) {
    }
    for (size_t c = 0; c < 2; ++c) {
        const size_t at = table.At(frameIndex, c, 0);
        Store(plan, state, &table.values[at], &table.valid[at]);
    }
}

// The progress the workers share with the thread that waits for them.
class RunProgress {
public:
    explicit RunProgress(size_t total) : m_total(total) {}

    void AddDone(size_t frames) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done += frames;
        }
        m_changed.notify_one();
    }
    void WorkerFinished() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_finishedWorkers;
        }
        m_changed.notify_one();
    }
    void Fail(const std::string& reason) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failure.empty()) {
            m_failure = reason;
        }
        m_failed.store(true);
    }
    bool Failed() const { return m_failed.load(); }
    std::string Failure() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_failure;
    }

    // Waits until the done count passes `seen` or every worker finished; returns the done count.
    size_t WaitForChange(size_t seen, uint32_t workers) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done != seen || m_finishedWorkers == workers; });
        return m_done;
    }
    size_t Done() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }
    bool AllFinished(uint32_t workers) const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_finishedWorkers == workers;
    }
    size_t Total() const { return m_total; }

private:
    const size_t m_total;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_done = 0;
    uint32_t m_finishedWorkers = 0;
    std::string m_failure;
    std::atomic<bool> m_failed{false};
};

bool Cancelled(const FrameMeasureRequest& request) {
    return request.cancel != nullptr && request.cancel->load(std::memory_order_relaxed);
}

// Calls the progress callback; false when it threw (the run then stops: an exception must not leave the
// call while workers run).
bool Report(const FrameMeasureRequest& request, size_t done, size_t total) {
    if (!request.progress) {
        return true;
    }
    try {
        request.progress(done, total);
        return true;
    } catch (...) {
        return false;
    }
}

const char* const kProgressFailed = "the progress report failed";

FrameMeasureTable Unfinished(FrameMeasureTable table, FrameMeasureStatus status, size_t done,
                             const std::string& failure) {
    table.status = status;
    table.framesDone = done;
    table.failure = failure;
    // No values of a run that did not finish: nothing can show them as if they were complete.
    table.values = {};
    table.valid = {};
    return table;
}

} // namespace

std::optional<double> FrameMeasureTable::Value(size_t frame, size_t channel, size_t code) const {
    const size_t at = At(frame, channel, code);
    if (at >= valid.size() || valid[at] == 0) {
        return std::nullopt;
    }
    return values[at];
}

std::vector<std::optional<double>> FrameMeasureTable::Series(size_t channel, size_t code) const {
    std::vector<std::optional<double>> series;
    if (channel >= channels.size() || code >= codes.size() || !IsComplete()) {
        return series;
    }
    series.reserve(frameCount);
    for (size_t frame = 0; frame < frameCount; ++frame) {
        series.push_back(Value(frame, channel, code));
    }
    return series;
}

std::optional<size_t> FrameMeasureTable::ChannelPosition(int32_t index) const {
    const auto found = std::find(channels.begin(), channels.end(), index);
    return found == channels.end() ? std::nullopt : std::optional<size_t>(size_t(found - channels.begin()));
}

std::optional<size_t> FrameMeasureTable::CodePosition(int32_t code) const {
    const auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? std::nullopt : std::optional<size_t>(size_t(found - codes.begin()));
}

uint32_t DefaultFrameJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

uint32_t MaxFrameJobs() {
    return kMaxJobsPerCore * DefaultFrameJobs();
}

FrameSources CollectFrameSources(const WDDocument& document, const std::vector<int32_t>& channels) {
    FrameSources collected;
    collected.channels = channels;
    const std::vector<size_t> skip = OccurrencesBefore(channels);
    collected.frameCount = document.frames.size();
    collected.sources.reserve(collected.frameCount * collected.channels.size());
    // The settings each channel had in the frame before: a recording's frames mostly share them.
    std::vector<uint32_t> last(collected.channels.size(), FrameSources::kMissing);
    for (const WDFrame& frame : document.frames) {
        for (size_t c = 0; c < collected.channels.size(); ++c) {
            FrameSources::Source source;
            if (const WDChannel* channel = FindChannel(frame, collected.channels[c], skip[c])) {
                if (last[c] == FrameSources::kMissing ||
                    !(collected.settings[last[c]] == channel->Setting())) {
                    last[c] = static_cast<uint32_t>(collected.settings.size());
                    collected.settings.push_back(channel->Setting());
                }
                source.setting = last[c];
                source.codes = channel->Samples();
                source.count = source.codes != nullptr ? channel->SampleCount() : 0;
            }
            collected.sources.push_back(source);
        }
    }
    return collected;
}

FrameMeasureTable MeasureFrames(const ALG& alg, const WDDocument& document,
                                const FrameMeasureRequest& request) {
    return MeasureFrames(alg, CollectFrameSources(document, request.channels), request);
}

FrameMeasureTable MeasureFrames(const ALG& alg, const FrameSources& sources,
                                const FrameMeasureRequest& request) {
    RunPlan plan{alg, sources, request.gate, false, {}, {}};
    plan.pair = sources.channels.size() == 2;
    // The dialog's line order: the single-channel codes ascending, then the pair's.
    plan.codes.assign(alg.SingleParams().begin(), alg.SingleParams().end());
    if (plan.pair) {
        plan.codes.insert(plan.codes.end(), alg.DualParams().begin(), alg.DualParams().end());
    }
    plan.slotOfCode.fill(kNoSlot);
    for (size_t slot = 0; slot < plan.codes.size(); ++slot) {
        plan.slotOfCode[static_cast<size_t>(plan.codes[slot])] = slot;
    }

    FrameMeasureTable table;
    table.frameCount = sources.frameCount;
    table.channels = sources.channels;
    table.codes = plan.codes;
    table.units.assign(plan.codes.size(), std::string());
    const size_t total = table.frameCount;
    const size_t cells = total * sources.channels.size() * plan.codes.size();
    if (sources.sources.size() != total * sources.channels.size()) {
        return Unfinished(std::move(table), FrameMeasureStatus::Failed, 0,
                          "the sources do not match their frames");
    }
    try {
        table.values.assign(cells, 0.0);
        table.valid.assign(cells, 0);
    } catch (const std::bad_alloc&) {
        return Unfinished(std::move(table), FrameMeasureStatus::Failed, 0,
                          StringPrintf("not enough memory for the table of %zu values", cells));
    }

    if (!Report(request, 0, total)) {
        return Unfinished(std::move(table), FrameMeasureStatus::Failed, 0, kProgressFailed);
    }
    const uint32_t jobs = static_cast<uint32_t>(std::min<size_t>(
        {request.jobs == 0 ? DefaultFrameJobs() : request.jobs, MaxFrameJobs(), std::max<size_t>(total, 1)}));
    const size_t chunk = std::clamp<size_t>(total / (size_t{jobs} * kChunksPerJob), 1, kMaxChunk);
    std::atomic<size_t> next{0};
    RunProgress progress(total);
    std::vector<WorkerState> states(jobs);

    const auto work = [&](WorkerState& state) {
        try {
            state.units.assign(plan.codes.size(), std::string());
            for (;;) {
                if (Cancelled(request) || progress.Failed()) {
                    break;
                }
                const size_t begin = next.fetch_add(chunk);
                if (begin >= total) {
                    break;
                }
                const size_t end = std::min(total, begin + chunk);
                size_t measured = 0;
                for (size_t frame = begin; frame < end; ++frame) {
                    if (Cancelled(request)) {
                        break;
                    }
                    MeasureFrame(plan, state, frame, table);
                    ++measured;
                }
                progress.AddDone(measured);
            }
        } catch (const std::exception& e) {
            progress.Fail(std::string("the measurement failed: ") + e.what());
        }
        progress.WorkerFinished();
    };

    std::vector<std::thread> workers;
    workers.reserve(jobs);
    try {
        for (uint32_t j = 0; j < jobs; ++j) {
            workers.emplace_back(work, std::ref(states[j]));
        }
    } catch (const std::exception& e) {
        // No thread to be had: the ones started stop at their next frame.
        progress.Fail(std::string("no worker thread could be started: ") + e.what());
    }
    const uint32_t started = static_cast<uint32_t>(workers.size());
    size_t seen = 0;
    while (!progress.AllFinished(started)) {
        const size_t done = progress.WaitForChange(seen, started);
        if (done != seen && done != total && !Report(request, done, total)) {
            progress.Fail(kProgressFailed);
        }
        seen = done;
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    const size_t done = progress.Done();
    if (progress.Failed()) {
        return Unfinished(std::move(table), FrameMeasureStatus::Failed, done, progress.Failure());
    }
    if (done < total) {
        return Unfinished(std::move(table), FrameMeasureStatus::Cancelled, done, std::string());
    }
    for (const WorkerState& state : states) {
        for (size_t slot = 0; slot < table.units.size() && slot < state.units.size(); ++slot) {
            if (table.units[slot].empty()) {
                table.units[slot] = state.units[slot];
            }
        }
    }
    table.framesDone = total;
    Report(request, total, total); // every value is in: a callback that fails here changes nothing
    return table;
}
