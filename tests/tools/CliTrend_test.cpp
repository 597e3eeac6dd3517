// `scopeline-cli render --trend`: one measurement against frame number, drawn as the dialog draws it from
// the numbers `measure --all-frames` gives, and refused with a reason where no trend can be drawn.

#include "platform/PngWriter.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"
#include "workspace/TraceColours.h"
#include "workspace/TrendPlot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks that `render --trend` writes exactly the PNG that RenderTrendPicture draws from the
// per-frame numbers `measure --all-frames --json` reports, and that trend requests it cannot draw
// fail with the expected status and message and leave no picture behind. Before each test, SetUp
// writes a recording of kFrames frames into a temporary folder. MeasuredSeries runs the measure
// command on that recording and keeps one channel's parameter for each frame. The drawing test
// builds a TrendSeries from those values and compares its encoded bytes with the file the command
// wrote.
constexpr int32_t kFrames = 6;

// The file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path) {
    // Opened in binary mode so the bytes compared against the encoded PNG are not translated.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A missing file gives nullopt, which the refusal test takes as proof that nothing was
        // written.
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Frame k (from 0): CH1 a sine of 10 (1 + k / 10) periods, CH2 a sine of 10 periods and 30 + 5k codes.
std::string RampBytes() {
    wavegen::SavDescription d;
    for (int32_t k = 0; k < kFrames; ++k) {
        wavegen::SavFrame frame;
        for (uint8_t index = 0; index < 2; ++index) {
            wavegen::SignalSpec spec;
            spec.count = 1000;
            // The division is floating point, so CH1's periods climb with the frame: at k = 5 it
            // holds 10 * 1.5 = 15 periods, so its frequency differs from frame to frame while CH2
            // stays at 10 periods.
            spec.periods = index == 0 ? 10 * (1 + k / 10.0) : 10;
            // CH2's amplitude grows by 5 codes per frame (k = 5 gives 55 codes), so its PK2PK
            // changes across frames; CH1 keeps 60 codes.
            spec.amplitude = index == 0 ? 60 : 30 + 5.0 * k;
            spec.offset = 128;
            wavegen::SavChannel channel;
            channel.index = index;
            channel.zeroCode = 128;
            channel.voltsPerDiv = 1000000;
            channel.samplePeriod = 20000000;
            channel.codes = wavegen::Generate(spec);
            frame.channels.push_back(channel);
        }
        d.frames.push_back(frame);
    }
    return wavegen::SavBytes(d);
}

class CliTrendTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = m_dir.File("ramp.rec");
        // An ASSERT in SetUp ends the test before the body runs when the recording cannot be
        // written.
        ASSERT_TRUE(WriteBytes(m_file, RampBytes()));
    }

    // The values `measure --all-frames --json` gives one channel's parameter, frame by frame.
    std::vector<std::optional<double>> MeasuredSeries(const std::string& channel, const std::string& name) {
        // EXPECT rather than ASSERT because the function returns a value; a failed run leaves the
        // series empty, and the caller's size check then fails.
        const RunResult run = RunCli("measure --all-frames --json " + Quote(m_file));
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::optional<double>> values;
        std::istringstream in(run.out);
        std::string line;
        while (std::getline(in, line)) {
            // Each output line is one JSON object, and the rows that match both the channel and
            // the name are kept in the order they are printed.
            const nlohmann::json row = nlohmann::json::parse(line);
            if (row.at("channel") == channel && row.at("name") == name) {
                // A null value becomes nullopt, a frame with no value in the series.
                values.push_back(row.at("value").is_null()
                                     ? std::nullopt
                                     : std::optional<double>(row.at("value").get<double>()));
            }
        }
        return values;
    }

    TempDir m_dir;
    std::string m_file;
};

TEST_F(CliTrendTest, DrawsTheMeasuredNumbersOfEveryFrame) {
    struct Case {
        const char* what;
        const char* options;
        const char* channel;
        int32_t channelIndex;
        const char* name;
        const char* unit;
        // Zero-based index of the marked frame: `--frame 4` on the command line expects 3, and no
        // `--frame` expects 0.
        size_t current;
        gdi::Size size;
    };
    const Case cases[] = {
        {"frequency of the first channel by name", "--trend Freq", "CH1", 0, "Freq", "Hz", 0, {860, 500}},
        {"by code, another channel, frame and size",
         "--trend 5 --channel 2 --frame 4 --size 640x360",
         "CH2",
         1,
         "PK2PK",
         "V",
         3,
         {640, 360}},
        {"the name in any case", "--trend pk2pk --channel 2", "CH2", 1, "PK2PK", "V", 0, {860, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = m_dir.File("trend.png");
        // Removes the previous case's picture so a run that writes nothing cannot pass by reading
        // an old file.
        std::remove(out.c_str());
        const RunResult run = RunCli("render " + Quote(m_file) + " " + c.options + " -o " + Quote(out));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");

        TrendSeries series;
        series.values = MeasuredSeries(c.channel, c.name);
        ASSERT_EQ(series.values.size(), size_t(kFrames));
        series.current = c.current;
        series.name = c.name;
        series.unit = c.unit;
        series.channel = c.channel;
        // Takes the zero-based index: `--channel 2` pairs with CH2 and index 1.
        series.colour = ChannelTraceColour(c.channelIndex);
        std::vector<uint8_t> expected;
        ASSERT_TRUE(gdi::EncodePng(RenderTrendPicture(series, c.size), expected));
        const std::optional<std::string> written = ReadFile(out);
        ASSERT_TRUE(written.has_value());
        // Compares whole files byte for byte, so the command and this test must encode the same
        // picture identically.
        EXPECT_TRUE(*written == std::string(expected.begin(), expected.end()))
            << "the picture differs from the trend of the measured numbers";
    }
}

TEST_F(CliTrendTest, RefusesWhatCannotBeDrawn) {
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* message;
    };
    // Status 2 marks a malformed request; status 1 marks a request the recording cannot satisfy,
    // such as a missing frame or a pair parameter asked of one channel.
    const Case cases[] = {
        {"no such measurement", "--trend Bogus", 2, "\"Bogus\" is not a measurement"},
        {"a code beyond the table", "--trend 27", 2, "\"27\" is not a measurement"},
        {"a view with the trend", "--trend Freq --view spectrum", 2, "--view draws a view"},
        {"cursors with the trend", "--trend Freq --cursors 100,200", 2, "--cursors draws a view"},
        {"a pair parameter of one channel", "--trend Phase --channel 1", 1, "measured between two channels"},
        {"a frame the file lacks", "--trend Freq --frame 9", 1, "frame 9 does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = m_dir.File("refused.png");
        const RunResult run = RunCli("render " + Quote(m_file) + " " + c.arguments + " -o " + Quote(out));
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(ReadFile(out).has_value()) << "nothing is written";
    }
}

} // namespace
