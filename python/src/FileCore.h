#pragma once

#include "ExportCommand.h"
#include "RenderCommand.h"
#include "WorkspaceSession.h"

#include "loader/FileLoader.h"
#include "platform/Bitmap.h"

#include "model/WDChannel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Why a call of the module failed: a bad argument, a system failure (a file that cannot be written), or the
// file's own refusal (a frame without samples to measure). `reason` is the tool's text.
struct CoreFailure {
    enum class Kind { Argument, System, File };
    Kind kind = Kind::File;
    std::string reason;
};

template <typename T> struct CoreResult {
    T value{};
    CoreFailure failure;

    explicit operator bool() const { return !failed; }
    bool failed = false;

    static CoreResult Fail(CoreFailure::Kind kind, std::string reason) {
        CoreResult result;
        result.failed = true;
        result.failure = CoreFailure{kind, std::move(reason)};
        return result;
    }
};

// A channel's settings in the units a script uses: seconds, volts, the probe's factor.
struct ChannelSettings {
    std::string name;
    int32_t index = 0;
    uint32_t count = 0;
    std::optional<double> samplePeriod; // seconds; none when the file gives none
    std::optional<double> voltsPerCode; // volts; none when the file gives none
    double voltsPerDiv = 0.0;           // volts, probe included
    double timePerDiv = 0.0;            // seconds
    int32_t probe = 1;
    int32_t zeroCode = 0; // a signed 16-bit value, as the traces read it
    bool inverted = false;
};

// The settings of a channel in those units.
ChannelSettings SettingsOf(const WDChannel& channel);
// The values (volts) and times (seconds from the first sample) the CSV export writes for the channel's rows;
// `replay`: the codes are the replay layout's two envelope halves, merged as the export merges them. The
// Fill forms write ColumnRows values into memory the caller gives.
size_t ColumnRows(const WDChannel& channel, bool replay);
void FillColumnVolts(const WDChannel& channel, bool replay, double* values);
void FillColumnTimes(const WDChannel& channel, bool replay, double* times);
std::vector<double> ColumnVolts(const WDChannel& channel, bool replay);
std::vector<double> ColumnTimes(const WDChannel& channel, bool replay);

// A spectrum: amplitudes in volts RMS at frequencies in hertz.
struct SpectrumArrays {
    std::vector<double> hertz;
    std::vector<double> volts;
};

// A channel the filter computed, with its own codes.
struct FilteredChannel {
    ChannelSettings settings;
    std::vector<int16_t> codes;
    std::vector<double> volts;
    std::vector<double> times;
};

// One loaded waveform file as the module holds it: the file loaded as `info` loads it, whose document
// lives as long as the core. Every array of codes handed out holds the core, so the codes (in replay storage
// the mapping of the file itself) stay valid as long as an array uses them. The measurements run in a
// workspace session as `measure` drives it, loaded on first use; calls that change what it shows (the
// frame, the channel) hold a lock, so threads may share one core.
class FileCore {
public:
    FileCore(std::string path, bool replay) : m_path(std::move(path)), m_replay(replay) {}
    FileCore(const FileCore&) = delete;
    FileCore& operator=(const FileCore&) = delete;

    // Loads the file; false with the tool's reason and what failed.
    bool Load(std::string& error, LoadFailure& failure);

    const std::string& Path() const { return m_path; }
    bool Replay() const { return m_replay; }

    // The document of `info --json` (with every channel's codes when asked).
    std::string InfoJson(bool withCodes) const;
    size_t FrameCount() const;
    // Positions count from 0; an index beyond the file is refused with std::out_of_range.
    size_t ChannelCount(size_t frame) const;
    const WDChannel& Channel(size_t frame, size_t channel) const;
    ChannelSettings Settings(size_t frame, size_t channel) const;
    // The number of rows the CSV export writes for the channel, and their values and times (volts;
    // seconds) written into memory the caller gives.
    size_t Rows(size_t frame, size_t channel) const;
    void FillVolts(size_t frame, size_t channel, double* values) const;
    void FillTimes(size_t frame, size_t channel, double* times) const;

    // `measure --json` for frame `frame` (from 1) and the channel at `channel` (from 1; 0 every channel),
    // with `--between` when a gate text is given.
    CoreResult<std::string> MeasureJson(int32_t frame, int32_t channel,
                                        const std::optional<std::string>& gate);
    // The JSON lines of `measure --all-frames --json` (or with `statistics` those of `--stats --json`).
    CoreResult<std::string> EveryFrameJson(int32_t frame, int32_t channel,
                                           const std::optional<std::string>& gate, uint32_t jobs,
                                           bool statistics);

    // The spectrum `spectrum --channel POSITION` prints for the frame (from 1), with the window's name and
    // `--full`.
    CoreResult<SpectrumArrays> Spectrum(int32_t frame, int32_t position, const std::string& window,
                                        bool full) const;
    // The channels `render --filter TEXT` computes for the frame (from 1).
    CoreResult<std::vector<FilteredChannel>> Filter(int32_t frame, const std::string& text) const;
    // The picture `render` draws for the options (their path and replay are the file's).
    CoreResult<gdi::Bitmap> Render(RenderOptions options) const;
    // `export` of the file to the target with the options (their paths and replay are the file's): the
    // paths written, as the system names them.
    CoreResult<std::vector<std::string>> ExportCsv(ExportOptions options) const;

private:
    // The measuring session, loaded on first use (with m_mutex held); null with the reason on failure.
    WorkspaceSession* MeasuringSession(std::string& error);

    std::string m_path;
    bool m_replay = false;
    LoadedWaveform m_loaded;
    std::mutex m_mutex;
    std::unique_ptr<WorkspaceSession> m_session;
};

// What LoadFileCore gives: the core, or the load result's code (-1 for a name no reader takes) and the
// tool's reason.
struct CoreLoad {
    std::unique_ptr<FileCore> core;
    int32_t code = 0;
    std::string reason;
};

CoreLoad LoadFileCore(const std::string& path, bool replay);
