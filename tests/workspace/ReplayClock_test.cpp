/*
 * Tests a clock that steps a replay frame index on timer ticks from a window. Start asks the
 * window set by SetWindow for a timer with the given period. Each Tick that carries the clock's
 * timer id moves the index on, wrapping at the frame count passed in. Pause kills the timer and
 * keeps the index, Stop kills it and rewinds to 0, and GoTo jumps to a frame, clamped to the last
 * one. The HeadlessWindow's Timers map and HasTimer show what the clock asked of the window.
 */
#include "workspace/ReplayClock.h"

#include "platform/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Ticks with any other id, such as kTimer + 1, must step nothing.
constexpr uintptr_t kTimer = ReplayClock::kTimerId;

class ReplayClockTest : public ::testing::Test {
protected:
    ReplayClockTest() { clock.SetWindow(&window); }

    // Members are destroyed in reverse order, so the clock goes first, while the window it kills
    // its timer on still exists.
    HeadlessWindow window{100, 100};
    ReplayClock clock;
};

TEST_F(ReplayClockTest, StartRunsTheTimerOnceAndTicksStepRoundTheFrames) {
    EXPECT_FALSE(clock.IsPlaying());
    ASSERT_TRUE(clock.Start(50));
    EXPECT_TRUE(clock.IsPlaying());
    // Timers() maps timer id to period in milliseconds; at() throws when no timer was set, which
    // fails the test.
    EXPECT_EQ(window.Timers().at(kTimer), 50u);
    // Already playing: the timer keeps its period.
    EXPECT_FALSE(clock.Start(20));
    EXPECT_EQ(window.Timers().at(kTimer), 50u);

    std::vector<uint32_t> indices;
    // From index 0 with 3 frames, each tick gives (index + 1) mod 3: 1, 2, wrapping to 0, then 1.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(clock.Tick(kTimer, 3));
        indices.push_back(clock.FrameIndex());
    }
    EXPECT_EQ(indices, (std::vector<uint32_t>{1, 2, 0, 1}));
    // One frame: every tick shows it again.
    ASSERT_TRUE(clock.Tick(kTimer, 1));
    // The index was 1 with a count of 1: (1 + 1) mod 1 is 0, so an index at or past the count
    // still lands inside.
    EXPECT_EQ(clock.FrameIndex(), 0u);
}

TEST_F(ReplayClockTest, TicksOfAnotherTimerOrAfterStoppingStepNothing) {
    ASSERT_TRUE(clock.Start(50));
    EXPECT_FALSE(clock.Tick(kTimer + 1, 5));
    EXPECT_EQ(clock.FrameIndex(), 0u);
    clock.Pause();
    EXPECT_FALSE(clock.Tick(kTimer, 5));
    EXPECT_EQ(clock.FrameIndex(), 0u);
}

TEST_F(ReplayClockTest, PauseKeepsTheFrameAndStopRewinds) {
    ASSERT_TRUE(clock.Start(50));
    clock.Tick(kTimer, 5);
    clock.Tick(kTimer, 5);
    clock.Pause();
    EXPECT_FALSE(clock.IsPlaying());
    EXPECT_FALSE(window.HasTimer(kTimer));
    EXPECT_EQ(clock.FrameIndex(), 2u);
    // Playing again goes on after the paused frame.
    ASSERT_TRUE(clock.Start(50));
    clock.Tick(kTimer, 5);
    EXPECT_EQ(clock.FrameIndex(), 3u);
    clock.Stop();
    EXPECT_FALSE(clock.IsPlaying());
    EXPECT_FALSE(window.HasTimer(kTimer));
    EXPECT_EQ(clock.FrameIndex(), 0u);
}

TEST_F(ReplayClockTest, GoToClampsToTheLastFrameAndNeedsFramesWhilePlaying) {
    struct {
        uint32_t index;
        uint32_t count;
        uint32_t expected;
    } const cases[] = {
        {2, 5, 2}, // inside
        {4, 5, 4}, // the last frame
        {9, 5, 4}, // past the end: the last frame
        {0, 1, 0}, // a single frame
        {7, 1, 0}, // past a single frame
    };
    // The clock is not playing here; each case checks min(index, count - 1), e.g. 9 of 5 gives 4.
    for (const auto& c : cases) {
        ASSERT_TRUE(clock.GoTo(c.index, c.count));
        EXPECT_EQ(clock.FrameIndex(), c.expected) << c.index << " of " << c.count;
    }
    ASSERT_TRUE(clock.GoTo(3, 5));
    ASSERT_TRUE(clock.Start(50));
    // While playing, a count of 0 is refused and index 3 is kept; with frames the jump goes
    // through and playing goes on.
    EXPECT_FALSE(clock.GoTo(1, 0));
    EXPECT_EQ(clock.FrameIndex(), 3u);
    ASSERT_TRUE(clock.GoTo(1, 5));
    EXPECT_EQ(clock.FrameIndex(), 1u);
    EXPECT_TRUE(clock.IsPlaying());
}

TEST_F(ReplayClockTest, NoWindowOrARefusedTimerLeavesItStopped) {
    ReplayClock alone;
    EXPECT_FALSE(alone.Start(50));
    EXPECT_FALSE(alone.IsPlaying());
    window.Destroy(); // a window that is gone refuses timers
    EXPECT_FALSE(clock.Start(50));
    EXPECT_FALSE(clock.IsPlaying());
}

// A plain test, so that the clock can be destroyed through reset while the window still lives.
TEST(ReplayClock, ARunningTimerDiesWithTheClock) {
    HeadlessWindow window(100, 100);
    auto clock = std::make_unique<ReplayClock>();
    clock->SetWindow(&window);
    ASSERT_TRUE(clock->Start(50));
    ASSERT_TRUE(window.HasTimer(ReplayClock::kTimerId));
    clock.reset();
    EXPECT_FALSE(window.HasTimer(ReplayClock::kTimerId));
}

} // namespace
