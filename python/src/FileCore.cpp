/*
 * Serves one waveform file to a script, returning values in seconds and volts, and mirrors what
 * the `info`, `measure`, `spectrum`, `render` and `export` commands produce. The loaded document
 * answers the plain reads: frames, channels, settings, and column values and times. Measurements
 * share one WorkspaceSession, created on first use and used under m_mutex. Filter builds a fresh
 * session for each call instead. Spectrum, Render and ExportCsv hand the file's path and replay
 * flag to the command code, then sort its status and first error line into CoreFailure kinds.
 */
#include "FileCore.h"

#include "ArgumentParsing.h"
#include "CommonOptions.h"
#include "FftCommand.h"
#include "InfoCommand.h"
#include "LoadErrors.h"
#include "MeasureCommand.h"
#include "MeasureTables.h"
#include "PathText.h"

#include "export/CsvExportRequest.h"
#include "export/CsvRows.h"
#include "formats/ChannelScales.h"
#include "workspace/ChannelChoice.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

// From this many rows on, the values are looked up in a table of every code's value, made once.
constexpr size_t kValueTableRows = 1u << 16;

// Positions are 0-based, but the message counts from 1. For example, asking for frame 3 of a
// 3-frame file reports "frame 4 does not exist: the file has 3 frames".
const WDFrame& FrameAt(const WDDocument& document, size_t frame) {
    if (frame >= document.frames.size()) {
        throw std::out_of_range("frame " + std::to_string(frame + 1) + " does not exist: the file has " +
                                std::to_string(document.frames.size()) + " frames");
    }
    return document.frames[frame];
}

// The kind used when the file itself cannot give what was asked, as opposed to a bad argument or a
// system failure.
CoreFailure::Kind Refused() {
    return CoreFailure::Kind::File;
}

// The first line the tool wrote on its error stream: the failure.
std::string FirstLine(const std::string& text) {
    // When the text has no newline, find returns npos and the whole text is kept.
    return text.substr(0, text.find('\n'));
}

} // namespace

std::string FileCore::InfoJson(bool withCodes) const {
    std::ostringstream out;
    WriteInfoJson(m_loaded, m_path, withCodes, out);
    return out.str();
}

size_t FileCore::FrameCount() const {
    return m_loaded.document.frames.size();
}

size_t FileCore::ChannelCount(size_t frame) const {
    // FrameAt throws for a bad frame before the channel list is touched.
    return FrameAt(m_loaded.document, frame).channels.size();
}

const WDChannel& FileCore::Channel(size_t frame, size_t channel) const {
    const WDFrame& f = FrameAt(m_loaded.document, frame);
    // As in FrameAt, the message counts from 1 while the index counts from 0.
    if (channel >= f.channels.size()) {
        throw std::out_of_range("channel " + std::to_string(channel + 1) + " does not exist: the frame has " +
                                std::to_string(f.channels.size()) + " channels");
    }
    return f.channels[channel];
}

ChannelSettings FileCore::Settings(size_t frame, size_t channel) const {
    return SettingsOf(Channel(frame, channel));
}

// The header's units show how the file stores its values: the sample period in picoseconds and
// volts per code in microvolts. Both are scaled to seconds and volts here.
ChannelSettings SettingsOf(const WDChannel& ch) {
    const WDChannelSetting& s = ch.Setting();
    ChannelSettings settings;
    settings.name = s.name;
    settings.index = s.index;
    // A channel without a sample buffer reports no rows, whatever SampleCount would say.
    settings.count = ch.Samples() == nullptr ? 0 : ch.SampleCount();
    // These two optionals stay empty unless the channel's setting carries that scale.
    if (HasSampleScale(s, ChannelScale::Time)) {
        settings.samplePeriod = s.samplePeriod * 1e-12;
    }
    if (HasSampleScale(s, ChannelScale::Voltage)) {
        settings.voltsPerCode = s.voltsPerCode * 1e-6;
    }
    settings.voltsPerDiv = static_cast<double>(s.voltsPerDiv) * 1e-6;
    settings.timePerDiv = static_cast<double>(s.timePerDiv) * 1e-12;
    settings.probe = ch.ProbeFactor();
    // Narrowing to int16_t first makes the stored int32 sign-extended from the 16-bit code.
    settings.zeroCode = static_cast<int16_t>(s.zeroCode);
    settings.inverted = s.inverted;
    return settings;
}

size_t FileCore::Rows(size_t frame, size_t channel) const {
    // All three column reads go through SampleColumn with the core's replay flag, so they match
    // what the CSV export writes.
    return ColumnRows(Channel(frame, channel), m_replay);
}

void FileCore::FillVolts(size_t frame, size_t channel, double* values) const {
    FillColumnVolts(Channel(frame, channel), m_replay, values);
}

void FileCore::FillTimes(size_t frame, size_t channel, double* times) const {
    FillColumnTimes(Channel(frame, channel), m_replay, times);
}

size_t ColumnRows(const WDChannel& channel, bool replay) {
    return SampleColumn(channel, replay).Rows();
}

// `values` must hold at least ColumnRows entries. Short columns compute each value directly; from
// kValueTableRows rows on, 65536 values are computed once and then indexed.
void FillColumnVolts(const WDChannel& channel, bool replay, double* values) {
    const SampleColumn column(channel, replay);
    const uint32_t rows = column.Rows();
    if (rows < kValueTableRows) {
        for (uint32_t row = 0; row < rows; ++row) {
            values[row] = column.ValueOf(column.CodeAt(row));
        }
        return;
    }
    // A value depends on the code alone: one table of the 65536 codes' values serves every row.
    std::vector<double> table(size_t(1) << 16);
    for (size_t at = 0; at < table.size(); ++at) {
        // Table slot `at` holds the value of code `at - 32768`, so slot 0 is code -32768 and slot
        // 65535 is code 32767.
        table[at] = column.ValueOf(static_cast<int16_t>(static_cast<int32_t>(at) - 32768));
    }
    // Offsetting by 32768 lets a signed code index directly. For example, code -5 reads
    // table[32763].
    const double* lookup = table.data() + 32768;
    // Outside replay, the rows are the raw samples, so the codes are read straight from the buffer
    // and bypass CodeAt.
    if (!replay) {
        const int16_t* codes = channel.Samples();
        for (uint32_t row = 0; row < rows; ++row) {
            values[row] = lookup[codes[row]];
        }
    } else {
        for (uint32_t row = 0; row < rows; ++row) {
            values[row] = lookup[column.CodeAt(row)];
        }
    }
}

// `times` must hold at least ColumnRows entries.
void FillColumnTimes(const WDChannel& channel, bool replay, double* times) {
    const SampleColumn column(channel, replay);
    for (uint32_t row = 0; row < column.Rows(); ++row) {
        // TimeAt returns microseconds; multiplying by 1e-6 gives seconds.
        times[row] = column.TimeAt(row) * 1e-6; // the export's microseconds
    }
}

// Both vector forms size the result with ColumnRows before filling, so the Fill routines never
// write past the end.
std::vector<double> ColumnVolts(const WDChannel& channel, bool replay) {
    std::vector<double> values(ColumnRows(channel, replay));
    FillColumnVolts(channel, replay, values.data());
    return values;
}

std::vector<double> ColumnTimes(const WDChannel& channel, bool replay) {
    std::vector<double> times(ColumnRows(channel, replay));
    FillColumnTimes(channel, replay, times.data());
    return times;
}

namespace {

// The options `measure` would have parsed for the same request; false with the tool's message.
bool MakeMeasureOptions(int32_t frame, int32_t channel, bool replay, const std::optional<std::string>& gate,
                        uint32_t jobs, MeasureOptions& options, std::string& error) {
    options.common.frame = frame;
    options.common.channel = channel;
    options.common.replay = replay;
    options.jobs = jobs;
    // A gate text that does not parse is reported before the replay refusal.
    if (gate) {
        TimeGate parsed;
        if (!ParseTimeGate(*gate, parsed, error)) {
            error = "between: " + error;
            return false;
        }
        // The replay layout holds two envelope halves, not samples in time.
        if (replay) {
            error = ReplayRefusal("between");
            return false;
        }
        options.gate = parsed;
    }
    return true;
}

// Shows the frame and the channel as `measure` does after its load; the selection of an earlier call is
// undone first, so every call starts from the view a load leaves.
bool ShowForMeasure(WorkspaceSession& session, int32_t frame, int32_t channel, std::string& error) {
    // Resetting to every channel comes first; otherwise a previous call's channel would still be
    // selected before this call's choice.
    session.Analysis().SelectChannel(ChannelChoice::All());
    // Each step runs only if the previous one succeeded, and the failing step fills `error`.
    return session.ShowFrame(frame, error) && session.CheckSamples(channel, error) &&
           session.SelectChannel(channel, error);
}

} // namespace

CoreResult<std::string> FileCore::MeasureJson(int32_t frame, int32_t channel,
                                              const std::optional<std::string>& gate) {
    MeasureOptions options;
    std::string error;
    // Bad arguments are rejected before the lock is taken, so they never wait on another thread's
    // measurement.
    if (!MakeMeasureOptions(frame, channel, m_replay, gate, 0, options, error)) {
        return CoreResult<std::string>::Fail(CoreFailure::Kind::Argument, error);
    }
    // The lock covers the session's creation, the view change and the measurement, because every
    // call reshapes the shared session.
    const std::lock_guard<std::mutex> lock(m_mutex);
    WorkspaceSession* session = MeasuringSession(error);
    // A session that fails to load is not kept, so the next call tries to load it again.
    if (session == nullptr || !ShowForMeasure(*session, frame, channel, error)) {
        return CoreResult<std::string>::Fail(Refused(), error);
    }
    const MeasureResultMap* results = MeasureFrameOnScreen(*session, options, error);
    if (results == nullptr) {
        return CoreResult<std::string>::Fail(Refused(), error);
    }
    CoreResult<std::string> result;
    // Invalid UTF-8 in names is replaced rather than thrown, because of the replace error handler.
    result.value = ::MeasureJson(m_path, frame, *results)
                       .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return result;
}

CoreResult<std::string> FileCore::EveryFrameJson(int32_t frame, int32_t channel,
                                                 const std::optional<std::string>& gate, uint32_t jobs,
                                                 bool statistics) {
    MeasureOptions options;
    std::string error;
    if (!MakeMeasureOptions(frame, channel, m_replay, gate, jobs, options, error)) {
        return CoreResult<std::string>::Fail(CoreFailure::Kind::Argument, error);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    FrameResults results;
    WorkspaceSession* session = MeasuringSession(error);
    if (session == nullptr || !ShowForMeasure(*session, frame, channel, error) ||
        !MeasureEveryFrame(*session, options, results, error)) {
        return CoreResult<std::string>::Fail(Refused(), error);
    }
    // `frame` counts from 1, but the table's frame index counts from 0.
    const FileFrameMeasurements file{m_path, &results.table, results.channelNames,
                                     static_cast<size_t>(frame - 1), options.gate};
    std::ostringstream out;
    if (statistics) {
        PrintStatistics(file, results.statistics, MeasureFormat::Json, out);
    } else {
        PrintFrameRows(file, MeasureFormat::Json, out);
    }
    CoreResult<std::string> result;
    result.value = out.str();
    return result;
}

// Runs the spectrum command's computation directly on the path, without the shared session or the
// lock. An unknown window name is reported as an argument error before the file is read.
CoreResult<SpectrumArrays> FileCore::Spectrum(int32_t frame, int32_t position, const std::string& window,
                                              bool full) const {
    using Result = CoreResult<SpectrumArrays>;
    SpectrumOptions options;
    options.paths = {m_path};
    options.common.frame = frame;
    options.common.channel = position;
    options.common.replay = m_replay;
    options.window = window;
    options.full = full;
    int32_t code = 0;
    std::string error;
    if (!ParseWindow(window, code, error)) {
        return Result::Fail(CoreFailure::Kind::Argument, "window: " + error);
    }
    FileSpectra spectra;
    if (!ComputeFileSpectra(m_path, options, code, spectra, error)) {
        return Result::Fail(Refused(), error);
    }
    Result result;
    // Only the first column is read; `paths` holds just this file and `position` chooses one
    // channel.
    const SpectrumColumnView& column = spectra.columns.front();
    result.value.hertz.resize(column.size);
    result.value.volts.resize(column.size);
    for (size_t k = 0; k < column.size; ++k) {
        // Point k lies at k times the spacing; with 10 Hz per point, k = 3 gives 30 Hz.
        result.value.hertz[k] = static_cast<double>(k) * column.hertzPerPoint; // as the table prints it
        result.value.volts[k] = column.At(k);
    }
    return result;
}

CoreResult<std::vector<FilteredChannel>> FileCore::Filter(int32_t frame, const std::string& text) const {
    using Result = CoreResult<std::vector<FilteredChannel>>;
    FilterArgument filter;
    std::string error;
    if (!ParseFilter(text, filter, error)) {
        return Result::Fail(CoreFailure::Kind::Argument, error);
    }
    // The application offers no analysis for replay files.
    if (m_replay) {
        return Result::Fail(CoreFailure::Kind::Argument, ReplayRefusal("filter"));
    }
    // The session is local to this call, so the shared measuring session and m_mutex are left
    // alone.
    WorkspaceSession session;
    if (!(session.Load(m_path, m_replay, error) && session.ShowFrame(frame, error) &&
          session.CheckSamples(0, error) && ApplyFilter(session, filter, error))) {
        return Result::Fail(Refused(), error);
    }
    Result result;
    for (const WDChannel& channel : session.Analysis().FilteredChannels()) {
        FilteredChannel out;
        out.settings = SettingsOf(channel);
        // A channel without samples gets an empty code array, while volts and times still come
        // from its column.
        if (channel.Samples() != nullptr) {
            out.codes.assign(channel.Samples(), channel.Samples() + channel.SampleCount());
        }
        out.volts = ColumnVolts(channel, false);
        out.times = ColumnTimes(channel, false);
        result.value.push_back(std::move(out));
    }
    return result;
}

CoreResult<gdi::Bitmap> FileCore::Render(RenderOptions options) const {
    using Result = CoreResult<gdi::Bitmap>;
    options.path = m_path;
    options.common.replay = m_replay;
    std::ostringstream err;
    Result result;
    const int status = RenderPicture(options, result.value, err);
    if (status != 0) {
        // Status 2 means the request itself was rejected; any other nonzero status is treated as
        // the file's refusal.
        return Result::Fail(status == 2 ? CoreFailure::Kind::Argument : Refused(), FirstLine(err.str()));
    }
    return result;
}

CoreResult<std::vector<std::string>> FileCore::ExportCsv(ExportOptions options) const {
    using Result = CoreResult<std::vector<std::string>>;
    options.paths = {m_path};
    options.common.replay = m_replay;
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> written;
    const int status = RunExport(options, out, err, &written);
    // Status 2 marks an argument error, as in Render.
    if (status == 2) {
        return Result::Fail(CoreFailure::Kind::Argument, FirstLine(err.str()));
    }
    if (status != 0) {
        // The export names the file it could not write (a system failure) or why the frame gives no CSV
        // (the request does not fit the file), after the waveform file's name.
        const std::string line = FirstLine(err.str());
        const std::string writing = ": " + ExportFailureText(ExportFailure::File);
        // The error line starts with the file's printable name. A system failure is recognised
        // when ": " plus the file-writing failure text follows right after that name.
        const bool system = line.compare(PrintablePath(m_path).size(), writing.size(), writing) == 0;
        return Result::Fail(system ? CoreFailure::Kind::System : Refused(), line);
    }
    Result result;
    result.value = std::move(written);
    return result;
}

bool FileCore::Load(std::string& error, LoadFailure& failure) {
    // Fills m_loaded, which every document-based read (frames, channels, columns, info) uses.
    return LoadQuietly(m_loaded, m_path, m_replay, error, &failure);
}

// Callers must hold m_mutex. m_session is set only after a successful load, so a failure leaves it
// null.
WorkspaceSession* FileCore::MeasuringSession(std::string& error) {
    if (m_session == nullptr) {
        auto session = std::make_unique<WorkspaceSession>();
        if (!session->Load(m_path, m_replay, error)) {
            return nullptr;
        }
        m_session = std::move(session);
    }
    return m_session.get();
}

// `core` is set only on success. On failure the caller gets the load result's code and the reason,
// or -1 when no reader takes the file name.
CoreLoad LoadFileCore(const std::string& path, bool replay) {
    CoreLoad load;
    auto core = std::make_unique<FileCore>(path, replay);
    LoadFailure failure;
    if (!core->Load(load.reason, failure)) {
        load.code = failure.unknownExtension ? -1 : static_cast<int32_t>(failure.result);
        return load;
    }
    load.core = std::move(core);
    return load;
}
