// The zoom window's times: known rubber bands on a record of known length give known times, in seconds from
// the record's first sample; views and data without a zoom along time give none.

#include "WorkspaceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace wsfix;

// The plot of the 860 x 500 window: columns 60 … 820, 760 pixels for the 14 divisions.
constexpr int32_t kPlotLeft = 60;
constexpr double kPlotWidth = 760.0;
// 700 samples 20 µs apart: 14 ms; a replay frame of 700 codes holds 350 rows: 7 ms.
constexpr double kRecordS = 14e-3;
constexpr double kReplayRecordS = 7e-3;
// The window's edges are single precision picoseconds: 14 ms is held to about a nanosecond.
constexpr double kToleranceS = 2e-9;

// The time at a pixel column of a window [startS, endS] spread over the plot.
double TimeAt(int32_t column, double startS, double endS) {
    return startS + (column - kPlotLeft) / kPlotWidth * (endS - startS);
}

struct Drag {
    int32_t x0, y0, x1, y1;
};

class ZoomGateTest : public ::testing::Test {
public:
    void Load(const wavegen::SavDescription& file, bool replay = false) {
        ASSERT_TRUE(ws.analysis.LoadFile(Write(dir, replay ? "file.rec" : "file.sav", file), replay));
    }
    void Zoom(ZoomAxis axis, const Drag& d) {
        ws.analysis.SetZoomAxis(axis);
        ws.Drag(d.x0, d.y0, d.x1, d.y1);
    }

    TempDir dir;
    Workspace ws;
};

TEST_F(ZoomGateTest, BandsGiveTheTimesUnderTheirEdges) {
    struct Case {
        const char* what;
        ZoomAxis axis;
        std::vector<Drag> drags;
        double start; // seconds
        double end;
    };
    const double a = TimeAt(200, 0.0, kRecordS);
    const double b = TimeAt(400, 0.0, kRecordS);
    const Case cases[] = {
        {"along x", ZoomAxis::X, {{200, 100, 400, 300}}, a, b},
        {"along x, dragged leftwards", ZoomAxis::X, {{400, 300, 200, 100}}, a, b},
        {"a rectangle", ZoomAxis::XY, {{200, 100, 400, 300}}, a, b},
        {"from the plot's middle past its right edge: held at the record's end",
         ZoomAxis::X,
         {{440, 200, 850, 200}},
         kRecordS / 2,
         kRecordS},
        {"from the plot's left edge", ZoomAxis::X, {{kPlotLeft, 200, 400, 200}}, 0.0, b},
        {"a zoom inside a zoom",
         ZoomAxis::X,
         {{200, 200, 400, 200}, {250, 200, 630, 200}},
         TimeAt(250, a, b),
         TimeAt(630, a, b)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(OneFrame({Channel(0, Sine(700, 3, 60))}));
        for (const Drag& d : c.drags) {
            Zoom(c.axis, d);
        }
        const std::optional<TimeGate> gate = ws.analysis.ZoomGate();
        ASSERT_TRUE(gate);
        EXPECT_NEAR(gate->start, c.start, kToleranceS);
        EXPECT_NEAR(gate->end, c.end, kToleranceS);
        EXPECT_GE(gate->start, 0.0);
        EXPECT_LE(gate->end, kRecordS) << "never beyond the record, which CheckGate would refuse";
    }
}

// Several channels zoom along one time axis: the reference trace's window is every trace's.
TEST_F(ZoomGateTest, SeveralChannelsShareTheWindow) {
    Load(OneFrame({Channel(0, Sine(700, 3, 60)), Channel(1, Sine(700, 5, 40))}));
    Zoom(ZoomAxis::X, {200, 200, 400, 200});
    const std::optional<TimeGate> gate = ws.analysis.ZoomGate();
    ASSERT_TRUE(gate);
    EXPECT_NEAR(gate->start, TimeAt(200, 0.0, kRecordS), kToleranceS);
    EXPECT_NEAR(gate->end, TimeAt(400, 0.0, kRecordS), kToleranceS);
    ASSERT_EQ(ws.View().DisplayedTraces().size(), 2u);
    for (const RenderChannel* trace : ws.View().DisplayedTraces()) {
        EXPECT_FLOAT_EQ(trace->XWindow().min, ws.View().ReferenceTrace()->XWindow().min);
        EXPECT_FLOAT_EQ(trace->XWindow().max, ws.View().ReferenceTrace()->XWindow().max);
    }
}

// A replay frame's x counts its rows (a code pair each), as its export writes them.
TEST_F(ZoomGateTest, AReplayFrameCountsItsRows) {
    Load(OneFrame({Channel(0, Sine(700, 3, 60))}), true);
    Zoom(ZoomAxis::X, {200, 200, 400, 200});
    const std::optional<TimeGate> gate = ws.analysis.ZoomGate();
    ASSERT_TRUE(gate);
    EXPECT_NEAR(gate->start, TimeAt(200, 0.0, kReplayRecordS), kToleranceS);
    EXPECT_NEAR(gate->end, TimeAt(400, 0.0, kReplayRecordS), kToleranceS);
}

TEST_F(ZoomGateTest, NothingWithoutAZoomAlongTime) {
    struct Case {
        const char* what;
        std::function<void(ZoomGateTest&)> act;
    };
    const Case cases[] = {
        {"the whole record", [](ZoomGateTest&) {}},
        {"a zoom along y spans the whole record",
         [](ZoomGateTest& t) {
             t.Zoom(ZoomAxis::Y, {300, 40, 500, 120});
         }},
        {"a zoom refused below two samples per division",
         [](ZoomGateTest& t) {
             t.Zoom(ZoomAxis::X, {300, 200, 302, 200});
         }},
        {"zoom reset",
         [](ZoomGateTest& t) {
             t.Zoom(ZoomAxis::X, {200, 200, 400, 200});
             t.ws.analysis.ZoomReset();
         }},
        {"the spectrum view is current",
         [](ZoomGateTest& t) {
             t.Zoom(ZoomAxis::X, {200, 200, 400, 200});
             ASSERT_TRUE(t.ws.analysis.ComputeSpectrum(0));
         }},
    };
    EXPECT_FALSE(ws.analysis.ZoomGate()) << "no file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(OneFrame({Channel(0, Sine(700, 3, 60))}));
        c.act(*this);
        EXPECT_FALSE(ws.analysis.ZoomGate());
    }
}

} // namespace
