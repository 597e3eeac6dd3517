// `scopeline-cli measure` over every frame: --all-frames, --stats, --between and --jobs, run as a program on
// recordings from the wave generator whose variation from frame to frame is known.

#include "support/TempDir.h"
#include "support/ToolRunner.h"
#include "wavegen/DatWriter.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// 1 V/div over 25 codes (40 mV per code), zero code 128, 20 us per sample: 1000 samples make 20 ms.
constexpr uint32_t kCount = 1000;
constexpr double kRecordS = 20e-3;
constexpr double kVoltsPerCode = 0.04;
constexpr int32_t kFrames = 5;
constexpr double kF0 = 1000.0;

std::vector<int16_t> Sine(double periods, double amplitude, uint32_t count = kCount) {
    wavegen::SignalSpec spec;
    spec.count = count;
    spec.periods = periods;
    spec.amplitude = amplitude;
    spec.offset = 128;
    return wavegen::Generate(spec);
}

wavegen::SavChannel Channel(uint8_t index, std::vector<int16_t> codes) {
    wavegen::SavChannel channel;
    channel.index = index;
    channel.zeroCode = 128;
    channel.voltsPerDiv = 1000000;
    channel.samplePeriod = 20000000;
    channel.codes = std::move(codes);
    return channel;
}

// Frame k (from 0): CH1 a sine of f0 (1 + k / 100), CH2 a 500 Hz sine of 40 + 5k codes whose peaks are
// samples.
wavegen::SavDescription Ramp() {
    wavegen::SavDescription d;
    for (int32_t k = 0; k < kFrames; ++k) {
        wavegen::SavFrame frame;
        frame.channels = {Channel(0, Sine(kF0 * (1 + k / 100.0) * kRecordS, 60)),
                          Channel(1, Sine(10, 40 + 5.0 * k))};
        d.frames.push_back(frame);
    }
    return d;
}

std::vector<Json> JsonLines(const std::string& text) {
    std::vector<Json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(Json::parse(line));
    }
    return lines;
}

std::vector<std::string> KeysInOrder(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

const std::vector<std::string> kRowKeys = {"file", "frame", "channel", "id", "name", "value", "unit"};
const std::vector<std::string> kStatisticsKeys = {"file",    "channel", "id",        "name",     "unit",
                                                  "current", "min",     "max",       "mean",     "std",
                                                  "count",   "invalid", "min_frame", "max_frame"};

class CliMeasureFramesTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    std::string RampFile(const std::string& name = "ramp.rec") {
        return Write(name, wavegen::SavBytes(Ramp()));
    }

    // The statistics line of a channel and parameter name.
    static const Json& Statistics(const std::vector<Json>& lines, const std::string& channel,
                                  const std::string& name) {
        for (const Json& line : lines) {
            if (line.at("channel") == channel && line.at("name") == name) {
                return line;
            }
        }
        static const Json none;
        ADD_FAILURE() << "no statistics of " << channel << " " << name;
        return none;
    }

    TempDir m_dir;
};

TEST_F(CliMeasureFramesTest, EveryFrameGivesTheNumbersOfMeasuringThatFrame) {
    const std::string path = RampFile();
    const RunResult run = RunCli("measure --all-frames --json " + Quote(path));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json> rows = JsonLines(run.out);
    ASSERT_EQ(rows.size(), size_t(kFrames) * 2 * 27); // two channels: 24 each and the pair's 3
    for (const Json& row : rows) {
        ASSERT_EQ(KeysInOrder(row), kRowKeys);
    }
    EXPECT_EQ(rows[0].at("file"), path);
    EXPECT_EQ(rows[0].at("frame"), 1);
    EXPECT_EQ(rows[0].at("channel"), "CH1");
    EXPECT_EQ(rows[0].at("id"), 0);
    EXPECT_EQ(rows[0].at("name"), "VMax");
    EXPECT_EQ(rows[0].at("unit"), "V");
    // Frame by frame, channel by channel, in the dialog's line order.
    EXPECT_EQ(rows[27].at("channel"), "CH2");
    EXPECT_EQ(rows[26].at("id"), 24);
    EXPECT_EQ(rows[54].at("frame"), 2);

    // The same values as `measure --json --frame K`, which measures the frame on screen.
    for (int32_t frame = 1; frame <= kFrames; ++frame) {
        SCOPED_TRACE(frame);
        const RunResult one = RunCli("measure --json --frame " + std::to_string(frame) + " " + Quote(path));
        ASSERT_EQ(one.status, 0) << one.err;
        const Json document = Json::parse(one.out);
        size_t at = size_t(frame - 1) * 2 * 27;
        for (const Json& channel : document.at("channels")) {
            for (const Json& m : channel.at("measurements")) {
                const Json& row = rows[at++];
                EXPECT_EQ(row.at("channel"), channel.at("name"));
                EXPECT_EQ(row.at("id"), m.at("id"));
                EXPECT_EQ(row.at("value"), m.at("value")) << m.at("name");
                EXPECT_EQ(row.at("unit"), m.at("unit"));
            }
        }
    }
}

TEST_F(CliMeasureFramesTest, StatisticsHaveTheirClosedForms) {
    const RunResult run = RunCli("measure --stats --json --frame 3 " + Quote(RampFile()));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u * 27u);
    for (const Json& line : lines) {
        ASSERT_EQ(KeysInOrder(line), kStatisticsKeys);
    }
    // Frequencies f0 (1 + k / 100), k = 0..4: population deviation f0 / 100 sqrt((25 - 1) / 12).
    const Json& freq = Statistics(lines, "CH1", "Freq");
    const double tolerance = kF0 * 2e-4; // crossings interpolated between samples
    EXPECT_EQ(freq.at("unit"), "Hz");
    EXPECT_NEAR(freq.at("current").get<double>(), kF0 * 1.02, tolerance);
    EXPECT_NEAR(freq.at("min").get<double>(), kF0, tolerance);
    EXPECT_NEAR(freq.at("max").get<double>(), kF0 * 1.04, tolerance);
    EXPECT_NEAR(freq.at("mean").get<double>(), kF0 * 1.02, tolerance);
    EXPECT_NEAR(freq.at("std").get<double>(), kF0 / 100 * std::sqrt(2.0), tolerance);
    EXPECT_EQ(freq.at("count"), kFrames);
    EXPECT_EQ(freq.at("invalid"), 0);
    EXPECT_EQ(freq.at("min_frame"), 1);
    EXPECT_EQ(freq.at("max_frame"), kFrames);
    // Peaks of 40 + 5k codes: PK2PK 2 (40 + 5k) x 40 mV, exact.
    const Json& pk2pk = Statistics(lines, "CH2", "PK2PK");
    EXPECT_NEAR(pk2pk.at("min").get<double>(), 80 * kVoltsPerCode, 1e-5);
    EXPECT_NEAR(pk2pk.at("max").get<double>(), 120 * kVoltsPerCode, 1e-5);
    EXPECT_NEAR(pk2pk.at("mean").get<double>(), 100 * kVoltsPerCode, 1e-5);
    EXPECT_NEAR(pk2pk.at("std").get<double>(), 10 * kVoltsPerCode * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(pk2pk.at("current").get<double>(), 100 * kVoltsPerCode, 1e-5);
}

TEST_F(CliMeasureFramesTest, CsvTablesHaveAHeaderAndTheJsonColumns) {
    // CH1 is flat in frame 2: no frequency there, an empty cell in the rows and one invalid frame.
    wavegen::SavDescription d = Ramp();
    d.frames[1].channels[0].codes.assign(kCount, 150);
    const std::string path = Write("flat.rec", wavegen::SavBytes(d));
    const struct {
        const char* options;
        std::vector<std::string> headers; // the tables' first lines, in order
        std::vector<size_t> rows;         // rows under each header
    } cases[] = {
        {"--all-frames --csv", {"file,frame,channel,id,name,value,unit"}, {size_t(kFrames) * 54}},
        {"--stats --csv",
         {"file,channel,id,name,unit,current,min,max,mean,std,count,invalid,min_frame,max_frame"},
         {54}},
        {"--all-frames --stats --csv",
         {"file,frame,channel,id,name,value,unit",
          "file,channel,id,name,unit,current,min,max,mean,std,count,invalid,min_frame,max_frame"},
         {size_t(kFrames) * 54, 54}},
        {"--csv", {"file,frame,channel,id,name,value,unit"}, {54}}, // the frame on screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const RunResult run = RunCli(std::string("measure ") + c.options + " " + Quote(path));
        ASSERT_EQ(run.status, 0) << run.err;
        // Tables are separated by an empty line.
        std::vector<std::vector<std::string>> tables(1);
        std::istringstream in(run.out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) {
                tables.emplace_back();
            } else {
                tables.back().push_back(line);
            }
        }
        ASSERT_EQ(tables.size(), c.headers.size());
        for (size_t t = 0; t < tables.size(); ++t) {
            ASSERT_FALSE(tables[t].empty());
            EXPECT_EQ(tables[t][0], c.headers[t]);
            EXPECT_EQ(tables[t].size() - 1, c.rows[t]);
        }
    }
    const RunResult rows = RunCli("measure --all-frames --csv --channel 1 " + Quote(path));
    ASSERT_EQ(rows.status, 0) << rows.err;
    EXPECT_NE(rows.out.find("\n" + path + ",2,CH1,13,Freq,,Hz\n"), std::string::npos) << rows.out;
    EXPECT_NE(rows.out.find("\n" + path + ",1,CH1,13,Freq,1000,Hz\n"), std::string::npos) << rows.out;
    const RunResult statistics = RunCli("measure --stats --csv --channel 1 " + Quote(path));
    const std::vector<std::vector<std::string>> cells = CsvRows(statistics.out);
    bool found = false;
    for (const std::vector<std::string>& row : cells) {
        if (row.size() == 14 && row[3] == "Freq") {
            found = true;
            EXPECT_EQ(row[10], std::to_string(kFrames - 1)); // count
            EXPECT_EQ(row[11], "1");                         // invalid
        }
    }
    EXPECT_TRUE(found) << statistics.out;
}

TEST_F(CliMeasureFramesTest, PlainTablesNameTheFileAndTheFrames) {
    const std::string path = RampFile();
    const RunResult rows = RunCli("measure --all-frames --channel 2 " + Quote(path));
    ASSERT_EQ(rows.status, 0) << rows.err;
    EXPECT_EQ(rows.out.substr(0, rows.out.find('\n')), path + ", every frame (5 frames)");
    EXPECT_NE(rows.out.find("Frame  Channel  No.  Param"), std::string::npos) << rows.out;
    EXPECT_NE(rows.out.find("\n5      CH2      5    PK2PK       4.80V\n"), std::string::npos) << rows.out;
    const RunResult statistics = RunCli("measure --stats --frame 2 " + Quote(path));
    ASSERT_EQ(statistics.status, 0) << statistics.err;
    EXPECT_EQ(statistics.out.substr(0, statistics.out.find('\n')),
              path + ", statistics over 5 frames, current frame 2");
    EXPECT_NE(statistics.out.find("\nCH2\n"), std::string::npos);
    EXPECT_NE(statistics.out.find("\nNo.  Param       Current"), std::string::npos) << statistics.out;

    // The headings are in the language asked for, the columns as wide as the widest text in them (a Chinese
    // character takes two columns).
    const RunResult chineseRows = RunCli("measure --all-frames --channel 2 --lang zh-Hans " + Quote(path));
    ASSERT_EQ(chineseRows.status, 0) << chineseRows.err;
    EXPECT_NE(chineseRows.out.find("\n\u5e27  \u901a\u9053  \u5e8f\u53f7  \u53c2\u6570"), std::string::npos)
        << chineseRows.out;
    const RunResult chineseStatistics = RunCli("measure --stats --lang zh-Hans " + Quote(path));
    ASSERT_EQ(chineseStatistics.status, 0) << chineseStatistics.err;
    EXPECT_NE(chineseStatistics.out.find("\u5f53\u524d\u503c"), std::string::npos) << chineseStatistics.out;
    EXPECT_EQ(chineseStatistics.out.find("Current"), std::string::npos);
}

TEST_F(CliMeasureFramesTest, BetweenGatesEveryMeasurementAndIsRefusedOutsideTheRecord) {
    // Every frame: 500 samples of a 1 kHz sine, then 500 of 2.5 kHz (whole periods in each half).
    std::vector<int16_t> halves = Sine(10, 60, 500);
    const std::vector<int16_t> second = Sine(25, 60, 500);
    halves.insert(halves.end(), second.begin(), second.end());
    wavegen::SavDescription d;
    for (int32_t k = 0; k < 3; ++k) {
        wavegen::SavFrame frame;
        frame.channels = {Channel(0, halves)};
        d.frames.push_back(frame);
    }
    const std::string path = Write("halves.rec", wavegen::SavBytes(d));
    // A file whose records are twice as long, 40 ms, holds every gate below.
    wavegen::SavDescription longer;
    longer.frames.resize(1);
    longer.frames[0].channels = {Channel(0, Sine(40, 60, 2 * kCount))};
    const std::string twice = Write("twice.sav", wavegen::SavBytes(longer));
    const double f2 = 2500.0;
    // 10 ms to 20 ms (the record's length) is the second half; "us" and "m" are prefixes of seconds.
    for (const char* between : {"10m,20m", "10000us,0.02", "10e-3s,20ms"}) {
        SCOPED_TRACE(between);
        const RunResult one = RunCli(std::string("measure --json --between ") + between + " " + Quote(path));
        ASSERT_EQ(one.status, 0) << one.err;
        // The parsed document is kept: a range-for over a part of a temporary would read freed memory.
        const Json document = Json::parse(one.out);
        for (const Json& m : document.at("channels").at(0).at("measurements")) {
            if (m.at("name") == "Freq") {
                EXPECT_NEAR(m.at("value").get<double>(), f2, f2 * 2e-4);
            }
        }
        const RunResult stats =
            RunCli(std::string("measure --stats --json --between ") + between + " " + Quote(path));
        ASSERT_EQ(stats.status, 0) << stats.err;
        const std::vector<Json> lines = JsonLines(stats.out);
        const Json& freq = Statistics(lines, "CH1", "Freq");
        EXPECT_NEAR(freq.at("mean").get<double>(), f2, f2 * 2e-4);
        EXPECT_EQ(freq.at("count"), 3);
    }
    const RunResult plain = RunCli("measure --between 10m,20m " + Quote(path));
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), path + ", frame 1, between 0.01s and 0.02s");

    // Beyond the record: that file fails with the reason, the other still runs.
    const RunResult beyond = RunCli("measure --stats --json --between 10m,30m " + Quote(path) + " " +
                                    Quote(m_dir.File("missing.rec")) + " " + Quote(twice));
    EXPECT_EQ(beyond.status, 1);
    EXPECT_NE(beyond.err.find(path + ": the gate ends at 0.03s, beyond the end of CH1's record at 0.02s\n"),
              std::string::npos)
        << beyond.err;
    EXPECT_NE(beyond.err.find("missing.rec: "), std::string::npos);
    EXPECT_EQ(JsonLines(beyond.out).size(), 24u); // the longer file's statistics
    const RunResult before = RunCli("measure --between -1m,1m " + Quote(path));
    EXPECT_EQ(before.status, 1);
    EXPECT_NE(before.err.find("before the record's first sample"), std::string::npos) << before.err;

    // Values that cannot be used: status 2 before any file is read.
    const struct {
        const char* options;
        const char* message;
    } refused[] = {
        {"--between 5m,1m", "measure: --between: \"5m,1m\": T1 must not lie after T2\n"},
        {"--between 1m",
         "measure: --between: \"1m\" is not two times T1,T2 (examples: 0,1m or 250u,1.5ms)\n"},
        {"--between 1x,2m",
         "measure: --between: \"1x\" has an unknown unit (use p, n, u, m, optionally followed by s)\n"},
        {"--between ,1m",
         "measure: --between: \"\" is not a time (examples: 0, 1.5m, 250u, 2.5n, 1e-3, 20ms)\n"},
        {"--replay --between 0,1m", "measure: --replay: --between is not offered in the replay mode (the "
                                    "application offers it for waveform "
                                    "files only)\n"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.options);
        const RunResult run = RunCli(std::string("measure ") + r.options + " " + Quote(path));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, r.message);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(CliMeasureFramesTest, JobsAreCheckedAndLeaveTheNumbersAsTheyAre) {
    const std::string path = RampFile();
    for (const char* jobs : {"0", "-1", "two", "1.5", ""}) {
        SCOPED_TRACE(jobs);
        const RunResult run = RunCli(std::string("measure --stats --jobs=") + jobs + " " + Quote(path));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("measure: --jobs: "), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // Without --all-frames or --stats the jobs measure files side by side: one file prints what it prints
    // without them.
    const RunResult alone = RunCli("measure --jobs 2 " + Quote(path));
    const RunResult plain = RunCli("measure " + Quote(path));
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.err, "");
    EXPECT_EQ(alone.out, plain.out);

    const RunResult one = RunCli("measure --all-frames --stats --json --jobs 1 " + Quote(path));
    const RunResult three = RunCli("measure --all-frames --stats --json --jobs 3 " + Quote(path));
    const RunResult all = RunCli("measure --all-frames --stats --json " + Quote(path));
    // The most the option takes: far more threads than cores are asked for, a few per core run.
    const RunResult most = RunCli("measure --all-frames --stats --json --jobs 1024 " + Quote(path));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(three.out, one.out);
    EXPECT_EQ(all.out, one.out);
    EXPECT_EQ(most.out, one.out);
}

TEST_F(CliMeasureFramesTest, EveryFamilyWithSamplesIsMeasuredFrameByFrame) {
    // One channel in every family; the general wave files hold three frames, DAT and SAV one.
    wavegen::SavDescription sav;
    sav.frames.resize(1);
    sav.frames[0].channels = {Channel(0, Sine(20, 60))};
    wavegen::DatDescription dat;
    dat.codes = Sine(20, 60, 3500);
    wavegen::GwfDescription wave;
    for (int32_t k = 0; k < 3; ++k) {
        wavegen::GwfFrame frame;
        frame.number = k;
        frame.channels.resize(1);
        frame.channels[0].codes = Sine(20 + k, 60, 1400);
        wave.frames.push_back(frame);
    }
    const struct {
        std::string file;
        int frames;
    } cases[] = {
        {Write("one.sav", wavegen::SavBytes(sav)), 1},
        {Write("ramp.rec", wavegen::SavBytes(Ramp())), kFrames},
        {Write("one.dat", wavegen::DatBytes(dat)), 1},
        {Write("three.wf", wavegen::GwfBytes(wave)), 3},
        {Write("three.uwr", wavegen::GwfBytes(wave)), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = RunCli("measure --stats --all-frames --json --channel 1 " + Quote(c.file));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<Json> lines = JsonLines(run.out);
        ASSERT_EQ(lines.size(), size_t(c.frames) * 24 + 24);
        EXPECT_EQ(lines[size_t(c.frames) * 24 - 1].at("frame"), c.frames);
        const std::vector<Json> statistics(lines.begin() + c.frames * 24, lines.end());
        const Json& freq = Statistics(statistics, "CH1", "Freq");
        EXPECT_EQ(freq.at("count"), c.frames);
        EXPECT_EQ(freq.at("invalid"), 0);
        // The frames' own measurements, one by one.
        for (int32_t frame = 1; frame <= c.frames; ++frame) {
            const RunResult one =
                RunCli("measure --json --channel 1 --frame " + std::to_string(frame) + " " + Quote(c.file));
            ASSERT_EQ(one.status, 0) << one.err;
            const Json document = Json::parse(one.out);
            const Json& measured = document.at("channels").at(0).at("measurements").at(13);
            EXPECT_EQ(measured.at("value"), lines[size_t(frame - 1) * 24 + 13].at("value"));
        }
    }
    // A screen image holds no samples to measure, in any frame.
    wavegen::GwfDescription image;
    image.dataKind = wavegen::kGwfImageKind;
    wavegen::GwfFrame frame;
    frame.channels.resize(1);
    wavegen::ScreenTrace trace;
    trace.codes = std::vector<int16_t>(700, 100);
    wavegen::SetScreenImage(frame, {trace}, 28, false, 0);
    image.frames = {frame, frame};
    const std::string wfr = Write("image.wfr", wavegen::GwfBytes(image));
    const RunResult refused = RunCli("measure --stats " + Quote(wfr));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, wfr + ": the frame holds a screen image, not samples\n");
}

TEST_F(CliMeasureFramesTest, JsonAndCsvTogetherAreRefused) {
    const RunResult run = RunCli("measure --json --csv " + Quote(RampFile()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "measure: --json and --csv cannot be given together\n");
}

} // namespace
