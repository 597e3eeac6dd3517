#include "FftCommand.h"

#include "ArgumentParsing.h"
#include "PathText.h"
#include "WorkspaceSession.h"

#include "dsp/ALG.h"
#include "dsplib/wholerecord/WholeRecordFft.h"
#include "model/WDChannel.h"
#include "model/WDDocument.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "render/RenderChannel.h"
#include "workspace/WaveView.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace {

constexpr double kHertzPerMicrohertz = 1e-6;
constexpr double kVoltsPerMicrovolt = 1e-6;
constexpr double kSecondsPerPicosecond = 1e-12;
constexpr size_t kTextColumnWidth = 16;

std::vector<SpectrumColumnView> ViewsOf(const std::vector<SpectrumColumn>& columns) {
    std::vector<SpectrumColumnView> views;
    for (const SpectrumColumn& column : columns) {
        views.push_back({column.name, column.hertzPerPoint, column.rmsVolts.size(), column.rmsVolts.data()});
    }
    return views;
}

// The spectra of the frame on screen: every channel's, or the one shown alone. A channel the view skipped
// (no samples, or no time per sample) has no spectrum: it is left out of the table of all channels, and asked
// for alone it is an error.
bool CollectColumns(WorkspaceSession& session, int32_t channelIndex, bool all,
                    std::vector<SpectrumColumn>& columns, std::string& error) {
    const WDDocument& spectrum = session.Analysis().SpectrumDocument();
    for (const WDChannel& channel : spectrum.frames.front().channels) {
        if (!all && channel.Index() != channelIndex) {
            continue;
        }
        if (channel.SampleCount() == 0) {
            if (!all) {
                error = channel.Name() + " has no samples to transform, or no time per sample";
                return false;
            }
            continue;
        }
        columns.push_back(SpectrumColumnOf(channel));
    }
    if (columns.empty()) {
        error = "the spectrum holds no channel";
        return false;
    }
    for (const SpectrumColumn& column : columns) {
        if (column.hertzPerPoint != columns.front().hertzPerPoint ||
            column.rmsVolts.size() != columns.front().rmsVolts.size()) {
            error = "the channels' spectra have different frequency steps; choose one with --channel N";
            return false;
        }
    }
    return true;
}

// Rows of numbers gathered into large blocks of text before they go to the stream: a whole-record spectrum
// has millions of rows, and formatting each number with printf into a string of its own took most of the
// command's time. Numbers are written by std::to_chars, which gives printf's %.*g bytes exactly.
class RowWriter {
public:
    explicit RowWriter(std::ostream& out) : m_out(out) { m_text.reserve(kBlock + 256); }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    ~RowWriter() { Flush(); }

    void Text(const std::string& text) { m_text += text; }
    void Char(char c) { m_text += c; }

    // The text, then spaces up to `width` characters.
    void Cell(const std::string& text, size_t width) {
        m_text += text;
        if (text.size() < width) {
            m_text.append(width - text.size(), ' ');
        }
    }

    // The value as printf's "%.<precision>g" would print it, then spaces up to `width` characters (a
    // left-justified column; 0 for none).
    void Number(double value, int precision, size_t width = 0) {
        char digits[64];
        const std::to_chars_result written =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, precision);
        const auto length = static_cast<size_t>(written.ptr - digits);
        m_text.append(digits, length);
        if (length < width) {
            m_text.append(width - length, ' ');
        }
    }

    // Ends a row, and hands the text over once a block of it has gathered.
    void EndRow() {
        m_text += '\n';
        if (m_text.size() >= kBlock) {
            Flush();
        }
    }

    void Flush() {
        m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        m_text.clear();
    }

private:
    static constexpr size_t kBlock = size_t{1} << 20;
    std::ostream& m_out;
    std::string m_text;
};

void PrintCsv(const std::vector<SpectrumColumnView>& columns, std::ostream& out) {
    RowWriter rows(out);
    rows.Text("frequency_hz");
    for (const SpectrumColumnView& column : columns) {
        rows.Text("," + column.name + "_v");
    }
    rows.EndRow();
    for (size_t k = 0; k < columns.front().size; ++k) {
        rows.Number(static_cast<double>(k) * columns.front().hertzPerPoint, 12);
        for (const SpectrumColumnView& column : columns) {
            rows.Char(',');
            rows.Number(column.At(k), 6);
        }
        rows.EndRow();
    }
}

// `record` names what was transformed, after the frame: empty for the view's spectrum.
void PrintText(const std::string& path, int32_t frame, const std::string& record, int32_t window,
               const std::vector<SpectrumColumnView>& columns, std::ostream& out) {
    const SpectrumColumnView& first = columns.front();
    RowWriter rows(out);
    rows.Text(PrintablePath(path) +
              StringPrintf(", frame %d%s, %s window, %zu points %g Hz apart, amplitudes in volts RMS", frame,
                           record.c_str(), FftWindowName(window).c_str(), first.size, first.hertzPerPoint));
    rows.EndRow();
    rows.Cell("Frequency(Hz)", kTextColumnWidth);
    for (const SpectrumColumnView& column : columns) {
        rows.Cell(column.name + "(V)", kTextColumnWidth);
    }
    rows.EndRow();
    for (size_t k = 0; k < first.size; ++k) {
        rows.Number(static_cast<double>(k) * first.hertzPerPoint, 8, kTextColumnWidth);
        for (const SpectrumColumnView& column : columns) {
            rows.Number(column.At(k), 6, kTextColumnWidth);
        }
        rows.EndRow();
    }
}

// The whole-record spectra of the frame on screen: every channel's, or the one at `position` (from 1). The
// channels must share their length and sample period, so that their points share one frequency column.
bool WholeRecordColumns(WorkspaceSession& session, int32_t position, int32_t window,
                        std::vector<std::unique_ptr<qsd::WholeSpectrum>>& spectra,
                        std::vector<SpectrumColumnView>& columns, std::string& error) {
    const FrameTraces* record = session.Analysis().TimeView().CurrentFrameRecord();
    if (record == nullptr) {
        error = "the frame has no channels";
        return false;
    }
    std::vector<const WDChannel*> channels;
    for (size_t i = 0; i < record->traces.size(); ++i) {
        const WDChannel* channel = record->traces[i].Channel();
        if (channel != nullptr && (position == 0 || static_cast<size_t>(position) == i + 1)) {
            channels.push_back(channel);
        }
    }
    if (channels.empty()) {
        error = "the frame holds no channel";
        return false;
    }
    // Checked before any transform, so that a long record is not transformed in vain. (The channels' scales
    // are checked before this.)
    for (const WDChannel* channel : channels) {
        if (channel->SampleCount() != channels.front()->SampleCount() ||
            channel->Setting().samplePeriod != channels.front()->Setting().samplePeriod) {
            error = "the channels' records differ in length or sample period; choose one with --channel N";
            return false;
        }
    }
    // One transform for the frame: the channels share its plan.
    qsd::WholeSpectrumTransform transform;
    for (const WDChannel* channel : channels) {
        // The spectrum and the traces read the zero code as a signed 16-bit code.
        const auto zero = static_cast<int16_t>(channel->ZeroCode());
        const double voltsPerCode = channel->Setting().voltsPerCode * kVoltsPerMicrovolt;
        auto spectrum = std::make_unique<qsd::WholeSpectrum>();
        if (!transform.Compute(channel->Samples(), channel->SampleCount(), zero, voltsPerCode, window,
                               *spectrum)) {
            error = "the spectrum of " + channel->Name() +
                    " cannot be computed: it has no samples or no volts per code";
            return false;
        }
        const double seconds = channel->Setting().samplePeriod * kSecondsPerPicosecond;
        const double hertzPerPoint = 1.0 / (static_cast<double>(channel->SampleCount()) * seconds);
        columns.push_back({channel->Name(), hertzPerPoint, spectrum->BinCount(), nullptr,
                           spectrum->RmsVolts(), channel->SampleCount()});
        spectra.push_back(std::move(spectrum));
    }
    return true;
}

} // namespace

SpectrumColumn SpectrumColumnOf(const WDChannel& channel) {
    SpectrumColumn column;
    column.name = channel.Name();
    column.hertzPerPoint = channel.Setting().samplePeriod * kHertzPerMicrohertz;
    // The spectrum library and the traces read the zero code as a signed 16-bit code.
    const auto zero = static_cast<int16_t>(channel.ZeroCode());
    const double voltsPerCode = channel.Setting().voltsPerCode * kVoltsPerMicrovolt;
    const int16_t* codes = channel.Samples();
    for (uint32_t k = 0; codes != nullptr && k < channel.SampleCount(); ++k) {
        column.rmsVolts.push_back((static_cast<int32_t>(codes[k]) - zero) * voltsPerCode);
    }
    return column;
}

CLI::App* AddSpectrumCommand(CLI::App& app, SpectrumOptions& options) {
    CLI::App* command = app.add_subcommand(
        "spectrum", "print the spectra of the channels as the spectrum view computes them (1024-point FFT)");
    command->add_option("FILE", options.paths, "the waveform files")->required();
    AddFrameOption(*command, options.common, "the frame to transform");
    AddChannelOption(*command, options.common, "the channel to print alone");
    command->add_option("--window", options.window,
                        "rectangle, hanning, hamming or blackman (default blackman, as the FFT dialog)");
    command->add_flag("--csv", options.csv, "comma-separated values with a header line");
    AddReplayOption(*command, options.common);
    command->add_flag(
        "--full", options.full,
        "transform every sample of each channel (any length) instead of the view's 1024 points");
    AddLanguageOption(*command, options.common);
    return command;
}

bool ComputeFileSpectra(const std::string& path, const SpectrumOptions& options, int32_t window,
                        FileSpectra& result, std::string& error) {
    const CommonOptions& common = options.common;
    const int32_t position = common.channel;
    WorkspaceSession session;
    int32_t channelIndex = -1;
    bool done = session.Load(path, common.replay, error) && session.ShowFrame(common.frame, error) &&
                (position == 0 || session.ChannelIndexAt(position, channelIndex, error));
    // A spectrum needs samples with both scales: amplitudes in volts over a frequency axis. The view's
    // spectra are computed for every channel of the frame, and the workspace refuses them all for one
    // channel without sample period, with its own message, said here as well.
    if (done && !session.CheckSamples(options.full ? position : 0, error)) {
        std::string reason = LoadString(StringId::DataErrorFftDisabled);
        reason.append(" (").append(error).append(")");
        error = std::move(reason);
        done = false;
    }
    if (done && options.full) {
        done = WholeRecordColumns(session, position, window, result.spectra, result.columns, error);
    } else if (done) {
        // The spectrum view is computed for every channel of the frame; a channel is then shown alone.
        done = session.ComputeSpectrum(window, error) && session.SelectChannel(position, error) &&
               CollectColumns(session, channelIndex, position == 0, result.viewColumns, error);
        result.columns = ViewsOf(result.viewColumns);
    }
    return done;
}

int RunSpectrum(SpectrumOptions& options, std::ostream& out, std::ostream& err) {
    if (!CheckCommonOptions(options.common, "spectrum", err)) {
        return 2;
    }
    const CommonOptions& common = options.common;
    int32_t window = 0;
    std::string error;
    if (!ParseWindow(options.window, window, error)) {
        err << "spectrum: --window: " << error << "\n";
        return 2;
    }
    int status = 0;
    bool first = true;
    for (const std::string& path : options.paths) {
        FileSpectra spectra;
        const bool done = ComputeFileSpectra(path, options, window, spectra, error);
        const std::vector<SpectrumColumnView>& columns = spectra.columns;
        if (!done) {
            err << PrintablePath(path) << ": " << error << "\n";
            status = 1;
            continue;
        }
        // Several files give several tables, each after a line naming its file.
        out << (first ? "" : "\n");
        if (options.csv) {
            if (options.paths.size() > 1) {
                out << "# " << PrintablePath(path) << "\n";
            }
            PrintCsv(columns, out);
        } else {
            const std::string record =
                options.full ? StringPrintf(", whole record of %zu samples", columns.front().recordLength)
                             : "";
            PrintText(path, common.frame, record, window, columns, out);
        }
        out.flush();
        first = false;
    }
    return status;
}
