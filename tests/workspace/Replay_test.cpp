/*
 * Tests frame replay through the whole workspace. WaveformAnalysis loads a recording, and Play
 * sets the view's replay timer on the headless window. Each fired timer moves the view on to the
 * next frame and reports a RECTimerEventArgs, which the fixture collects in ws.frames. Pause,
 * Stop, GoToFrame and LoadFile change that playback, and the tests check the timer, the reports
 * and which frame record is on screen. Only the frame on screen keeps its traces, unless it was
 * zoomed.
 */
#include "workspace/WorkspaceFixture.h"

#include "support/PngOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using wsfix::Recording;
using wsfix::Workspace;
using wsfix::Write;

class ReplayTest : public ::testing::Test {
protected:
    // Loads a recording of `frames` frames as replay data.
    void Load(uint32_t frames) {
        // The reports made while loading are cleared, so ReportedIndices holds only those of later
        // ticks and calls.
        ASSERT_TRUE(ws.analysis.LoadFile(
            Write(dir, "rec" + std::to_string(frames) + ".rec", Recording(frames)), true));
        ws.frames.clear();
    }
    // The position of the frame on screen in the document.
    long Shown() {
        const FrameTraces* record = ws.analysis.TimeView().CurrentFrameRecord();
        // The record points into the document's frames array, so the pointer's offset from its
        // start is the frame's position; -1 means no frame record is on screen.
        return record == nullptr ? -1 : long(record->frame - ws.analysis.Document().frames.data());
    }
    // FireTimer returns false when no timer of that id is set, so a tick after the timer is gone
    // fails the test rather than doing nothing.
    void Tick() { ASSERT_TRUE(ws.window.FireTimer(WaveView::kReplayTimerId)); }
    std::vector<uint32_t> ReportedIndices() const {
        std::vector<uint32_t> indices;
        for (const RECTimerEventArgs& args : ws.frames) {
            indices.push_back(args.currentIndex);
        }
        return indices;
    }

    TempDir dir;
    Workspace ws;
};

TEST_F(ReplayTest, TicksStepThroughTheFramesAndWrapAround) {
    Load(3);
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    ASSERT_TRUE(ws.window.HasTimer(WaveView::kReplayTimerId));
    // The replay period is checked as 50 ms.
    EXPECT_EQ(ws.window.Timers().at(WaveView::kReplayTimerId), 50u);
    EXPECT_FALSE(ws.analysis.TimeView().CursorsVisible());
    for (int i = 0; i < 4; ++i) {
        Tick();
    }
    // Three frames played from frame 0: four ticks report 1, 2, wrap to 0, then 1.
    EXPECT_EQ(ReportedIndices(), (std::vector<uint32_t>{1, 2, 0, 1}));
    for (const RECTimerEventArgs& args : ws.frames) {
        EXPECT_EQ(args.frameCount, 3u);
        EXPECT_TRUE(args.playing);
    }
    // The last report, index 1, is the frame on screen.
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(ws.analysis.TimeView().IsPlaying());
    SaveTestPicture(ws.Screen(), "workspace_replay_frame2");
}

TEST_F(ReplayTest, ASingleFrameShowsFrameZeroOnEveryTick) {
    Load(1);
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    Tick();
    Tick();
    // Each tick reports, even when the frame on screen does not change.
    ASSERT_EQ(ws.frames.size(), 2u);
    for (const RECTimerEventArgs& args : ws.frames) {
        EXPECT_EQ(args.frameCount, 1u);
        EXPECT_EQ(args.currentIndex, 0u);
    }
    EXPECT_EQ(Shown(), 0);
}

TEST_F(ReplayTest, PauseKeepsTheFrameAndPlayResumesAfterIt) {
    Load(5);
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    Tick();
    Tick();
    ws.analysis.Pause();
    EXPECT_FALSE(ws.window.HasTimer(WaveView::kReplayTimerId));
    EXPECT_FALSE(ws.analysis.TimeView().IsPlaying());
    EXPECT_EQ(Shown(), 2);
    // A stray tick after the timer was killed steps nothing.
    ws.Send(WM_TIMER, WaveView::kReplayTimerId, 0);
    EXPECT_EQ(Shown(), 2);
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    Tick();
    EXPECT_EQ(Shown(), 3);
    // Reports from before the pause stay: 1, 2 from the first play and 3 after resuming from frame
    // 2.
    EXPECT_EQ(ReportedIndices(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(ReplayTest, StopReturnsToTheFirstFrameAndSaysSo) {
    Load(4);
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    Tick();
    Tick();
    ws.analysis.Stop();
    EXPECT_FALSE(ws.window.HasTimer(WaveView::kReplayTimerId));
    EXPECT_EQ(Shown(), 0);
    ASSERT_FALSE(ws.frames.empty());
    EXPECT_EQ(ws.frames.back().currentIndex, 0u);
    EXPECT_FALSE(ws.frames.back().playing);
    // Stop while not playing does nothing.
    const size_t reports = ws.frames.size();
    // With the timer already gone, this second Stop adds no report.
    ws.analysis.Stop();
    EXPECT_EQ(ws.frames.size(), reports);
}

TEST_F(ReplayTest, GoToFrameClampsToTheLastFrame) {
    Load(4);
    struct Case {
        uint32_t index;
        long shown;
    };
    // With four frames, 4, 1000 and the largest uint32_t all clamp to frame 3.
    const Case cases[] = {{2, 2}, {0, 0}, {3, 3}, {4, 3}, {1000, 3}, {UINT32_MAX, 3}};
    for (const Case& c : cases) {
        ws.analysis.GoToFrame(c.index);
        EXPECT_EQ(Shown(), c.shown) << c.index;
        EXPECT_EQ(ws.analysis.TimeView().CurrentFrameIndex(), uint32_t(c.shown)) << c.index;
    }
    // Play goes on from the frame chosen.
    ws.analysis.GoToFrame(1);
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    Tick();
    EXPECT_EQ(Shown(), 2);
}

TEST_F(ReplayTest, OnlyTheFrameOnScreenHasTracesAndAZoomedFrameKeepsItsWindow) {
    Load(4);
    const WaveView& view = ws.analysis.TimeView();
    // The frames that have traces, by position.
    const auto withTraces = [&view] {
        std::vector<size_t> positions;
        for (size_t k = 0; k < view.FrameRecords().size(); ++k) {
            if (!view.FrameRecords()[k].traces.empty()) {
                positions.push_back(k);
            }
        }
        return positions;
    };
    // The X window of the first trace of the frame on screen.
    const auto shownWindow = [&view] { return view.CurrentFrameRecord()->traces.at(0).XWindow(); };
    // Right after loading only frame 0 has traces.
    EXPECT_EQ(withTraces(), std::vector<size_t>{0});
    const ValueRange whole = shownWindow();
    ws.analysis.GoToFrame(2);
    // Moving to frame 2 drops frame 0's traces.
    EXPECT_EQ(withTraces(), std::vector<size_t>{2});

    // A replay shows a frame again in the window it was zoomed to, so that frame keeps its traces.
    ws.View().SetZoomAxis(ZoomAxis::X);
    // In X zoom a drag across the screen narrows the X window of the shown frame.
    ws.Drag(200, 100, 400, 300);
    const ValueRange zoomed = shownWindow();
    ASSERT_GT(zoomed.min, whole.min);
    ASSERT_LT(zoomed.max, whole.max);
    ws.analysis.GoToFrame(3);
    // Leaving zoomed frame 2 keeps its traces; frame 3 shows the whole window.
    EXPECT_EQ(withTraces(), (std::vector<size_t>{2, 3}));
    EXPECT_EQ(shownWindow().min, whole.min);
    EXPECT_EQ(shownWindow().max, whole.max);
    ws.analysis.GoToFrame(2);
    // Back on frame 2, its zoomed window comes back.
    EXPECT_EQ(shownWindow().min, zoomed.min);
    EXPECT_EQ(shownWindow().max, zoomed.max);
    // Frame 3, never zoomed, dropped its traces when frame 2 came back on screen.
    EXPECT_EQ(withTraces(), std::vector<size_t>{2});
    SaveTestPicture(ws.Screen(), "workspace_replay_zoomed_frame_again");
}

TEST_F(ReplayTest, PlayWithoutAFileDoesNothing) {
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    EXPECT_FALSE(ws.window.HasTimer(WaveView::kReplayTimerId));
    EXPECT_FALSE(ws.analysis.TimeView().IsPlaying());
    ws.analysis.GoToFrame(3); // no frames: shows nothing, does not crash
    // With no frame record, Shown gives -1.
    EXPECT_EQ(Shown(), -1);
}

TEST_F(ReplayTest, ALoadWhilePlayingStopsTheReplayFirst) {
    Load(3);
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    Tick();
    // Loading a six-frame recording while playing stops play, kills the timer and reports frame 0,
    // not playing.
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "other.rec", Recording(6)), true));
    EXPECT_FALSE(ws.window.HasTimer(WaveView::kReplayTimerId));
    EXPECT_FALSE(ws.analysis.TimeView().IsPlaying());
    EXPECT_EQ(ws.analysis.TimeView().CurrentFrameIndex(), 0u);
    ASSERT_FALSE(ws.frames.empty());
    EXPECT_FALSE(ws.frames.back().playing);
    EXPECT_EQ(ws.frames.back().currentIndex, 0u);
    EXPECT_EQ(Shown(), 0);
    // A failed load stops it too, and keeps the file.
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    Tick();
    Tick();
    // The missing file fails to load.
    EXPECT_FALSE(ws.analysis.LoadFile(dir.File("missing.rec"), true));
    EXPECT_FALSE(ws.window.HasTimer(WaveView::kReplayTimerId));
    EXPECT_EQ(ws.analysis.Document().frames.size(), 6u);
    // The recording that stays shows its first frame, as the frame counter says, without cursors.
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(ws.frames.back().currentIndex, 0u);
    EXPECT_FALSE(ws.analysis.TimeView().CursorsVisible());
    // Playing again starts from frame 0, so one tick shows frame 1.
    ws.analysis.Play(WaveView::kReplayPeriodMs);
    Tick();
    EXPECT_EQ(Shown(), 1);
}

TEST_F(ReplayTest, TheViewKillsItsTimerWhenItGoes) {
    // Its own window and analysis, not the fixture's, so the analysis can be destroyed while the
    // window lives on.
    HeadlessWindow window(wsfix::kWidth, wsfix::kHeight);
    RecordingUserMessages messages;
    auto analysis = std::make_unique<WaveformAnalysis>(messages);
    analysis->Attach(&window, window.GetClientRect());
    ASSERT_TRUE(analysis->LoadFile(Write(dir, "three.rec", Recording(3)), true));
    analysis->Play(WaveView::kReplayPeriodMs);
    ASSERT_TRUE(window.HasTimer(WaveView::kReplayTimerId));
    // The window outlives the workspace: no tick may reach a workspace that is gone.
    analysis.reset();
    EXPECT_FALSE(window.HasTimer(WaveView::kReplayTimerId));
}

} // namespace
