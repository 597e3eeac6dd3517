/*
 * Tests for HeadlessWindow. They check that drawing through a WindowDC lands in the window's
 * screen bitmap and that the window records cursor, capture, invalidation and timer calls. They
 * also check that a destroyed window gives no DC, an empty client rect and no timers. The last
 * test pins the message numbers and how coordinates and wheel data pack into LPARAM and WPARAM.
 */
#include "platform/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <vector>

TEST(HeadlessWindow, ScreenReceivesWhatIsDrawnThroughItsContext) {
    HeadlessWindow window(80, 60);
    EXPECT_TRUE(window.IsWindow());
    // The client rect starts at the origin with the window's size, so (79,59) is the last pixel;
    // it is black before anything is drawn.
    EXPECT_EQ(window.GetClientRect(), (gdi::Rect{0, 0, 80, 60}));
    EXPECT_EQ(window.Screen().GetPixel(79, 59), gdi::Rgb(0, 0, 0));
    {
        // The DC is held only for this block: leaving it releases the DC, so outstanding drops
        // from 1 to 0 while taken stays at 1.
        WindowDC dc(&window);
        ASSERT_NE(dc.Get(), nullptr);
        EXPECT_EQ(window.DCsOutstanding(), 1);
        gdi::DC source(10, 10);
        source.FillSolidRect(gdi::Rect{0, 0, 10, 10}, gdi::Rgb(255, 0, 0));
        // The 10x10 red square covers x 70..79 and y 50..59, the bottom-right corner; (69,50),
        // just left of it, stays black.
        dc.Get()->BitBlt(70, 50, 10, 10, &source, 0, 0, gdi::SRCCOPY);
    }
    EXPECT_EQ(window.DCsOutstanding(), 0);
    EXPECT_EQ(window.DCsTaken(), 1);
    EXPECT_EQ(window.Screen().GetPixel(70, 50), gdi::Rgb(255, 0, 0));
    EXPECT_EQ(window.Screen().GetPixel(69, 50), gdi::Rgb(0, 0, 0));

    // Growing keeps the picture; the new part is black.
    window.Resize(100, 70);
    EXPECT_EQ(window.GetClientRect(), (gdi::Rect{0, 0, 100, 70}));
    EXPECT_EQ(window.Screen().GetPixel(79, 59), gdi::Rgb(255, 0, 0));
    EXPECT_EQ(window.Screen().GetPixel(99, 69), gdi::Rgb(0, 0, 0));

    window.Destroy();
    EXPECT_FALSE(window.IsWindow());
    EXPECT_EQ(window.GetDC(), nullptr);
    EXPECT_TRUE(window.GetClientRect().IsEmpty());
    // A WindowDC made without a window holds no DC.
    WindowDC none(nullptr);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(HeadlessWindow, RecordsCursorsCaptureAndInvalidations) {
    HeadlessWindow window(50, 40);
    EXPECT_FALSE(window.CurrentCursor().has_value());
    window.SetCursor(CursorShape::SizeWE);
    window.SetCursor(CursorShape::Arrow);
    window.SetCursor(CursorShape::SizeNS);
    EXPECT_EQ(window.CursorHistory(),
              (std::vector<CursorShape>{CursorShape::SizeWE, CursorShape::Arrow, CursorShape::SizeNS}));
    EXPECT_EQ(window.CurrentCursor(), CursorShape::SizeNS);

    window.SetCapture();
    EXPECT_TRUE(window.HasCapture());
    window.ReleaseCapture();
    EXPECT_FALSE(window.HasCapture());
    EXPECT_EQ(window.CaptureCount(), 1);
    EXPECT_EQ(window.ReleaseCaptureCount(), 1);

    const gdi::Rect part{1, 2, 3, 4};
    window.InvalidateRect(&part);
    window.InvalidateRect(nullptr);
    // A null rect records the whole client rect, here {0,0,50,40}.
    EXPECT_EQ(window.Invalidations(), (std::vector<gdi::Rect>{part, gdi::Rect{0, 0, 50, 40}}));

    window.SetScreenOrigin({100, 200});
    // The origin is subtracted: 130-100=30 and 215-200=15.
    EXPECT_EQ(window.ScreenToClient({130, 215}), (gdi::Point{30, 15}));
}

TEST(HeadlessWindow, TimersTickOnlyWhileRunning) {
    HeadlessWindow window(10, 10);
    std::vector<std::pair<uint32_t, WPARAM>> received;
    window.SetMessageHandler([&](uint32_t message, WPARAM wParam, LPARAM) -> LRESULT {
        received.push_back({message, wParam});
        return 0;
    });
    // Each successful fire sends WM_TIMER with the id in wParam to the handler; failed fires send
    // nothing, so only two messages arrive.
    EXPECT_FALSE(window.FireTimer(1000)); // not started
    EXPECT_EQ(window.SetTimer(1000, 50), 1000u);
    EXPECT_EQ(window.SetTimer(100, 1000), 100u);
    EXPECT_EQ(window.Timers().at(1000), 50u);
    EXPECT_TRUE(window.FireTimer(1000));
    EXPECT_TRUE(window.FireTimer(100));
    EXPECT_TRUE(window.KillTimer(100));
    EXPECT_FALSE(window.KillTimer(100));
    EXPECT_FALSE(window.FireTimer(100));
    EXPECT_EQ(window.SetTimer(1000, 20), 1000u); // restarting replaces the period
    EXPECT_EQ(window.Timers().at(1000), 20u);
    EXPECT_EQ(received, (std::vector<std::pair<uint32_t, WPARAM>>{{WM_TIMER, 1000}, {WM_TIMER, 100}}));

    window.Destroy();
    EXPECT_FALSE(window.HasTimer(1000));
    // A destroyed window refuses new timers by returning 0.
    EXPECT_EQ(window.SetTimer(5, 10), 0u);
}

TEST(Messages, ParametersPackAsThePlatformPacksThem) {
    EXPECT_EQ(WM_SIZE, 5u);
    EXPECT_EQ(WM_SETCURSOR, 0x20u);
    EXPECT_EQ(WM_TIMER, 0x113u);
    EXPECT_EQ(WM_MOUSEMOVE, 0x200u);
    EXPECT_EQ(WM_LBUTTONDOWN, 0x201u);
    EXPECT_EQ(WM_LBUTTONUP, 0x202u);
    EXPECT_EQ(WM_LBUTTONDBLCLK, 0x203u);
    EXPECT_EQ(WM_MOUSEWHEEL, 0x20Au);

    struct Case {
        int x;
        int y;
    };
    // The negative values survive the round trip, so each 16-bit half is read back signed; 32767
    // and -32768 are the ends of that range.
    for (const Case& c : {Case{0, 0}, Case{860, 500}, Case{-5, 7}, Case{32767, -32768}}) {
        const LPARAM packed = MakeLParam(c.x, c.y);
        EXPECT_EQ(GetXLParam(packed), c.x);
        EXPECT_EQ(GetYLParam(packed), c.y);
    }
    // x goes in the low 16 bits and y in the high: 860 is 0x035C and 500 is 0x01F4.
    EXPECT_EQ(MakeLParam(860, 500), LPARAM(0x01F4035C));
    EXPECT_EQ(LoWord(0x01F4035C), 860);
    EXPECT_EQ(HiWord(0x01F4035C), 500);
    // The key state goes in the low word and the signed wheel delta in the high word.
    const WPARAM wheel = MakeWParam(MK_CONTROL, -WHEEL_DELTA);
    EXPECT_EQ(GetWheelDeltaWParam(wheel), -120);
    EXPECT_EQ(GetKeyStateWParam(wheel), MK_CONTROL);
}
