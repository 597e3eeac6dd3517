#include "workspace/ViewPicture.h"

#include "workspace/WorkspaceFixture.h"

#include "platform/WindowHost.h"
#include "render/WndDrawMemoryDC.h"
#include "support/PngOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using wsfix::Channel;
using wsfix::OneFrame;
using wsfix::Recording;
using wsfix::Sine;
using wsfix::Workspace;
using wsfix::Write;

constexpr int32_t kHamming = 0;

// A view as a user leaves it: the steps after the window opened. Steps with `sized` false act through the
// workspace's commands only (no pixel positions), so a window of any size gives the same view.
struct ViewCase {
    const char* name;
    bool sized;
    std::function<void(Workspace&, const TempDir&)> steps;
};

void LoadTwo(Workspace& ws, const TempDir& dir) {
    const std::string path =
        Write(dir, "two.sav", OneFrame({Channel(0, Sine(700, 3, 40)), Channel(1, Sine(700, 7, 25))}));
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
}

void LoadOne(Workspace& ws, const TempDir& dir) {
    ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "one.sav", OneFrame({Channel(0, Sine(700, 4, 50))})), false));
}

const std::vector<ViewCase>& Cases() {
    static const std::vector<ViewCase> cases = {
        {"time_two_channels", false, LoadTwo},
        {"time_one_channel_cursors_at_start", false, LoadOne},
        {"spectrum", false,
         [](Workspace& ws, const TempDir& dir) {
             LoadTwo(ws, dir);
             ws.analysis.ComputeSpectrum(kHamming);
         }},
        {"filter_contrast", false,
         [](Workspace& ws, const TempDir& dir) {
             LoadTwo(ws, dir);
             ws.analysis.ApplyFilter(FilterType::LowPass, 10.0f, 1.0f, {}, {});
         }},
        {"replay_second_frame", false,
         [](Workspace& ws, const TempDir& dir) {
             ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, "three.rec", Recording(3)), true));
             ws.analysis.GoToFrame(1);
         }},
        {"cursors_moved", true,
         [](Workspace& ws, const TempDir& dir) {
             LoadOne(ws, dir);
             ws.Click(300, 200);
             ws.Click(600, 200);
         }},
        {"zoomed_x", true,
         [](Workspace& ws, const TempDir& dir) {
             LoadTwo(ws, dir);
             ws.analysis.SetZoomAxis(ZoomAxis::X);
             ws.Drag(250, 150, 520, 300);
         }},
        {"zoomed_xy_one_channel_then_cursor_moved", true,
         [](Workspace& ws, const TempDir& dir) {
             LoadOne(ws, dir);
             ws.analysis.SetZoomAxis(ZoomAxis::XY);
             ws.Drag(200, 120, 600, 380);
             ws.analysis.SetMouseMode(MouseMode::Measure);
             ws.Click(250, 200);
         }},
        {"zoomed_spectrum", true,
         [](Workspace& ws, const TempDir& dir) {
             LoadTwo(ws, dir);
             ws.analysis.ComputeSpectrum(kHamming);
             ws.analysis.SetZoomAxis(ZoomAxis::X);
             ws.Drag(70, 150, 300, 300);
         }},
    };
    return cases;
}

// The window's presented pixels after it painted itself.
gdi::Bitmap Painted(Workspace& ws) {
    const WindowDC dc(&ws.window);
    ws.analysis.OnPaint(dc.Get());
    return ws.Screen();
}

bool SamePixels(const gdi::Bitmap& a, const gdi::Bitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Data(), a.Data() + size_t(a.Width()) * size_t(a.Height()), b.Data());
}

TEST(ViewPictureTest, AtTheWindowsSizeThePictureIsWhatTheWindowShows) {
    for (const ViewCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Workspace ws;
        c.steps(ws, dir);
        const gdi::Bitmap picture = DrawViewPicture(ws.analysis, {wsfix::kWidth, wsfix::kHeight});
        EXPECT_TRUE(SamePixels(picture, Painted(ws)));
    }
}

// A picture of another size changes nothing the user sees or acts on: the window drawn again shows the
// same pixels, and what the mouse does next (a zoom, a cursor moved) does the same as in a twin workspace
// that took no picture.
TEST(ViewPictureTest, APictureOfAnotherSizeLeavesTheViewAsItWas) {
    for (const ViewCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Workspace ws;
        Workspace twin;
        c.steps(ws, dir);
        c.steps(twin, dir);
        for (const gdi::Size size : {gdi::Size{1300, 760}, gdi::Size{420, 300}}) {
            const gdi::Bitmap picture = DrawViewPicture(ws.analysis, size);
            EXPECT_EQ(picture.Width(), size.cx);
            EXPECT_EQ(picture.Height(), size.cy);
            SaveTestPicture(picture, "view_picture_" + std::string(c.name) + "_" + std::to_string(size.cx));
        }
        EXPECT_TRUE(SamePixels(ws.Screen(), twin.Screen())) << "the window's pixels";
        for (Workspace* w : {&ws, &twin}) {
            w->View().Redraw();
            w->View().PaintTo(nullptr);
        }
        EXPECT_TRUE(SamePixels(ws.Screen(), twin.Screen())) << "the view drawn again";
        for (Workspace* w : {&ws, &twin}) {
            w->Drag(330, 220, 480, 280);
            w->Click(400, 250);
        }
        EXPECT_TRUE(SamePixels(ws.Screen(), twin.Screen())) << "after the mouse acted";
        EXPECT_EQ(ws.View().Cursors().Value1().x, twin.View().Cursors().Value1().x);
        EXPECT_EQ(ws.View().Cursors().Value2().x, twin.View().Cursors().Value2().x);
    }
}

// The view of a window that had the picture's size from the start, as the command-line tool draws it with
// --size: the same pixels for every view reached through commands.
TEST(ViewPictureTest, APictureOfAnotherSizeIsTheViewOfAWindowOfThatSize) {
    for (const ViewCase& c : Cases()) {
        if (c.sized) {
            continue;
        }
        SCOPED_TRACE(c.name);
        for (const gdi::Size size : {gdi::Size{1300, 760}, gdi::Size{420, 300}}) {
            TempDir dir;
            Workspace ws;
            Workspace sized(size.cx, size.cy);
            c.steps(ws, dir);
            c.steps(sized, dir);
            EXPECT_TRUE(SamePixels(DrawViewPicture(ws.analysis, size), Painted(sized))) << size.cx;
        }
    }
}

// A zoomed trace shows the same part of its record at another size: the picture is the window of that size
// with the trace windows set to the zoomed ones.
TEST(ViewPictureTest, AZoomKeepsItsWindowAtAnotherSize) {
    TempDir dir;
    Workspace ws;
    LoadTwo(ws, dir);
    ws.analysis.SetZoomAxis(ZoomAxis::XY);
    ws.Drag(250, 150, 520, 300);
    std::vector<std::pair<ValueRange, ValueRange>> windows;
    for (const RenderChannel* trace : ws.View().DisplayedTraces()) {
        windows.emplace_back(trace->XWindow(), trace->YWindow());
    }
    const gdi::Size size{1300, 760};
    const gdi::Bitmap picture = DrawViewPicture(ws.analysis, size);

    Workspace sized(size.cx, size.cy);
    LoadTwo(sized, dir);
    const std::vector<RenderChannel*>& traces = sized.View().DisplayedTraces();
    ASSERT_EQ(traces.size(), windows.size());
    for (size_t k = 0; k < traces.size(); ++k) {
        ASSERT_TRUE(traces[k]->SetValueWindow(windows[k].first, windows[k].second));
        traces[k]->Layout();
    }
    sized.analysis.Surface()->Erase(sized.View().ClientRect(), false);
    sized.View().Redraw();
    EXPECT_TRUE(SamePixels(picture, Painted(sized)));
    SaveTestPicture(picture, "view_picture_zoom_kept");
    // Not the whole record: the zoom shows.
    Workspace whole(size.cx, size.cy);
    LoadTwo(whole, dir);
    EXPECT_FALSE(SamePixels(picture, whole.Screen()));
}

TEST(ViewPictureTest, NoPictureWithoutAWindowOrOfAnEmptySize) {
    RecordingUserMessages messages;
    WaveformAnalysis detached(messages);
    EXPECT_TRUE(DrawViewPicture(detached, {800, 600}).IsEmpty());
    Workspace ws;
    EXPECT_TRUE(DrawViewPicture(ws.analysis, {0, 600}).IsEmpty());
    EXPECT_TRUE(DrawViewPicture(ws.analysis, {600, -1}).IsEmpty());
    // Without a file the empty graticule is drawn, as the window shows it.
    EXPECT_TRUE(SamePixels(DrawViewPicture(ws.analysis, {wsfix::kWidth, wsfix::kHeight}), Painted(ws)));
}

} // namespace
