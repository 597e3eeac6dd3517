#pragma once

#include <cstdint>

class WindowHost;

// The pace of a replay: a window timer that ticks while the recording plays, and the index of the replay's
// current frame. It only keeps time and counts; the view shows the frame it names and tells the frame
// counter.
class ReplayClock {
public:
    // The replay's window timer.
    static constexpr uintptr_t kTimerId = 1000;

    ReplayClock() = default;
    // A replay still running must not tick into a destroyed view: the timer is killed.
    ~ReplayClock();
    ReplayClock(const ReplayClock&) = delete;
    ReplayClock& operator=(const ReplayClock&) = delete;

    // The window whose timer paces the replay (not owned; null: none).
    void SetWindow(WindowHost* window) { m_window = window; }
    // Starts the timer with the period; false (and still stopped) without a window, when already playing or
    // when the window refuses the timer.
    bool Start(uint32_t periodMs);
    // Stops the timer; the frame index stays, so Start goes on after it.
    void Pause();
    // Stops the timer and goes back to the first frame.
    void Stop();
    // A tick of timer `id` steps to the next of `frameCount` frames, wrapping round after the last (a replay
    // never stops by itself). False, stepping nothing, for another timer or a tick that arrives after the
    // timer was stopped.
    bool Tick(uintptr_t id, uint32_t frameCount);
    // Names the frame at `index` of `frameCount`, the last one for an index past the end (with no frames it
    // names none). False, changing nothing, while playing with no frames.
    bool GoTo(uint32_t index, uint32_t frameCount);
    // Back to the first frame without touching the timer (a new recording).
    void Rewind() { m_frameIndex = 0; }

    bool IsPlaying() const { return m_playing; }
    // The current frame, from 0.
    uint32_t FrameIndex() const { return m_frameIndex; }

private:
    void KillTimer();

    WindowHost* m_window = nullptr; // not owned
    bool m_playing = false;
    uint32_t m_frameIndex = 0;
};
