// The CSV export of a long frame, 1,000,000 samples x 2 channels with their times, beside a raw write of
// the same number of bytes. Both go the same way to the disk (a new file, written in 1 MiB chunks, flushed
// with fsync and renamed into place), so the difference is the cost of making the text. A second raw
// write leaves out the flush, the harder comparison when the disk is fast. ExportOverRaw times both in
// the same iterations and reports their ratio (target: within 3x).
//
// The frame is built in memory, as a parser would leave it; the files go to a scratch directory under the
// system's temporary folder.

#include "export/CsvExport.h"
#include "model/WDDocument.h"
#include "platform/UserMessages.h"
#include "support/ScratchDir.h"
#include "wavegen/Signals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kSamples = 1000000;
constexpr size_t kChunk = size_t(1) << 20;

using benchsupport::ScratchDir;

WDChannel Channel(int32_t index, wavegen::Shape shape) {
    wavegen::SignalSpec spec;
    spec.shape = shape;
    spec.count = kSamples;
    spec.periods = 50.0;
    spec.amplitude = 90.0;
    spec.offset = 128.0;
    WDChannelSetting setting;
    setting.index = index;
    setting.name = "CH" + std::to_string(index + 1);
    setting.samplePeriod = 1000000.0; // 1 µs
    setting.voltsPerDiv = 1000000;
    setting.vPointsPerDiv = 25;
    setting.voltsPerCode = 40000.0;
    setting.zeroCode = 128;
    WDChannel channel;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    channel.SetComputedSamples(wavegen::Generate(spec));
    return channel;
}

const WDDocument& Frame() {
    static const WDDocument document = [] {
        WDDocument doc;
        WDFrame frame;
        frame.channels.push_back(Channel(0, wavegen::Shape::Sine));
        frame.channels.push_back(Channel(1, wavegen::Shape::Square));
        doc.frames.push_back(std::move(frame));
        return doc;
    }();
    return document;
}

// Exports the frame to `path`; the size of the file, 0 on failure. The file is removed afterwards.
size_t Export(const std::string& path) {
    StderrUserMessages messages;
    CsvExportRequest request;
    request.path = path;
    request.channels = {0, 1};
    request.exportTime = true;
    request.timeZeroMiddle = true;
    const ExportResult result = ExportFrameCsv(Frame(), 0, false, request, messages);
    if (!result.Ok()) {
        return 0;
    }
    const auto size = size_t(std::filesystem::file_size(result.path));
    std::remove(result.path.c_str());
    return size;
}

// Writes `size` bytes to a new file as the export does (chunks, optionally fsync, rename), then removes it.
bool RawWrite(const std::string& path, size_t size, bool flush) {
    static const std::string chunk(kChunk, '7');
    const std::string temporary = path + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    for (size_t left = size; ok && left > 0;) {
        const size_t piece = left < kChunk ? left : kChunk;
        ok = ::write(fd, chunk.data(), piece) == ssize_t(piece);
        left -= piece;
    }
    ok = ok && (!flush || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    std::remove(temporary.c_str());
    std::remove(path.c_str());
    return ok;
}

size_t ExportSize() {
    static const size_t size = [] {
        ScratchDir dir;
        return dir.Valid() ? Export(dir.File("size.csv")) : 0;
    }();
    return size;
}

void BM_ExportCsv(benchmark::State& state) {
    ScratchDir dir;
    Frame();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = Export(dir.File("export.csv"));
        if (bytes == 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RawWrite(benchmark::State& state) {
    ScratchDir dir;
    const size_t bytes = ExportSize();
    const bool flush = state.range(0) != 0;
    for (auto _ : state) {
        if (!RawWrite(dir.File("raw.bin"), bytes, flush)) {
            state.SkipWithError("raw write failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetLabel(flush ? "fsync" : "no fsync");
}
BENCHMARK(BM_RawWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Export and raw writes of the same size in the same iterations; the time reported is the export's.
void BM_ExportOverRaw(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    ScratchDir dir;
    const size_t bytes = ExportSize();
    double exportSeconds = 0.0;
    double rawSeconds = 0.0;
    double cachedSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool exported = Export(dir.File("export.csv")) == bytes;
        const auto t1 = Clock::now();
        const bool raw = RawWrite(dir.File("raw.bin"), bytes, true);
        const auto t2 = Clock::now();
        const bool cached = RawWrite(dir.File("cached.bin"), bytes, false);
        const auto t3 = Clock::now();
        if (!exported || !raw || !cached) {
            state.SkipWithError("a write failed");
            break;
        }
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        exportSeconds += seconds;
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
        cachedSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    if (rawSeconds > 0.0 && cachedSeconds > 0.0) {
        state.counters["ratio_to_raw"] = exportSeconds / rawSeconds;
        state.counters["ratio_to_raw_no_fsync"] = exportSeconds / cachedSeconds;
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ExportOverRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
