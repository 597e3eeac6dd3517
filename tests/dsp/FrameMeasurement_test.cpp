// The measurement of every frame of a recording and its statistics, on recordings from the wave generator
// whose variation from frame to frame is known: the expected figures come from the signals' formulas.

#include "dsp/ALG.h"
#include "dsp/FrameMeasurement.h"
#include "dsp/FrameRecordings.h"
#include "dsp/FrameStatistics.h"
#include "dsp/MeasureValue.h"
#include "model/WDDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace framerec;

constexpr int32_t kPk2Pk = 5;
constexpr int32_t kFreq = 13;
constexpr int32_t kPeriod = 14;
constexpr int32_t kPhase = 24;

// Frame k (from 0) of the ramp: CH1 a sine of f0 (1 + k / 100) with f0 = 1 kHz (20 periods over 20 ms);
// CH2 a 500 Hz sine of 40 + 5k codes, sampled 100 times a period so that its peaks are samples.
constexpr double kF0 = 1000.0;
constexpr double kBaseAmplitude = 40.0;
constexpr double kAmplitudeStep = 5.0;

wavegen::SavDescription Ramp(int32_t frames) {
    std::vector<std::vector<wavegen::SavChannel>> channels;
    for (int32_t k = 0; k < frames; ++k) {
        const double periods = kF0 * (1.0 + k / 100.0) * kRecordS;
        channels.push_back(
            {Channel(0, Sine(periods, 60.0)), Channel(1, Sine(10.0, kBaseAmplitude + kAmplitudeStep * k))});
    }
    return Recording(channels);
}

ALG ConfiguredFor(const WDDocument& document) {
    ALG alg;
    alg.Configure(document);
    return alg;
}

FrameMeasureTable Measure(const WDDocument& document, std::vector<int32_t> channels, uint32_t jobs = 2,
                          std::optional<TimeGate> gate = std::nullopt) {
    FrameMeasureRequest request;
    request.channels = std::move(channels);
    request.jobs = jobs;
    request.gate = gate;
    return MeasureFrames(ConfiguredFor(document), document, request);
}

const ParameterStatistics& Row(const std::vector<ParameterStatistics>& rows, int32_t channel, int32_t code) {
    for (const ParameterStatistics& row : rows) {
        if (row.channel == channel && row.code == code) {
            return row;
        }
    }
    static const ParameterStatistics kNone;
    ADD_FAILURE() << "no row for channel " << channel << " code " << code;
    return kNone;
}

// The population standard deviation of a + step k over k = 0 .. n - 1: step sqrt((n^2 - 1) / 12).
double RampDeviation(double step, int32_t n) {
    return std::fabs(step) * std::sqrt((double(n) * n - 1.0) / 12.0);
}

TEST(FrameMeasurementTest, StatisticsOfAFrequencyRampAndAnAmplitudeStepHaveTheirClosedForms) {
    constexpr int32_t kFrames = 11;
    const LoadedRecording recording(Ramp(kFrames));
    const FrameMeasureTable table = Measure(recording.Document(), {0, 1});
    ASSERT_TRUE(table.IsComplete());
    EXPECT_EQ(table.framesDone, size_t(kFrames));
    const std::optional<std::vector<ParameterStatistics>> rows = ComputeFrameStatistics(table, 3);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u * 27u); // two channels: 24 each and the pair's 3

    const double last = kFrames - 1.0;
    const double pk2pkStep = 2.0 * kAmplitudeStep * kVoltsPerCode;
    const double pk2pk0 = 2.0 * kBaseAmplitude * kVoltsPerCode;
    const struct {
        const char* what;
        int32_t channel;
        int32_t code;
        double min, max, mean, deviation;
        size_t minFrame, maxFrame;
        double current;   // frame 4
        double tolerance; // why
    } cases[] = {
        // Crossings interpolated between samples 20 us apart: a frequency within 0.02 %.
        {"CH1 Freq", 0, kFreq, kF0, kF0 * (1 + last / 100), kF0 * (1 + last / 200),
         RampDeviation(kF0 / 100, kFrames), 1, kFrames, kF0 * 1.03, kF0 * 2e-4},
        {"CH1 Period", 0, kPeriod, 1 / (kF0 * (1 + last / 100)), 1 / kF0, 0.0, 0.0, kFrames, 1,
         1 / (kF0 * 1.03), 2e-4 / kF0},
        // The peaks are samples, so PK2PK is exact to float precision.
        {"CH2 PK2PK", 1, kPk2Pk, pk2pk0, pk2pk0 + pk2pkStep * last, pk2pk0 + pk2pkStep * last / 2,
         RampDeviation(pk2pkStep, kFrames), 1, kFrames, pk2pk0 + 3 * pk2pkStep, 1e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterStatistics& s = Row(*rows, c.channel, c.code);
        ASSERT_TRUE(s.min && s.max && s.mean && s.std && s.current);
        EXPECT_EQ(s.count, size_t(kFrames));
        EXPECT_EQ(s.invalid, 0u);
        EXPECT_NEAR(*s.min, c.min, c.tolerance);
        EXPECT_NEAR(*s.max, c.max, c.tolerance);
        EXPECT_NEAR(*s.current, c.current, c.tolerance);
        EXPECT_EQ(s.minFrame, c.minFrame);
        EXPECT_EQ(s.maxFrame, c.maxFrame);
        if (c.deviation != 0.0) {
            EXPECT_NEAR(*s.mean, c.mean, c.tolerance);
            EXPECT_NEAR(*s.std, c.deviation, c.tolerance);
        }
    }
    EXPECT_EQ(Row(*rows, 0, kFreq).unit, "Hz");
    EXPECT_EQ(Row(*rows, 0, kPeriod).unit, "s");
    EXPECT_EQ(Row(*rows, 1, kPk2Pk).unit, "V");
    EXPECT_EQ(Row(*rows, 0, kPhase).unit, "\u00b0");
}

TEST(FrameMeasurementTest, OneJobAndManyGiveTheSameTable) {
    const LoadedRecording recording(Ramp(40));
    const FrameMeasureTable one = Measure(recording.Document(), {0, 1}, 1);
    ASSERT_TRUE(one.IsComplete());
    for (const uint32_t jobs : {2u, 3u, 8u, 64u, 0u}) {
        SCOPED_TRACE(jobs);
        const FrameMeasureTable many = Measure(recording.Document(), {0, 1}, jobs);
        ASSERT_TRUE(many.IsComplete());
        EXPECT_EQ(many.values, one.values);
        EXPECT_EQ(many.valid, one.valid);
        EXPECT_EQ(many.units, one.units);
    }
}

TEST(FrameMeasurementTest, EveryFrameIsMeasuredAsTheDialogMeasuresIt) {
    // ALG::Measure on each frame's channels gives the dialog's results; the table holds each of them in its
    // base unit, whether the codes were copied or are borrowed from the parser.
    for (const bool asReplay : {false, true}) {
        SCOPED_TRACE(asReplay ? "borrowed codes" : "copied codes");
        const LoadedRecording recording(Ramp(6), asReplay);
        const WDDocument& document = recording.Document();
        const ALG alg = ConfiguredFor(document);
        for (const std::vector<int32_t>& channels : {std::vector<int32_t>{0, 1}, std::vector<int32_t>{1}}) {
            const FrameMeasureTable table = Measure(document, channels);
            ASSERT_TRUE(table.IsComplete());
            for (size_t frame = 0; frame < document.frames.size(); ++frame) {
                std::vector<const WDChannel*> sources;
                for (const int32_t index : channels) {
                    sources.push_back(&document.frames[frame].channels[size_t(index)]);
                }
                MeasureResultMap results;
                ASSERT_TRUE(alg.Measure(sources, results));
                for (size_t c = 0; c < sources.size(); ++c) {
                    const std::vector<MeasureResult>& measured = results.at(sources[c]);
                    ASSERT_EQ(measured.size(), table.codes.size());
                    for (size_t k = 0; k < measured.size(); ++k) {
                        EXPECT_EQ(measured[k].code, table.codes[k]);
                        std::string unit;
                        const std::optional<double> expected = MeasureBaseValue(measured[k], unit);
                        EXPECT_EQ(table.Value(frame, c, k), expected) << "frame " << frame << " code " << k;
                        EXPECT_EQ(table.units[k], unit);
                    }
                }
            }
        }
    }
}

TEST(FrameMeasurementTest, CollectedSourcesAreMeasuredWhateverTheChannelsBecomeMeanwhile) {
    // The sources keep the codes' places and the settings as they were: a thread that goes on using the
    // document (drawing replaces a channel's settings block with its summary; here every channel gets a new
    // scale) does not reach the measurement.
    const LoadedRecording recording(Ramp(4));
    WDDocument document = recording.Document();
    const FrameMeasureTable before = Measure(document, {0, 1});
    const FrameSources sources = CollectFrameSources(document, {0, 1});
    EXPECT_EQ(sources.settings.size(), 2u); // the frames share each channel's settings: kept once
    for (WDFrame& frame : document.frames) {
        for (WDChannel& channel : frame.channels) {
            WDChannelSetting changed = channel.Setting();
            changed.voltsPerCode *= 2;
            channel.SetSetting(changed, channel.Storage());
            channel.Summary();
        }
    }
    FrameMeasureRequest request;
    request.jobs = 2;
    const FrameMeasureTable after = MeasureFrames(ConfiguredFor(document), sources, request);
    ASSERT_TRUE(after.IsComplete());
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(after.valid, before.valid);
}

TEST(FrameMeasurementTest, FramesWithoutSignalAreCountedInvalid) {
    // Frames 2 and 5 (from 1) of CH1 hold a constant level: no edges, so no frequency; their PK2PK is 0.
    std::vector<std::vector<wavegen::SavChannel>> frames;
    for (int32_t k = 0; k < 6; ++k) {
        std::vector<int16_t> codes = Sine(20.0 * (1 + k / 100.0), 60.0);
        if (k == 1 || k == 4) {
            codes.assign(kCount, 150);
        }
        frames.push_back({Channel(0, codes)});
    }
    const LoadedRecording recording(Recording(frames));
    const FrameMeasureTable table = Measure(recording.Document(), {0});
    ASSERT_TRUE(table.IsComplete());
    ASSERT_EQ(table.codes.size(), 24u); // one channel: no pair
    const std::optional<std::vector<ParameterStatistics>> rows = ComputeFrameStatistics(table, 1);
    ASSERT_TRUE(rows);
    const ParameterStatistics& freq = Row(*rows, 0, kFreq);
    EXPECT_EQ(freq.count, 4u);
    EXPECT_EQ(freq.invalid, 2u);
    EXPECT_FALSE(freq.current); // frame 2 has no frequency
    ASSERT_TRUE(freq.min && freq.max && freq.mean);
    EXPECT_NEAR(*freq.min, kF0, kF0 * 2e-4);
    EXPECT_EQ(freq.minFrame, 1u);
    EXPECT_NEAR(*freq.max, kF0 * 1.05, kF0 * 2e-4);
    EXPECT_EQ(freq.maxFrame, 6u);
    EXPECT_NEAR(*freq.mean, kF0 * (1.0 + 1.02 + 1.03 + 1.05) / 4, kF0 * 2e-4);
    const ParameterStatistics& pk2pk = Row(*rows, 0, kPk2Pk);
    EXPECT_EQ(pk2pk.count, 6u);
    EXPECT_EQ(pk2pk.invalid, 0u);
    ASSERT_TRUE(pk2pk.min && pk2pk.current);
    EXPECT_EQ(*pk2pk.min, 0.0);
    EXPECT_EQ(pk2pk.minFrame, 2u); // the first of the two flat frames
    EXPECT_EQ(*pk2pk.current, 0.0);
}

TEST(FrameMeasurementTest, AFrameLackingAChannelHasNoValuesForItNorForThePair) {
    // Frame 2 holds CH1 only: CH2's values and the pair's are missing there (counted invalid), CH1's stay.
    const std::vector<int16_t> a = Sine(20.0, 60.0);
    const std::vector<int16_t> b = Sine(20.0, 40.0);
    const LoadedRecording recording(
        Recording({{Channel(0, a), Channel(1, b)}, {Channel(0, a)}, {Channel(0, a), Channel(1, b)}}));
    const FrameMeasureTable table = Measure(recording.Document(), {0, 1});
    ASSERT_TRUE(table.IsComplete());
    ASSERT_EQ(table.codes.size(), 27u);
    const size_t phase = *table.CodePosition(kPhase);
    const size_t freq = *table.CodePosition(kFreq);
    EXPECT_TRUE(table.Value(1, 0, freq));
    EXPECT_FALSE(table.Value(1, 1, freq));
    EXPECT_FALSE(table.Value(1, 0, phase));
    EXPECT_FALSE(table.Value(1, 1, phase));
    EXPECT_TRUE(table.Value(0, 1, freq));
    EXPECT_TRUE(table.Value(2, 0, phase));
    const std::optional<std::vector<ParameterStatistics>> rows = ComputeFrameStatistics(table, 1);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Row(*rows, 1, kFreq).invalid, 1u);
    EXPECT_EQ(Row(*rows, 1, kFreq).count, 2u);
    EXPECT_EQ(Row(*rows, 0, kFreq).invalid, 0u);
    EXPECT_EQ(Row(*rows, 0, kPhase).invalid, 1u);
    EXPECT_FALSE(Row(*rows, 1, kFreq).current);

    // A channel no frame has: every value missing; the units come from the channel that is there.
    const FrameMeasureTable absent = Measure(recording.Document(), {0, 5});
    ASSERT_TRUE(absent.IsComplete());
    EXPECT_EQ(absent.units[freq], "Hz");
    for (size_t frame = 0; frame < 3; ++frame) {
        for (size_t k = 0; k < absent.codes.size(); ++k) {
            EXPECT_FALSE(absent.Value(frame, 1, k));
        }
    }
}

TEST(FrameMeasurementTest, CancellingHalfWayLeavesNoCompleteResult) {
    const LoadedRecording recording(Ramp(2000));
    std::atomic<bool> cancel{false};
    FrameMeasureRequest request;
    request.channels = {0, 1};
    request.jobs = 2;
    request.cancel = &cancel;
    size_t total = 0;
    request.progress = [&](size_t done, size_t all) {
        total = all;
        if (done > 0) {
            cancel = true; // the first chunk is in: stop the rest
        }
    };
    const WDDocument& document = recording.Document();
    const FrameMeasureTable table = MeasureFrames(ConfiguredFor(document), document, request);
    EXPECT_EQ(table.status, FrameMeasureStatus::Cancelled);
    EXPECT_FALSE(table.IsComplete());
    EXPECT_EQ(total, 2000u);
    EXPECT_GT(table.framesDone, 0u);
    EXPECT_LT(table.framesDone, 2000u);
    EXPECT_TRUE(table.values.empty());
    EXPECT_TRUE(table.Series(0, 0).empty());
    EXPECT_FALSE(ComputeFrameStatistics(table, 0));

    // Cancelled before the start: nothing measured.
    const FrameMeasureTable none = MeasureFrames(ConfiguredFor(document), document, request);
    EXPECT_EQ(none.status, FrameMeasureStatus::Cancelled);
    EXPECT_EQ(none.framesDone, 0u);
}

TEST(FrameMeasurementTest, ProgressIsReportedOnTheCallingThreadUpToTheTotal) {
    const LoadedRecording recording(Ramp(300));
    for (const uint32_t jobs : {1u, 3u}) {
        SCOPED_TRACE(jobs);
        std::vector<size_t> reported;
        bool elsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        FrameMeasureRequest request;
        request.channels = {0};
        request.jobs = jobs;
        request.progress = [&](size_t done, size_t all) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller || all != 300;
            reported.push_back(done);
        };
        const WDDocument& document = recording.Document();
        const FrameMeasureTable table = MeasureFrames(ConfiguredFor(document), document, request);
        ASSERT_TRUE(table.IsComplete());
        EXPECT_FALSE(elsewhere);
        ASSERT_GE(reported.size(), 2u);
        EXPECT_EQ(reported.front(), 0u);
        EXPECT_EQ(reported.back(), 300u);
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    }
}

TEST(FrameMeasurementTest, EdgeCountsOfFramesAndJobs) {
    // A document without frames is complete at once; more jobs than frames measure each frame once.
    const WDDocument empty;
    const FrameMeasureTable none = Measure(empty, {0}, 4);
    EXPECT_TRUE(none.IsComplete());
    EXPECT_EQ(none.frameCount, 0u);
    const std::optional<std::vector<ParameterStatistics>> rows = ComputeFrameStatistics(none, 0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 24u);
    EXPECT_EQ(rows->front().count, 0u);
    EXPECT_FALSE(rows->front().mean);
    EXPECT_FALSE(rows->front().current);
    EXPECT_EQ(rows->front().minFrame, 0u);

    const LoadedRecording recording(Ramp(3));
    const FrameMeasureTable table = Measure(recording.Document(), {0, 1}, 16);
    ASSERT_TRUE(table.IsComplete());
    EXPECT_EQ(table.codes.size(), 27u);
    EXPECT_EQ(table.Series(0, *table.CodePosition(kFreq)).size(), 3u);
}

TEST(FrameMeasurementTest, ChannelsNumberedAlikeAreMeasuredAsTheDialogMeasuresThem) {
    // A damaged file may give two channels of a frame the same number. The frame on screen measures both, and
    // as a pair when they are the two measured; every frame must do the same, the second mention of the
    // number naming the second channel. A third mention names no channel: no values, and three channels
    // listed make no pair, as for ALG::Measure.
    constexpr int32_t kFrames = 4;
    std::vector<std::vector<wavegen::SavChannel>> frames;
    for (int32_t k = 0; k < kFrames; ++k) {
        frames.push_back(
            {Channel(0, Sine(kF0 * kRecordS, 60.0)), Channel(0, Sine(2 * kF0 * kRecordS, 60.0))});
    }
    const LoadedRecording recording(Recording(frames));
    const WDDocument& document = recording.Document();
    ASSERT_EQ(document.frames.front().channels.size(), 2u);
    ASSERT_EQ(document.frames.front().channels[1].Index(), 0);
    const ALG alg = ConfiguredFor(document);

    const FrameMeasureTable pair = Measure(document, {0, 0});
    ASSERT_TRUE(pair.IsComplete());
    EXPECT_EQ(pair.channels, (std::vector<int32_t>{0, 0}));
    for (size_t frame = 0; frame < size_t(kFrames); ++frame) {
        const std::vector<const WDChannel*> sources = {&document.frames[frame].channels[0],
                                                       &document.frames[frame].channels[1]};
        MeasureResultMap results;
        ASSERT_TRUE(alg.Measure(sources, results));
        for (size_t c = 0; c < 2; ++c) {
            const std::vector<MeasureResult>& measured = results.at(sources[c]);
            ASSERT_EQ(measured.size(), pair.codes.size());
            for (size_t k = 0; k < measured.size(); ++k) {
                std::string unit;
                EXPECT_EQ(pair.Value(frame, c, k), MeasureBaseValue(measured[k], unit)) << c << " " << k;
            }
        }
    }
    const size_t freq = *pair.CodePosition(kFreq);
    EXPECT_NEAR(*pair.Value(0, 0, freq), kF0, kF0 * 2e-4);
    EXPECT_NEAR(*pair.Value(0, 1, freq), 2 * kF0, kF0 * 4e-4);

    const FrameMeasureTable three = Measure(document, {0, 0, 0});
    ASSERT_TRUE(three.IsComplete());
    EXPECT_EQ(three.codes.size(), 24u);
    EXPECT_TRUE(three.Value(0, 1, freq));
    EXPECT_FALSE(three.Value(0, 2, freq));

    // The statistics keep the two apart by their place in the table.
    const std::optional<std::vector<ParameterStatistics>> rows = ComputeFrameStatistics(pair, 0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u * 27u);
    EXPECT_EQ((*rows)[freq].position, 0u);
    EXPECT_EQ((*rows)[27 + freq].position, 1u);
    EXPECT_NEAR(*(*rows)[27 + freq].mean, 2 * kF0, kF0 * 4e-4);
}

TEST(FrameMeasurementTest, AGateMeasuresTheSegmentOfItsOwnFrequency) {
    // Each frame's first half is a sine of f1, its second half one of f2 (whole periods in each half, so the
    // halves join without a step). Gated to a half, the frequency is that half's; the whole record holds
    // both.
    const double f1 = 1000.0;
    const double f2 = 2500.0;
    std::vector<std::vector<wavegen::SavChannel>> frames;
    for (int32_t k = 0; k < 4; ++k) {
        std::vector<int16_t> first = Sine(f1 * kRecordS / 2, 60.0, kCount / 2);
        const std::vector<int16_t> second = Sine(f2 * kRecordS / 2, 60.0, kCount / 2);
        first.insert(first.end(), second.begin(), second.end());
        frames.push_back({Channel(0, first)});
    }
    const LoadedRecording recording(Recording(frames));
    const double half = kRecordS / 2;
    const struct {
        const char* what;
        TimeGate gate;
        double frequency;
    } cases[] = {
        {"first half", {0.0, half - kSamplePeriodS}, f1},
        {"second half", {half, kRecordS}, f2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameMeasureTable table = Measure(recording.Document(), {0}, 2, c.gate);
        ASSERT_TRUE(table.IsComplete());
        const std::optional<std::vector<ParameterStatistics>> rows = ComputeFrameStatistics(table, 0);
        ASSERT_TRUE(rows);
        const ParameterStatistics& freq = Row(*rows, 0, kFreq);
        EXPECT_EQ(freq.count, 4u);
        ASSERT_TRUE(freq.mean && freq.std);
        EXPECT_NEAR(*freq.mean, c.frequency, c.frequency * 2e-4);
        EXPECT_EQ(*freq.std, 0.0); // every frame is the same
    }
    // A gate beyond a frame's record leaves that frame without values.
    const FrameMeasureTable beyond = Measure(recording.Document(), {0}, 2, TimeGate{0.0, 2 * kRecordS});
    ASSERT_TRUE(beyond.IsComplete());
    EXPECT_FALSE(beyond.Value(0, 0, *beyond.CodePosition(kFreq)));
}

} // namespace
