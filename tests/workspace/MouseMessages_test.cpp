// The mouse messages the views do not act on, or act on whatever keys are held, sent through the workspace's
// WindowProc as the client view sends them: the wheel, double-clicks, key and button flags, and the cursor
// shapes over the measurement cursors.

#include "workspace/WorkspaceFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using wsfix::Channel;
using wsfix::OneFrame;
using wsfix::Sine;
using wsfix::Workspace;
using wsfix::Write;

// What a user sees and what the view keeps between messages: the presented pixels, the trace's window, the
// cursors and whether the window holds the mouse.
struct ViewState {
    std::vector<uint32_t> pixels;
    IndexRange window;
    int32_t cursor1 = 0;
    int32_t cursor2 = 0;
    bool captured = false;

    bool operator==(const ViewState& other) const {
        return pixels == other.pixels && window == other.window && cursor1 == other.cursor1 &&
               cursor2 == other.cursor2 && captured == other.captured;
    }
};

ViewState StateOf(Workspace& ws) {
    ViewState state;
    const gdi::Bitmap& screen = ws.Screen();
    state.pixels.assign(screen.Data(), screen.Data() + size_t(screen.Width()) * size_t(screen.Height()));
    state.window = ws.View().ReferenceTrace()->IndexWindow();
    state.cursor1 = ws.View().Cursors().Value1().point.x;
    state.cursor2 = ws.View().Cursors().Value2().point.x;
    state.captured = ws.window.HasCapture();
    return state;
}

// A workspace showing one channel of three sine periods, in measure mode (cursors at x = 440 and 490).
class MouseMessagesTest : public ::testing::Test {
protected:
    MouseMessagesTest() {
        EXPECT_TRUE(
            ws.analysis.LoadFile(Write(dir, "sine.sav", OneFrame({Channel(0, Sine(700, 3, 60))})), false));
    }

    void ZoomMode(ZoomAxis axis) {
        ws.View().SetZoomAxis(axis);
        ws.View().SetMouseMode(MouseMode::Zoom);
    }

    TempDir dir;
    Workspace ws;
};

TEST_F(MouseMessagesTest, TheWheelChangesNothingAndReturnsTrue) {
    const struct {
        const char* what;
        bool zoomMode;
        uint32_t flags;
        int32_t delta;
    } cases[] = {
        {"measure mode, one notch away", false, 0, WHEEL_DELTA},
        {"measure mode, Ctrl and a notch towards the user", false, MK_CONTROL, -WHEEL_DELTA},
        {"zoom mode, Ctrl", true, MK_CONTROL, WHEEL_DELTA},
        {"zoom mode, Shift and three notches", true, MK_SHIFT, -3 * WHEEL_DELTA},
        {"zoom mode, a touchpad's fraction of a notch", true, 0, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.zoomMode) {
            ZoomMode(ZoomAxis::XY);
            ws.Drag(200, 100, 500, 300); // zoomed in: the wheel must not zoom further or back
        } else {
            ws.View().SetMouseMode(MouseMode::Measure);
        }
        const ViewState before = StateOf(ws);
        const size_t shapes = ws.window.CursorHistory().size();
        // Screen coordinates, over the plot and off it.
        for (const auto& [x, y] : {std::pair<int32_t, int32_t>{300, 200}, {5, 490}}) {
            EXPECT_EQ(ws.Send(WM_MOUSEWHEEL, MakeWParam(int32_t(c.flags), c.delta), MakeLParam(x, y)), 1);
        }
        EXPECT_TRUE(StateOf(ws) == before);
        EXPECT_EQ(ws.window.CursorHistory().size(), shapes) << "no cursor shape set";
        ws.View().ZoomReset();
    }

    // In the middle of a zoom drag the wheel neither ends nor changes it.
    ZoomMode(ZoomAxis::X);
    ws.Down(200, 100);
    ws.Move(400, 300);
    const ViewState dragging = StateOf(ws);
    EXPECT_TRUE(dragging.captured);
    EXPECT_EQ(ws.Send(WM_MOUSEWHEEL, MakeWParam(MK_LBUTTON | MK_CONTROL, WHEEL_DELTA), MakeLParam(300, 200)),
              1);
    EXPECT_TRUE(StateOf(ws) == dragging);
    ws.Up(400, 300);
    EXPECT_NEAR(ws.View().ReferenceTrace()->IndexWindow().begin, 140 * 700 / 760, 3);
}

TEST_F(MouseMessagesTest, ADoubleClickDoesWhatItsFirstClickDid) {
    // The platform delivers down, up, double-click, up: the double-click itself changes nothing, and the
    // view ends with what one click gives and without the mouse captured.
    const struct {
        const char* what;
        std::optional<ZoomAxis> zoom; // none: measure mode, else the zoom axis
        int32_t x, y;
    } cases[] = {
        {"measure mode, halfway between the cursors", std::nullopt, 465, 200},
        {"measure mode, on cursor 2", std::nullopt, 490, 150},
        {"measure mode, left of the plot", std::nullopt, 30, 200},
        {"zoom in x", ZoomAxis::X, 300, 200},
        {"zoom in x and y", ZoomAxis::XY, 300, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ws.View().ZoomReset();
        if (!c.zoom) {
            ws.View().SetMouseMode(MouseMode::Measure);
            ws.View().Refresh(ChannelChoice::All(), true); // cursors back at 440 and 490
        } else {
            ZoomMode(*c.zoom);
        }
        const ViewState start = StateOf(ws);

        // The double-click message alone: nothing.
        EXPECT_EQ(ws.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(c.x, c.y)), 1);
        EXPECT_TRUE(StateOf(ws) == start);

        ws.Click(c.x, c.y);
        const ViewState clicked = StateOf(ws);
        EXPECT_FALSE(clicked.captured);
        EXPECT_EQ(ws.View().ReferenceTrace()->IndexWindow(), start.window) << "a click zooms nothing";
        EXPECT_EQ(ws.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(c.x, c.y)), 1);
        ws.Up(c.x, c.y);
        EXPECT_TRUE(StateOf(ws) == clicked);
        // Nothing is left selecting: a move afterwards draws no rubber band.
        ws.Move(c.x + 100, c.y + 50, false);
        ws.Move(c.x, c.y, false);
        EXPECT_TRUE(StateOf(ws) == clicked);
    }
}

TEST_F(MouseMessagesTest, KeyAndButtonFlagsChangeNoClickOrDrag) {
    // The same gestures with Shift, Ctrl and the other buttons held give the same picture and state as
    // without them.
    const uint32_t flagSets[] = {MK_SHIFT, MK_CONTROL, MK_SHIFT | MK_CONTROL, MK_RBUTTON | MK_MBUTTON};
    const auto gestures = [](Workspace& target, uint32_t held) {
        // Measure mode: a click, a drag of cursor 2, a hover.
        target.Send(WM_LBUTTONDOWN, MK_LBUTTON | held, MakeLParam(600, 200));
        target.Send(WM_LBUTTONUP, held, MakeLParam(600, 200));
        target.Send(WM_LBUTTONDOWN, MK_LBUTTON | held, MakeLParam(600, 200));
        target.Send(WM_MOUSEMOVE, MK_LBUTTON | held, MakeLParam(700, 180));
        target.Send(WM_LBUTTONUP, held, MakeLParam(700, 180));
        target.Send(WM_MOUSEMOVE, held, MakeLParam(440, 100));
        // Zoom mode: a drag along x.
        target.View().SetZoomAxis(ZoomAxis::X);
        target.View().SetMouseMode(MouseMode::Zoom);
        target.Send(WM_LBUTTONDOWN, MK_LBUTTON | held, MakeLParam(200, 100));
        target.Send(WM_MOUSEMOVE, MK_LBUTTON | held, MakeLParam(500, 300));
        target.Send(WM_LBUTTONUP, held, MakeLParam(500, 300));
    };
    Workspace plain;
    ASSERT_TRUE(
        plain.analysis.LoadFile(Write(dir, "plain.sav", OneFrame({Channel(0, Sine(700, 3, 60))})), false));
    gestures(plain, 0);
    const ViewState expected = StateOf(plain);
    EXPECT_FALSE(expected.window == (IndexRange{0, 700})) << "the drag zoomed";
    for (const uint32_t held : flagSets) {
        SCOPED_TRACE(held);
        Workspace other;
        ASSERT_TRUE(
            other.analysis.LoadFile(Write(dir, "held.sav", OneFrame({Channel(0, Sine(700, 3, 60))})), false));
        gestures(other, held);
        EXPECT_TRUE(StateOf(other) == expected);
        EXPECT_EQ(other.window.CursorHistory(), plain.window.CursorHistory());
    }
}

TEST_F(MouseMessagesTest, TheCursorShapeShowsWhereACursorCanBeGrabbed) {
    // Measure mode: the sizing shape over either cursor line (a grab zone from 5 pixels left of it to 4
    // right), the arrow elsewhere; it stays the sizing shape while a cursor is dragged.
    const struct {
        int32_t x, y;
        bool button;
        CursorShape shape;
        const char* what;
    } moves[] = {
        {300, 200, false, CursorShape::Arrow, "away from the cursors"},
        {440, 200, false, CursorShape::SizeWE, "on cursor 1"},
        {441, 100, false, CursorShape::SizeWE, "a pixel right of it, higher up"},
        {435, 30, false, CursorShape::SizeWE, "the grab zone's left edge"},
        {445, 30, false, CursorShape::Arrow, "just right of the grab zone"},
        {440, 20, false, CursorShape::SizeWE, "the plot's top row"},
        {465, 200, false, CursorShape::Arrow, "between the cursors"},
        {490, 400, false, CursorShape::SizeWE, "on cursor 2"},
        {490, 450, false, CursorShape::Arrow, "below the plot: held at its bottom edge, outside the zone"},
        {490, 5, false, CursorShape::SizeWE, "above the plot: held at its top row"},
        {700, 200, false, CursorShape::Arrow, "right of both"},
    };
    for (const auto& m : moves) {
        ws.Move(m.x, m.y, m.button);
        EXPECT_EQ(ws.window.CurrentCursor(), m.shape) << m.what;
    }
    // A drag in the steps a hand makes: the line follows within its grab zone.
    ws.Down(490, 200);
    EXPECT_EQ(ws.window.CurrentCursor(), CursorShape::SizeWE);
    for (int32_t x = 492; x <= 750; x += 2) {
        ws.Move(x, 200);
        ASSERT_EQ(ws.window.CurrentCursor(), CursorShape::SizeWE) << "dragging cursor 2 to " << x;
    }
    ws.Up(750, 200);
    EXPECT_EQ(ws.View().Cursors().Value2().point.x, 750);
    ws.Move(600, 200, false);
    EXPECT_EQ(ws.window.CurrentCursor(), CursorShape::Arrow);

    // The platform's cursor message is answered and sets nothing itself.
    const size_t shapes = ws.window.CursorHistory().size();
    EXPECT_EQ(ws.Send(WM_SETCURSOR, 0, LPARAM(MakeLong(HTCLIENT, WM_MOUSEMOVE))), 1);
    EXPECT_EQ(ws.window.CursorHistory().size(), shapes);

    // With the cursors hidden (two channels shown) and in zoom mode, moves set no shape.
    ZoomMode(ZoomAxis::X);
    ws.Move(750, 200, false);
    ws.Move(300, 200, false);
    EXPECT_EQ(ws.window.CursorHistory().size(), shapes);
    ASSERT_TRUE(ws.analysis.LoadFile(
        Write(dir, "two.sav", OneFrame({Channel(0, Sine(700, 3, 60)), Channel(1, Sine(700, 2, 40))})),
        false));
    ws.View().SetMouseMode(MouseMode::Measure);
    ws.Move(440, 200, false);
    EXPECT_EQ(ws.window.CursorHistory().size(), shapes);
}

} // namespace
