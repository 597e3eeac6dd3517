/*
 * Tests the first window size. The preferred size is shrunk to fit the available area minus the
 * frame, but never below the minimum. A negative frame is treated as zero.
 */
#include "shell/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacementTest, TheFirstSizeFitsTheScreenButKeepsTheMinimum) {
    const gdi::Size preferred{1000, 640};
    const gdi::Size minimum{800, 480};
    const gdi::Size frame{16, 48};
    struct Case {
        const char* screen;
        gdi::Size available;
        gdi::Size expected;
    };
    // For example, 853 × 533 minus the 16 × 48 frame gives 837 × 485, both above the minimum. For
    // 640 × 400, the minimum 800 × 480 wins even though it does not fit.
    const Case cases[] = {
        {"1920 x 1080: the preferred size", {1920, 1050}, {1000, 640}},
        {"1280 x 800: still room", {1280, 770}, {1000, 640}},
        {"1280 x 800 at scale 1.5: 853 x 533 logical", {853, 533}, {837, 485}},
        {"1024 x 600 netbook", {1024, 576}, {1000, 528}},
        {"smaller than the minimum: the minimum", {640, 400}, {800, 480}},
        {"exactly the preferred size with its frame", {1016, 688}, {1000, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(FirstWindowSize(preferred, minimum, c.available, frame), c.expected);
    }
    // A frame reported as negative counts as none.
    EXPECT_EQ(FirstWindowSize(preferred, minimum, {900, 600}, {-5, -5}), (gdi::Size{900, 600}));
}

} // namespace
