#include "shell/FrameStatisticsRun.h"

#include "workspace/WaveformAnalysis.h"

#include <utility>

FrameStatisticsRun::~FrameStatisticsRun() {
    Stop();
}

bool FrameStatisticsRun::Start(const WaveformAnalysis& analysis, uint32_t jobs, Notify notify,
                               std::optional<TimeGate> gate) {
    if (m_state == State::Running || !analysis.HasFile()) {
        return false;
    }
    const std::vector<int32_t> channels = analysis.MeasuredChannelIndices();
    m_sources = CollectFrameSources(analysis.Document(), channels);
    m_alg.emplace(analysis.Alg());
    m_channelNames = analysis.MeasuredChannelNames();
    m_currentFrame = analysis.TimeView().CurrentFrameIndex();
    m_table = FrameMeasureTable();
    m_result.reset();
    m_failure.clear();
    m_cancel = false;
    m_finished = false;
    m_done = 0;
    m_total = m_sources.frameCount;
    m_state = State::Running;
    m_worker = std::thread([this, jobs, gate, notify = std::move(notify)] {
        FrameMeasureRequest request;
        request.jobs = jobs;
        request.gate = gate;
        request.cancel = &m_cancel;
        request.progress = [this, &notify](size_t done, size_t total) {
            m_done = done;
            m_total = total;
            if (notify) {
                notify();
            }
        };
        m_table = MeasureFrames(*m_alg, m_sources, request);
        m_finished = true;
        if (notify) {
            notify();
        }
    });
    return true;
}

void FrameStatisticsRun::Cancel() {
    m_cancel = true;
}

FrameStatisticsRun::State FrameStatisticsRun::Poll() {
    if (m_state == State::Running && m_finished) {
        Join();
        TakeResult();
    }
    return m_state;
}

void FrameStatisticsRun::Stop() {
    Cancel();
    if (m_state == State::Running) {
        Join();
        TakeResult();
    }
}

void FrameStatisticsRun::Wait() {
    if (m_state == State::Running) {
        Join();
        TakeResult();
    }
}

void FrameStatisticsRun::Join() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void FrameStatisticsRun::TakeResult() {
    switch (m_table.status) {
    case FrameMeasureStatus::Complete:
        m_result = FrameStatisticsTable::Build(std::move(m_table), m_channelNames, m_currentFrame);
        m_state = m_result ? State::Complete : State::Failed;
        break;
    case FrameMeasureStatus::Cancelled:
        m_state = State::Cancelled;
        break;
    case FrameMeasureStatus::Failed:
        m_failure = m_table.failure;
        m_state = State::Failed;
        break;
    }
    // The sources point into the document; nothing is kept of them once the worker is done.
    m_table = FrameMeasureTable();
    m_sources = FrameSources();
    m_alg.reset();
}
