#include "workspace/ReplayClock.h"

#include "platform/WindowHost.h"

ReplayClock::~ReplayClock() {
    if (m_playing) {
        KillTimer();
    }
}

void ReplayClock::KillTimer() {
    if (m_window != nullptr) {
        m_window->KillTimer(kTimerId);
    }
}

bool ReplayClock::Start(uint32_t periodMs) {
    if (m_playing || m_window == nullptr || m_window->SetTimer(kTimerId, periodMs) == 0) {
        return false;
    }
    m_playing = true;
    return true;
}

void ReplayClock::Pause() {
    if (!m_playing) {
        return;
    }
    KillTimer();
    m_playing = false;
}

void ReplayClock::Stop() {
    Pause();
    m_frameIndex = 0;
}

bool ReplayClock::Tick(uintptr_t id, uint32_t frameCount) {
    if (id != kTimerId || !m_playing) {
        return false;
    }
    ++m_frameIndex;
    if (m_frameIndex >= frameCount) {
        m_frameIndex = 0;
    }
    return true;
}

bool ReplayClock::GoTo(uint32_t index, uint32_t frameCount) {
    if (m_playing && frameCount == 0) {
        return false;
    }
    m_frameIndex = index >= frameCount ? frameCount - 1 : index;
    return true;
}
