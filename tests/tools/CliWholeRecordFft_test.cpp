// scopeline-cli spectrum --full: the whole record transformed, any length, run as a program on files from
// the wave generator. Expected values are analytic: a sine of a whole number of periods across the record
// sits exactly on one point, where every window reads its RMS value, and its neighbours read the window's
// first cosine term against its mean.

#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 1 V/div over 25 codes per division: 40 mV per code; 20 us per sample. The sine swings 2000 codes around
// the zero code 5000, clear of the end markers (-1, 0, 255, 2047) that the generator would steer it off.
constexpr uint16_t kZeroCode = 5000;
constexpr double kVoltsPerCode = 0.04;
constexpr double kSamplePeriodS = 20e-6;
constexpr double kAmplitudeCodes = 2000.0;

wavegen::SavChannel Channel(uint8_t index, uint32_t count, double periods) {
    wavegen::SignalSpec spec;
    spec.count = count;
    spec.periods = periods;
    spec.amplitude = kAmplitudeCodes;
    spec.offset = kZeroCode;
    wavegen::SavChannel channel;
    channel.index = index;
    channel.zeroCode = kZeroCode;
    channel.voltsPerDiv = 1000000;
    channel.samplePeriod = 20000000;
    channel.codes = wavegen::Generate(spec);
    return channel;
}

wavegen::SavDescription Recording(const std::vector<wavegen::SavChannel>& channels) {
    wavegen::SavDescription d;
    wavegen::SavFrame frame;
    frame.channels = channels;
    d.frames.push_back(frame);
    return d;
}

class CliWholeRecordFftTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const wavegen::SavDescription& d) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteBytes(path, wavegen::SavBytes(d)));
        return path;
    }
    RunResult Cli(const std::string& arguments) { return RunCli(arguments); }

    TempDir m_dir;
};

TEST_F(CliWholeRecordFftTest, SineOfAnyLengthPeaksOnItsPointWithItsRmsValue) {
    // Amplitudes: the transform is single precision (a relative 1e-6 of the peak, 0.06 mV) and the table
    // prints six digits (0.01 mV here). The codes' rounding to integers is a periodic function of the sine's
    // phase, so part of it lands on the sine's own point: about 0.02 codes for the shortest record, less for
    // longer ones. Five hundredths of a code (2 mV) hold them all.
    const double rms = kAmplitudeCodes * kVoltsPerCode / std::sqrt(2.0);
    const double tolerance = 0.05 * kVoltsPerCode;
    const struct {
        uint32_t count;
        double periods;
        const char* window;
        double neighbour; // of the peak, against the peak
    } cases[] = {
        {30000, 1234, "rectangle", 0.0},       {30000, 1234, "hanning", 0.25 / 0.5},
        {30000, 1234, "hamming", 0.23 / 0.54}, {30000, 1234, "blackman", 0.25 / 0.42},
        {30000, 1234, "", 0.25 / 0.42},       // Blackman, the FFT dialog's first choice
        {29999, 1000, "hanning", 0.25 / 0.5}, // odd: no alternating point
        {19997, 3001, "rectangle", 0.0},      // a prime length
        {4096, 100, "hamming", 0.23 / 0.54},  // a power of two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " samples, " << c.window);
        const std::string path = Write("sine.sav", Recording({Channel(0, c.count, c.periods)}));
        const RunResult run = Cli("spectrum --full --csv " + Quote(path) +
                                  (*c.window ? std::string(" --window ") + c.window : ""));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::vector<std::string>> rows = CsvRows(run.out);
        ASSERT_EQ(rows.size(), c.count / 2 + 2u) << "a header and count / 2 + 1 points";
        EXPECT_EQ(rows[0], (std::vector<std::string>{"frequency_hz", "CH1_v"}));
        const double pointHz = 1.0 / (c.count * kSamplePeriodS);
        size_t peak = 1;
        for (size_t k = 1; k < rows.size(); ++k) {
            ASSERT_EQ(rows[k].size(), 2u);
            ASSERT_NEAR(std::stod(rows[k][0]), (k - 1) * pointHz, 1e-9 * (k - 1) * pointHz + 1e-12);
            if (std::stod(rows[k][1]) > std::stod(rows[peak][1])) {
                peak = k;
            }
        }
        const auto point = static_cast<size_t>(c.periods);
        EXPECT_EQ(peak - 1, point) << "the sine's frequency, periods / record length";
        EXPECT_NEAR(std::stod(rows[peak][1]), rms, tolerance);
        EXPECT_NEAR(std::stod(rows[peak - 1][1]), c.neighbour * rms, tolerance);
        EXPECT_NEAR(std::stod(rows[peak + 1][1]), c.neighbour * rms, tolerance);
        EXPECT_NEAR(std::stod(rows[1][1]), 0.0, tolerance) << "no offset from the zero code";
        EXPECT_NEAR(std::stod(rows[peak + 5][1]), 0.0, tolerance) << "no leakage beyond the window's width";
    }
}

TEST_F(CliWholeRecordFftTest, ChannelsShareOneFrequencyColumnOrOneIsChosen) {
    const std::string same = Write("same.sav", Recording({Channel(0, 5000, 50), Channel(1, 5000, 400)}));
    const RunResult both = Cli("spectrum --full --csv " + Quote(same));
    ASSERT_EQ(both.status, 0) << both.err;
    const std::vector<std::vector<std::string>> rows = CsvRows(both.out);
    ASSERT_EQ(rows.size(), 2502u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"frequency_hz", "CH1_v", "CH2_v"}));
    EXPECT_GT(std::stod(rows[51][1]), std::stod(rows[51][2])) << "CH1's sine at point 50";
    EXPECT_GT(std::stod(rows[401][2]), std::stod(rows[401][1])) << "CH2's sine at point 400";

    // Records of different lengths have no common frequency column: refused, unless one is chosen.
    const std::string different =
        Write("different.sav", Recording({Channel(0, 5000, 50), Channel(1, 3000, 40)}));
    const RunResult refused = Cli("spectrum --full --csv " + Quote(different));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--channel"), std::string::npos) << refused.err;
    const RunResult second = Cli("spectrum --full --csv --channel 2 " + Quote(different));
    ASSERT_EQ(second.status, 0) << second.err;
    const std::vector<std::vector<std::string>> secondRows = CsvRows(second.out);
    ASSERT_EQ(secondRows.size(), 1502u);
    EXPECT_EQ(secondRows[0], (std::vector<std::string>{"frequency_hz", "CH2_v"}));

    // The readable table names what was transformed.
    const RunResult text = Cli("spectrum --full --channel 1 --window hanning " + Quote(different));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("whole record of 5000 samples, Hanning window, 2501 points 10 Hz apart"),
              std::string::npos)
        << text.out.substr(0, 200);
}

TEST_F(CliWholeRecordFftTest, ARecordWithoutSamplePeriodFails) {
    wavegen::SavChannel channel = Channel(0, 1000, 10);
    channel.samplePeriod = 0;
    const std::string path = Write("noperiod.sav", Recording({channel}));
    const RunResult run = Cli("spectrum --full " + Quote(path));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no sample period"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

} // namespace
