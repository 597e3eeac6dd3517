// The binary exports of a 100 MB recording (2 channels x 25,000,000 int16 samples), beside a raw write of the
// same 100 MB: a new file written in 1 MiB chunks, flushed with fsync and renamed into place, as every
// export reaches the disk. Each export and its raw write alternate in the same iterations, and the counter
// ratio_to_raw gives export time / raw time (targets: HDF5 without compression at most 1.3, NumPy at most
// 1.1). BM_ReadBack times reading the HDF5 export's codes with h5py against numpy.fromfile of a raw copy of
// the same codes (target: at most 1.5), all in one Python process (bench/reference/export_read.py).
//
// The recording is built in memory, as a parser leaves it; files go to a scratch folder under the system's
// temporary folder.

#include "export/Export.h"
#include "model/WDDocument.h"
#include "platform/UserMessages.h"
#include "support/PythonReference.h"
#include "support/ScratchDir.h"
#include "wavegen/Signals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kSamples = 25000000;
constexpr size_t kChunk = size_t(1) << 20;
constexpr size_t kCodeBytes = size_t(2) * kSamples * sizeof(int16_t);

using benchsupport::ScratchDir;

WDChannel Channel(int32_t index, wavegen::Shape shape) {
    wavegen::SignalSpec spec;
    spec.shape = shape;
    spec.count = kSamples;
    spec.periods = 500.0;
    spec.amplitude = 90.0;
    spec.offset = 128.0;
    WDChannelSetting setting;
    setting.index = index;
    setting.name = "CH" + std::to_string(index + 1);
    setting.samplePeriod = 1000.0; // 1 ns
    setting.voltsPerDiv = 1000000;
    setting.vPointsPerDiv = 25;
    setting.voltsPerCode = 40000.0;
    setting.zeroCode = 128;
    WDChannel channel;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    channel.SetComputedSamples(wavegen::Generate(spec));
    return channel;
}

const WDDocument& Recording() {
    static const WDDocument document = [] {
        WDDocument doc;
        WDFrame frame;
        frame.number = 1;
        frame.channels.push_back(Channel(0, wavegen::Shape::Sine));
        frame.channels.push_back(Channel(1, wavegen::Shape::Square));
        doc.frames.push_back(std::move(frame));
        return doc;
    }();
    return document;
}

// Exports the recording in `format` to `path`; the written path, or "" on failure.
std::string Export(ExportFormat format, const std::string& path) {
    StderrUserMessages messages;
    CsvExportRequest request;
    request.path = path;
    request.channels = {0, 1};
    request.format = format;
    const ExportResult result = ExportFrameFile(Recording(), 0, false, request, messages);
    return result.Ok() ? result.path : std::string();
}

void Remove(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Writes `data` (or `size` bytes of filler when null) to a new file as an export does: 1 MiB chunks, fsync,
// rename. Keeps the file when `keep`.
bool RawWrite(const std::string& path, const char* data, size_t size, bool keep = false) {
    static const std::string filler(kChunk, '7');
    const std::string temporary = path + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        const size_t piece = size - done < kChunk ? size - done : kChunk;
        ok = ::write(fd, data != nullptr ? data + done : filler.data(), piece) == ssize_t(piece);
        done += piece;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    std::remove(temporary.c_str());
    if (!keep) {
        std::remove(path.c_str());
    }
    return ok;
}

// Export and raw write alternating; the time reported is the export's.
void ExportOverRaw(benchmark::State& state, ExportFormat format, const char* name) {
    using Clock = std::chrono::steady_clock;
    ScratchDir dir;
    Recording();
    double exportSeconds = 0.0;
    double rawSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::string written = Export(format, dir.File(name));
        const auto t1 = Clock::now();
        const bool raw = RawWrite(dir.File("raw.bin"), nullptr, kCodeBytes);
        const auto t2 = Clock::now();
        Remove(written);
        if (written.empty() || !raw) {
            state.SkipWithError("a write failed");
            break;
        }
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        exportSeconds += seconds;
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    if (rawSeconds > 0.0) {
        state.counters["ratio_to_raw"] = exportSeconds / rawSeconds;
        state.counters["raw_ms"] = rawSeconds * 1e3 / double(state.iterations());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCodeBytes));
}

void BM_Hdf5OverRaw(benchmark::State& state) {
    ExportOverRaw(state, ExportFormat::Hdf5, "export.h5");
}
BENCHMARK(BM_Hdf5OverRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_NpyOverRaw(benchmark::State& state) {
    ExportOverRaw(state, ExportFormat::Npy, "export_npy");
}
BENCHMARK(BM_NpyOverRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// Reading the HDF5 export's two `codes` datasets back with h5py against numpy.fromfile of the same codes in a
// raw file, all from the page cache (bench/reference/export_read.py). The time reported is h5py's indexing
// (`codes[()]`), ratio_to_fromfile its ratio; read_direct_ratio is h5py's read_direct into numpy.empty, and
// layout_ratio the indexing of the export over the indexing of a contiguous copy h5py makes itself: what
// the chunk layout costs over none.
void BM_ReadBack(benchmark::State& state) {
    if (benchsupport::Python().empty()) {
        state.SkipWithError("no python3 with numpy (scripts/setup installs python3-numpy, python3-h5py)");
        return;
    }
    ScratchDir dir;
    const std::string h5 = Export(ExportFormat::Hdf5, dir.File("read.h5"));
    std::vector<int16_t> codes;
    codes.reserve(2 * size_t(kSamples));
    for (const WDChannel& channel : Recording().frames[0].channels) {
        codes.insert(codes.end(), channel.Samples(), channel.Samples() + channel.SampleCount());
    }
    const std::string raw = dir.File("read.bin");
    if (h5.empty() ||
        !RawWrite(raw, reinterpret_cast<const char*>(codes.data()), codes.size() * sizeof(int16_t), true)) {
        state.SkipWithError("the files to read could not be written");
        return;
    }
    std::string output;
    if (!benchsupport::RunForOutput({benchsupport::Python(), SCOPELINE_EXPORT_READ_REFERENCE, h5, raw,
                                     std::to_string(state.max_iterations)},
                                    output)) {
        state.SkipWithError("the read-back script failed (is python3-h5py installed?)");
        return;
    }
    struct Round {
        double indexing = 0.0;
        double direct = 0.0;
        double contiguous = 0.0;
        double fromfile = 0.0;
    };
    std::vector<Round> rounds;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end;
        Round round;
        if (std::sscanf(output.c_str() + start, "%lf %lf %lf %lf", &round.indexing, &round.direct,
                        &round.contiguous, &round.fromfile) == 4) {
            rounds.push_back(round);
        }
        start = end + 1;
    }
    if (rounds.empty()) {
        state.SkipWithError("the read-back script printed no times");
        return;
    }
    Round total;
    size_t next = 0;
    for (auto _ : state) {
        const Round& round = rounds[next++ % rounds.size()];
        state.SetIterationTime(round.indexing);
        total.indexing += round.indexing;
        total.direct += round.direct;
        total.contiguous += round.contiguous;
        total.fromfile += round.fromfile;
    }
    if (total.fromfile > 0.0 && total.contiguous > 0.0) {
        state.counters["ratio_to_fromfile"] = total.indexing / total.fromfile;
        state.counters["read_direct_ratio"] = total.direct / total.fromfile;
        state.counters["layout_ratio"] = total.indexing / total.contiguous;
        state.counters["fromfile_ms"] = total.fromfile * 1e3 / double(state.iterations());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCodeBytes));
}
BENCHMARK(BM_ReadBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
