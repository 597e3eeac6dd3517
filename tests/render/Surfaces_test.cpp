#include "render/CompatibleMemoryDC.h"
#include "render/EraseableMemoryDC.h"
#include "render/WndDrawMemoryDC.h"

#include "platform/HeadlessWindow.h"
#include "support/PngOutput.h"

#include <gtest/gtest.h>

namespace {

constexpr gdi::ColorRef kBlack = gdi::Rgb(0, 0, 0);
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);

// Paints the whole drawing surface white so erased parts show as black.
void PaintWhite(WndDrawMemoryDC& surface) {
    gdi::DC* dc = surface.GetContext();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(gdi::Rect{0, 0, dc->GetSize().cx, dc->GetSize().cy}, kWhite);
}

// Whether exactly the pixels of `rect` (clipped to the bitmap) have the colour `inside`, all others
// `outside`.
::testing::AssertionResult OnlyRectIs(const gdi::Bitmap& bitmap, const gdi::Rect& rect, gdi::ColorRef inside,
                                      gdi::ColorRef outside) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const gdi::ColorRef expected = rect.Contains({x, y}) ? inside : outside;
            if (bitmap.GetPixel(x, y) != expected) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                     << bitmap.GetPixel(x, y) << ", expected " << expected;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(CompatibleMemoryDC, CreatesABlackSurfaceForAWindow) {
    HeadlessWindow window(100, 50);
    CompatibleMemoryDC surface;
    EXPECT_EQ(surface.GetContext(), nullptr);
    EXPECT_EQ(surface.GetBitmap(), nullptr);
    gdi::DC* dc = surface.Create(&window, {30, 20});
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc, surface.GetContext());
    EXPECT_EQ(surface.GetSize(), (gdi::Size{30, 20}));
    ASSERT_NE(surface.GetBitmap(), nullptr);
    EXPECT_EQ(dc->GetBitmap(), surface.GetBitmap());
    EXPECT_EQ(surface.GetBitmap()->GetPixel(29, 19), kBlack);
    EXPECT_EQ(window.DCsOutstanding(), 0); // the window's context is released again

    surface.Release();
    EXPECT_EQ(surface.GetContext(), nullptr);
    EXPECT_EQ(surface.GetBitmap(), nullptr);
    EXPECT_EQ(surface.GetSize(), (gdi::Size{0, 0}));

    // Without a window context there is nothing; without a possible bitmap a context that draws nothing.
    window.Destroy();
    EXPECT_EQ(surface.Create(&window, {30, 20}), nullptr);
    EXPECT_EQ(surface.Create(nullptr, {30, 20}), nullptr);
    HeadlessWindow other(10, 10);
    gdi::DC* bare = surface.Create(&other, {0, 20});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(surface.GetBitmap(), nullptr);
    EXPECT_EQ(surface.GetSize(), (gdi::Size{0, 0}));
    bare->FillSolidRect(gdi::Rect{0, 0, 5, 5}, kWhite); // harmless

    // Through the interface.
    std::unique_ptr<MemoryDC> asInterface = std::make_unique<CompatibleMemoryDC>();
    EXPECT_NE(asInterface->Create(&other, {4, 4}), nullptr);
    EXPECT_EQ(asInterface->GetSize(), (gdi::Size{4, 4}));
}

TEST(EraseableMemoryDC, PairsTwoSurfacesOfOneSize) {
    HeadlessWindow window(100, 50);
    EraseableMemoryDC pair;
    EXPECT_EQ(pair.GetContext(), nullptr);
    gdi::DC* dc = pair.Create(&window, {40, 30});
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc, pair.GetContext());
    ASSERT_NE(pair.GetEraseContext(), nullptr);
    EXPECT_NE(pair.GetEraseContext(), dc);
    EXPECT_EQ(pair.GetSize(), (gdi::Size{40, 30}));
    EXPECT_EQ(pair.GetEraseContext()->GetSize(), (gdi::Size{40, 30}));
    // A second Create replaces both.
    gdi::DC* again = pair.Create(&window, {20, 10});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pair.GetSize(), (gdi::Size{20, 10}));
    pair.Release();
    EXPECT_EQ(pair.GetContext(), nullptr);
    EXPECT_EQ(pair.GetBitmap(), nullptr);
}

TEST(WndDrawMemoryDC, RectangleAndPointMapping) {
    HeadlessWindow window(860, 500);
    WndDrawMemoryDC atZero(&window, {860, 500}, {0, 0});
    EXPECT_EQ(atZero.GetRect(), (gdi::Rect{0, 0, 860, 500}));
    EXPECT_EQ(atZero.ToSurface({60, 20}), (gdi::Point{60, 20}));

    WndDrawMemoryDC shifted(&window, {200, 100}, {10, 5});
    EXPECT_EQ(shifted.GetRect(), (gdi::Rect{10, 5, 210, 105}));
    EXPECT_EQ(shifted.ToSurface({60, 20}), (gdi::Point{50, 15}));
}

TEST(WndDrawMemoryDC, EraseWithAnOriginCopiesTheMatchingBlockAndPresentsIt) {
    HeadlessWindow window(300, 200);
    {
        WindowDC screen(&window);
        screen.Get()->FillSolidRect(gdi::Rect{0, 0, 300, 200}, gdi::Rgb(0, 0, 255));
    }
    WndDrawMemoryDC surface(&window, {200, 150}, {10, 5});
    PaintWhite(surface);
    surface.Erase({10, 5, 110, 105}, true);
    // The drawing surface's (0, 0)-(100, 100) block is erased to black, the rest stays white.
    EXPECT_TRUE(OnlyRectIs(*surface.GetContext()->GetBitmap(), {0, 0, 100, 100}, kBlack, kWhite));
    // And only that block was shown, at window (10, 5).
    EXPECT_TRUE(OnlyRectIs(window.Screen(), {10, 5, 110, 105}, kBlack, gdi::Rgb(0, 0, 255)));

    // Without present the window keeps its picture.
    PaintWhite(surface);
    surface.Erase({10, 5, 20, 15}, false);
    EXPECT_EQ(surface.GetContext()->GetPixel(0, 0), kBlack);
    EXPECT_EQ(window.Screen().GetPixel(10, 5), kBlack);
    EXPECT_EQ(window.Screen().GetPixel(110, 5), gdi::Rgb(0, 0, 255));
    EXPECT_EQ(window.DCsOutstanding(), 0);
}

TEST(WndDrawMemoryDC, ErasingEverythingAndPresentingGivesABlackWindow) {
    HeadlessWindow window(860, 500);
    {
        WindowDC screen(&window);
        screen.Get()->FillSolidRect(gdi::Rect{0, 0, 860, 500}, kWhite);
    }
    WndDrawMemoryDC surface(&window, {860, 500}, {0, 0});
    PaintWhite(surface);
    surface.Erase(window.GetClientRect(), false);
    surface.Present();
    EXPECT_TRUE(OnlyRectIs(window.Screen(), {0, 0, 860, 500}, kBlack, kBlack));
}

TEST(WndDrawMemoryDC, PresentRectAndDrawToCopyTheSurface) {
    HeadlessWindow window(120, 80);
    WndDrawMemoryDC surface(&window, {50, 40}, {20, 10});
    gdi::DC* dc = surface.GetContext();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(gdi::Rect{0, 0, 50, 40}, gdi::Rgb(0, 255, 0));
    dc->SetPixelV(0, 0, gdi::Rgb(255, 0, 0));
    dc->SetPixelV(49, 39, gdi::Rgb(0, 0, 255));

    surface.PresentRect({25, 15, 35, 25});
    EXPECT_TRUE(OnlyRectIs(window.Screen(), {25, 15, 35, 25}, gdi::Rgb(0, 255, 0), kBlack));

    surface.Present();
    EXPECT_EQ(window.Screen().GetPixel(20, 10), gdi::Rgb(255, 0, 0));
    EXPECT_EQ(window.Screen().GetPixel(69, 49), gdi::Rgb(0, 0, 255));
    EXPECT_EQ(window.Screen().GetPixel(70, 50), kBlack);
    EXPECT_EQ(window.Screen().GetPixel(19, 10), kBlack);

    // DrawTo copies the whole surface to any context at the given point (a paint handler's context).
    gdi::DC paint(100, 100);
    surface.DrawTo(&paint, 5, 6);
    EXPECT_EQ(paint.GetPixel(5, 6), gdi::Rgb(255, 0, 0));
    EXPECT_EQ(paint.GetPixel(54, 45), gdi::Rgb(0, 0, 255));
    EXPECT_EQ(paint.GetPixel(55, 46), kBlack);
    surface.DrawTo(nullptr, 0, 0);
    SaveTestPicture(window.Screen(), "surfaces_presented");
}

TEST(WndDrawMemoryDC, WithoutAWindowThereAreNoSurfaces) {
    HeadlessWindow gone(100, 100);
    gone.Destroy();
    for (WindowHost* window : {static_cast<WindowHost*>(nullptr), static_cast<WindowHost*>(&gone)}) {
        WndDrawMemoryDC surface(window, {100, 100}, {3, 4});
        EXPECT_EQ(surface.GetContext(), nullptr);
        EXPECT_TRUE(surface.GetRect().IsEmpty());
        // Every copy does nothing.
        surface.Erase({0, 0, 100, 100}, true);
        surface.Present();
        surface.PresentRect({0, 0, 10, 10});
        gdi::DC paint(10, 10);
        surface.DrawTo(&paint, 0, 0);
        EXPECT_EQ(paint.GetPixel(0, 0), kBlack);
    }

    // A window that goes away after the surface was made: drawing still works, presenting does nothing.
    HeadlessWindow window(40, 40);
    WndDrawMemoryDC surface(&window, {40, 40}, {0, 0});
    PaintWhite(surface);
    window.Destroy();
    surface.Present();
    surface.Erase({0, 0, 40, 40}, true);
    EXPECT_EQ(window.Screen().GetPixel(0, 0), kBlack);

    // A size that cannot be made leaves a context without a bitmap: copies draw nothing.
    HeadlessWindow live(40, 40);
    WndDrawMemoryDC empty(&live, {0, 0}, {0, 0});
    ASSERT_NE(empty.GetContext(), nullptr);
    EXPECT_EQ(empty.GetContext()->GetBitmap(), nullptr);
    empty.Erase({0, 0, 40, 40}, true);
    empty.Present();
}
