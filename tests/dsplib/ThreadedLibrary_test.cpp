// The three libraries called from several threads at once, as the measurement of every frame of a recording
// and the command-line tool's files side by side call them: each thread's init and reads (each extraction
// and its refinement, each filter and the factors set for it) must stay together, whatever the other
// threads do meanwhile, and spectra of any length may be planned on any thread.

#include "dsplib/qsd_dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kThreads = 4;
constexpr int32_t kRounds = 400;

// A sine of `periods` periods over `count` codes, amplitude 1000 codes.
std::vector<int16_t> Sine(int32_t count, double periods) {
    std::vector<int16_t> codes(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        codes[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(1000.0 * std::sin(2 * kPi * periods * i / count)));
    }
    return codes;
}

// Runs `work(thread)` on kThreads threads at once, started together.
template <typename Work> void RunTogether(Work work) {
    std::atomic<int32_t> ready{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ready, &work, t] {
            ++ready;
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            work(t);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST(ThreadedLibraryTest, EachThreadReadsTheParametersOfItsOwnInit) {
    // Thread t measures a sine of 10 (t + 1) periods over 10,000 samples of 1 us: its frequency is
    // 1 kHz (t + 1). With one table for all threads, a read would often see another thread's init.
    std::vector<std::vector<int16_t>> records;
    for (int32_t t = 0; t < kThreads; ++t) {
        records.push_back(Sine(10000, 10.0 * (t + 1)));
    }
    std::vector<int32_t> wrong(kThreads, 0);
    RunTogether([&](int32_t t) {
        const std::vector<int16_t>& codes = records[static_cast<size_t>(t)];
        const MeasureInput input{codes.data(), static_cast<int32_t>(codes.size()), nullptr, 0};
        const MeasureScale scale{1.0f, 1.0f, 1.0f, 0, 255};
        for (int32_t round = 0; round < kRounds; ++round) {
            fnMeasure_Init(&input, &scale, nullptr, nullptr);
            DspValue frequency{};
            std::this_thread::yield(); // give another thread the chance to init in between
            const int32_t r = GetParaValue(13, &frequency);
            // 1 kHz (t + 1) comes back as (t + 1) with prefix k.
            if (r == QSD_INVALID_VALUE || frequency.prefix != 5 ||
                std::fabs(frequency.value - static_cast<float>(t + 1)) > 1e-3f) {
                ++wrong[static_cast<size_t>(t)];
            }
        }
    });
    for (int32_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
    }
}

TEST(ThreadedLibraryTest, EachThreadRefinesItsOwnExtraction) {
    // Fewer samples than points: Data_X_Process holds each sample and InterpolateWave then refines the
    // destination it filled. With one pending record for all threads, another thread's Data_X_Process
    // would drop it and the destination would keep the held steps.
    std::vector<std::vector<int16_t>> sources;
    std::vector<std::vector<int16_t>> expected;
    for (int32_t t = 0; t < kThreads; ++t) {
        sources.push_back(Sine(200 + 10 * t, 3.0 + t));
        std::vector<int16_t> points(1400, 0);
        std::vector<int16_t>& source = sources.back();
        const ExtractSegment from{source.data(), static_cast<int32_t>(source.size()), 300, 0, 1000, 1};
        const ExtractSegment to{points.data(), static_cast<int32_t>(points.size()), 300, 0, 1000, 0};
        Data_X_Process(from, to);
        InterpolateWave(to, 0);
        expected.push_back(points);
    }
    std::vector<int32_t> wrong(kThreads, 0);
    RunTogether([&](int32_t t) {
        std::vector<int16_t>& source = sources[static_cast<size_t>(t)];
        std::vector<int16_t> points(1400, 0);
        const ExtractSegment from{source.data(), static_cast<int32_t>(source.size()), 300, 0, 1000, 1};
        const ExtractSegment to{points.data(), static_cast<int32_t>(points.size()), 300, 0, 1000, 0};
        for (int32_t round = 0; round < kRounds / 4; ++round) {
            Data_X_Process(from, to);
            std::this_thread::yield();
            InterpolateWave(to, 0);
            if (points != expected[static_cast<size_t>(t)]) {
                ++wrong[static_cast<size_t>(t)];
            }
        }
    });
    for (int32_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
    }
}

DspWaveInfo CodesInfo(std::vector<int16_t>& codes) {
    DspWaveInfo info{};
    info.samples = codes.data();
    info.count = static_cast<int32_t>(codes.size());
    info.mVPerCode = 1.0f;
    info.usPerSample = 1.0f;
    info.samplesPerPoint = 1;
    info.zeroCode = 0;
    info.constant255 = 255;
    return info;
}

std::vector<int16_t> LowPass(std::vector<int16_t>& codes, float highFactor) {
    std::vector<int16_t> out(codes.size(), 0);
    const DspWaveInfo source = CodesInfo(codes);
    DspWaveInfo result = source;
    result.samples = out.data();
    fnQSD_AdjFilterCoeff(highFactor, 0.0f);
    std::this_thread::yield(); // give another thread the chance to set its factors in between
    fnQSD_Filter(&source, &result, QSD_FILTER_LOW);
    return out;
}

TEST(ThreadedLibraryTest, EachThreadFiltersWithTheFactorsItSet) {
    // Thread t low-passes a sine of 40 % of the Nyquist frequency at 10 (t + 1) %: thread 0 takes the sine
    // nearly away, thread 3 (cut-off 40 %) keeps it at -3 dB. With one pair of factors for all threads, a
    // filter would often run with another thread's cut-off.
    std::vector<int16_t> codes = Sine(4000, 800.0);
    std::vector<std::vector<int16_t>> expected;
    for (int32_t t = 0; t < kThreads; ++t) {
        expected.push_back(LowPass(codes, 10.0f * static_cast<float>(t + 1)));
    }
    for (int32_t t = 1; t < kThreads; ++t) {
        ASSERT_NE(expected[static_cast<size_t>(t)], expected[0])
            << "the cut-offs must give different records";
    }
    std::vector<int32_t> wrong(kThreads, 0);
    RunTogether([&](int32_t t) {
        std::vector<int16_t> own = codes;
        for (int32_t round = 0; round < kRounds / 8; ++round) {
            if (LowPass(own, 10.0f * static_cast<float>(t + 1)) != expected[static_cast<size_t>(t)]) {
                ++wrong[static_cast<size_t>(t)];
            }
        }
    });
    for (int32_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
    }
}

// The spectrum of `codes` over `n` points (hanning), n / 2 codes.
std::vector<int16_t> SpectrumOf(std::vector<int16_t>& codes, int32_t n) {
    std::vector<int16_t> out(static_cast<size_t>(n / 2), 0);
    const DspWaveInfo source = CodesInfo(codes);
    DspWaveInfo result = source;
    result.samples = out.data();
    const DspValue nyquist = fnQSD_FFT(&source, &result, n, QSD_WINDOW_HANNING, 0);
    return nyquist.value > 0.0f ? out : std::vector<int16_t>();
}

TEST(ThreadedLibraryTest, ThreadsPlanAndTransformSpectraSideBySide) {
    // Every thread cycles through more transform lengths than a cache keeps, so plans are made and dropped
    // on every thread at once. A sine on bin 8 of every length: its peak lies on bin 8 whatever the length.
    const int32_t lengths[] = {64, 128, 256, 512, 1024, 2048, 4096};
    std::vector<std::vector<int16_t>> records;
    std::vector<std::vector<int16_t>> expected;
    for (const int32_t n : lengths) {
        records.push_back(Sine(n, 8.0));
        expected.push_back(SpectrumOf(records.back(), n));
        const std::vector<int16_t>& spectrum = expected.back();
        ASSERT_FALSE(spectrum.empty());
        EXPECT_EQ(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin(), 8) << "length " << n;
    }
    std::vector<int32_t> wrong(kThreads, 0);
    RunTogether([&](int32_t t) {
        for (int32_t round = 0; round < kRounds / 8; ++round) {
            const size_t which = static_cast<size_t>(round + t) % std::size(lengths);
            std::vector<int16_t> own = records[which];
            if (SpectrumOf(own, lengths[which]) != expected[which]) {
                ++wrong[static_cast<size_t>(t)];
            }
        }
    });
    for (int32_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
    }
}

// The 27 values (valid flag and number) of the last init on this thread.
std::vector<std::pair<int32_t, float>> ReadAll() {
    std::vector<std::pair<int32_t, float>> values;
    for (int32_t code = 0; code < 27; ++code) {
        DspValue value{};
        const int32_t r = GetParaValue(code, &value);
        values.emplace_back(r, value.value);
    }
    return values;
}

std::vector<std::pair<int32_t, float>> MeasureOn(const std::vector<int16_t>& codes) {
    const MeasureInput input{codes.data(), static_cast<int32_t>(codes.size()), nullptr, 0};
    const MeasureScale scale{1.0f, 1.0f, 1.0f, 0, 255};
    fnMeasure_Init(&input, &scale, nullptr, nullptr);
    return ReadAll();
}

TEST(ThreadedLibraryTest, ARecordMeasuredAfterAnotherOnOneThreadGivesWhatItGivesAlone) {
    // A thread keeps its survey counters between records and gives back those a record used: a record that
    // follows one of a wider range (negative and positive codes) must not see any of its counts.
    std::vector<int16_t> wide = Sine(5000, 7.0);
    for (size_t i = 0; i < wide.size(); i += 3) {
        wide[i] = static_cast<int16_t>(wide[i] * 30); // -30000 .. 30000
    }
    std::vector<int16_t> narrow = Sine(3000, 4.0);
    for (int16_t& code : narrow) {
        code = static_cast<int16_t>(code / 10 + 20);
    }
    std::vector<std::pair<int32_t, float>> alone;
    std::thread([&] { alone = MeasureOn(narrow); }).join();
    std::vector<std::pair<int32_t, float>> after;
    std::thread([&] {
        MeasureOn(wide);
        MeasureOn(narrow);
        MeasureOn(wide);
        after = MeasureOn(narrow);
    }).join();
    EXPECT_EQ(after, alone);
}

} // namespace
