#include "MeasureCommand.h"

#include "ArgumentParsing.h"
#include "FileJobs.h"
#include "MeasureTables.h"
#include "PathText.h"
#include "WorkspaceSession.h"

#include "dsp/FrameMeasurement.h"
#include "dsp/FrameStatistics.h"
#include "dsp/MeasureValue.h"
#include "model/WDChannel.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <ostream>
#include <sstream>

namespace {

// The measurement dialog's cell text: two decimals and the unit, or "--" without a value.
std::string CellText(const MeasureResult& result) {
    return result.valid ? StringPrintf("%0.2f%s", result.value, result.unit.c_str()) : "--";
}

// `caption` follows the frame number on the file's line (the gate).
void PrintTables(const std::string& path, int32_t frame, const MeasureResultMap& results, std::ostream& out,
                 const std::string& caption) {
    out << PrintablePath(path) << StringPrintf(", frame %d", frame) << caption << "\n";
    size_t nameWidth = DisplayWidth(LoadString(StringId::ParamHeading));
    for (const auto& [channel, measured] : results) {
        for (const MeasureResult& result : measured) {
            nameWidth = std::max(nameWidth, DisplayWidth(MeasureParamName(result.code)));
        }
    }
    const size_t numberWidth = std::max<size_t>(3, DisplayWidth(LoadString(StringId::NumberHeading)));
    for (const auto& [channel, measured] : results) {
        out << "\n" << channel->Name() << "\n";
        out << PadTo(LoadString(StringId::NumberHeading), numberWidth)
            << PadTo(LoadString(StringId::ParamHeading), nameWidth) << LoadString(StringId::ValueHeading)
            << "\n";
        // Lines are numbered from 0, as the measurement dialog numbers them.
        for (size_t i = 0; i < measured.size(); ++i) {
            out << PadTo(std::to_string(i), numberWidth)
                << PadTo(MeasureParamName(measured[i].code), nameWidth) << CellText(measured[i]) << "\n";
        }
    }
}

} // namespace

nlohmann::ordered_json MeasureJson(const std::string& path, int32_t frame, const MeasureResultMap& results) {
    nlohmann::ordered_json channels = nlohmann::ordered_json::array();
    for (const auto& [channel, measured] : results) {
        nlohmann::ordered_json measurements = nlohmann::ordered_json::array();
        for (const MeasureResult& result : measured) {
            std::string base;
            const std::optional<double> value = MeasureBaseValue(result, base);
            nlohmann::ordered_json entry;
            entry["id"] = result.code;
            entry["name"] = MeasureParamName(result.code);
            entry["value"] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
            entry["unit"] = base;
            entry["text"] = CellText(result);
            measurements.push_back(std::move(entry));
        }
        nlohmann::ordered_json entry;
        entry["name"] = channel->Name();
        entry["index"] = channel->Index();
        entry["measurements"] = std::move(measurements);
        channels.push_back(std::move(entry));
    }
    nlohmann::ordered_json json;
    json["file"] = path;
    json["fileEscaped"] = PrintablePath(path);
    json["frame"] = frame;
    json["channels"] = std::move(channels);
    return json;
}

CLI::App* AddMeasureCommand(CLI::App& app, MeasureOptions& options) {
    CLI::App* command =
        app.add_subcommand("measure", "print the 27 automatic measurements of the channels shown");
    command->add_option("FILE", options.paths, "the waveform files")->required();
    AddFrameOption(*command, options.common, "the frame to measure (with --stats: the current one)");
    AddChannelOption(*command, options.common, "the channel to measure alone");
    command->add_flag("--json", options.json,
                      "JSON lines: a document per file (per row with --all-frames, --stats)");
    command->add_flag("--csv", options.csv, "CSV rows with a header line");
    command->add_flag("--all-frames", options.allFrames, "a row per frame, channel and parameter");
    command->add_flag("--stats", options.stats, "the statistics of each parameter over every frame");
    options.betweenOption = command->add_option("--between", options.betweenText,
                                                "only the samples between T1,T2 (seconds: 1m,2.5m)");
    options.jobsOption = command->add_option(
        "--jobs", options.jobsText,
        "N threads: files on min(N, files), each file's frames on N / those (default: files one at a time, "
        "frames on all cores); the output is that of --jobs 1");
    AddReplayOption(*command, options.common);
    AddLanguageOption(*command, options.common);
    return command;
}

namespace {

// Checks the options of this command beyond the shared ones; false with the message on `err`.
bool CheckMeasureOptions(MeasureOptions& options, std::ostream& err) {
    std::string error;
    if (options.json && options.csv) {
        err << "measure: --json and --csv cannot be given together\n";
        return false;
    }
    if (options.betweenOption != nullptr && options.betweenOption->count() > 0) {
        TimeGate gate;
        if (!ParseTimeGate(options.betweenText, gate, error)) {
            err << "measure: --between: " << error << "\n";
            return false;
        }
        // The replay layout holds two envelope halves, not samples in time, and the application shows no
        // cursors on it.
        if (options.common.replay) {
            err << "measure: " << ReplayRefusal("--between") << "\n";
            return false;
        }
        options.gate = gate;
    }
    if (options.jobsOption != nullptr && options.jobsOption->count() > 0 &&
        !ParseJobs(options.jobsText, options.jobs, error)) {
        err << "measure: --jobs: " << error << "\n";
        return false;
    }
    return true;
}

MeasureFormat FormatOf(const MeasureOptions& options) {
    return options.json ? MeasureFormat::Json : options.csv ? MeasureFormat::Csv : MeasureFormat::Plain;
}

} // namespace

const MeasureResultMap* MeasureFrameOnScreen(WorkspaceSession& session, const MeasureOptions& options,
                                             std::string& error) {
    if (!options.gate) {
        const MeasureResultMap* results = session.Analysis().MeasureParameters();
        if (results == nullptr) {
            error = "nothing to measure";
        }
        return results;
    }
    const GatedMeasureResult gated = session.Analysis().MeasureParametersBetween(*options.gate);
    if (gated.results == nullptr) {
        error = gated.reason;
    }
    return gated.results;
}

bool MeasureEveryFrame(WorkspaceSession& session, const MeasureOptions& options, FrameResults& results,
                       std::string& error) {
    return MeasureEveryFrame(session, options, options.jobs, results, error);
}

bool MeasureEveryFrame(WorkspaceSession& session, const MeasureOptions& options, uint32_t jobs,
                       FrameResults& results, std::string& error) {
    WaveformAnalysis& analysis = session.Analysis();
    // The gate must fit the frame on screen, as it must for the dialog; a frame whose record it does not
    // fit has no values there.
    if (options.gate && MeasureFrameOnScreen(session, options, error) == nullptr) {
        return false;
    }
    FrameMeasureRequest request;
    request.channels = analysis.MeasuredChannelIndices();
    request.gate = options.gate;
    request.jobs = jobs;
    results.table = MeasureFrames(analysis.Alg(), analysis.Document(), request);
    if (!results.table.IsComplete()) {
        error = "the measurement of every frame failed: " + results.table.failure;
        return false;
    }
    results.channelNames = analysis.MeasuredChannelNames();
    const std::optional<std::vector<ParameterStatistics>> statistics =
        ComputeFrameStatistics(results.table, static_cast<size_t>(options.common.frame - 1));
    if (statistics) {
        results.statistics = *statistics;
    }
    return true;
}

namespace {

// What one file gives, made on any thread and printed later in the order of the arguments: the text of the
// frame on screen's tables, or with --all-frames or --stats the values of every frame (printed only then:
// they take far less room than their text), or the line that says why it failed.
struct MeasuredFile {
    bool ok = false;
    std::string failure; // the line for standard error
    std::string tables;  // the frame on screen: tables, JSON document or CSV rows
    FrameResults frames; // with --all-frames or --stats
};

MeasuredFile MeasureFile(const std::string& path, const MeasureOptions& options, uint32_t frameJobs) {
    const CommonOptions& common = options.common;
    const MeasureFormat format = FormatOf(options);
    MeasuredFile measured;
    std::string error;
    const auto failed = [&] {
        measured.failure = PrintablePath(path) + ": " + error + "\n";
        return measured;
    };
    WorkspaceSession session;
    // Measurements are values in volts and seconds: a channel without samples or without its scales has none
    // to give.
    if (!(session.Load(path, common.replay, error) && session.ShowFrame(common.frame, error) &&
          session.CheckSamples(common.channel, error) && session.SelectChannel(common.channel, error))) {
        return failed();
    }
    if (!options.allFrames && !options.stats) {
        std::ostringstream rows;
        const MeasureResultMap* results = MeasureFrameOnScreen(session, options, error);
        if (results == nullptr) {
            return failed();
        }
        if (format == MeasureFormat::Json) {
            rows << MeasureJson(path, common.frame, *results)
                        .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                 << "\n";
        } else if (format == MeasureFormat::Csv) {
            PrintResultMapRows(path, common.frame, *results, rows);
        } else {
            PrintTables(path, common.frame, *results, rows,
                        options.gate
                            ? StringPrintf(", between %gs and %gs", options.gate->start, options.gate->end)
                            : std::string());
        }
        measured.ok = true;
        measured.tables = rows.str();
        return measured;
    }
    if (!MeasureEveryFrame(session, options, frameJobs, measured.frames, error)) {
        return failed();
    }
    measured.ok = true;
    return measured;
}

} // namespace

int RunMeasure(MeasureOptions& options, std::ostream& out, std::ostream& err) {
    if (!CheckCommonOptions(options.common, "measure", err) || !CheckMeasureOptions(options, err)) {
        return 2;
    }
    const MeasureFormat format = FormatOf(options);
    const bool everyFrame = options.allFrames || options.stats;
    const JobShare share = ShareJobs(options.jobs, options.paths.size());
    int status = 0;
    bool first = true;
    bool rowsHeader = false;
    bool statisticsHeader = false;
    // CSV with both tables: the rows of every file make one table, the statistics (kept meanwhile) the next.
    std::string laterStatistics;
    const auto rowsCsvHeader = [&] {
        if (format == MeasureFormat::Csv && !rowsHeader) {
            out << FrameRowsCsvHeader();
            rowsHeader = true;
        }
    };
    // Each file is measured on a worker and printed here, in the order of the arguments; the separators and
    // CSV headers depend on the files before, so they are added only now.
    const auto print = [&](size_t index, MeasuredFile& measured) {
        if (!measured.ok) {
            err << measured.failure;
            err.flush();
            status = 1;
            return;
        }
        if (!everyFrame) {
            if (format == MeasureFormat::Csv) {
                rowsCsvHeader();
            } else if (format == MeasureFormat::Plain) {
                out << (first ? "" : "\n");
            }
            out << measured.tables;
            out.flush();
            first = false;
            return;
        }
        const FrameResults& results = measured.frames;
        const FileFrameMeasurements file{options.paths[index], &results.table, results.channelNames,
                                         static_cast<size_t>(options.common.frame - 1), options.gate};
        if (options.allFrames) {
            out << (format == MeasureFormat::Plain && !first ? "\n" : "");
            rowsCsvHeader();
            PrintFrameRows(file, format, out);
        }
        if (options.stats) {
            if (format == MeasureFormat::Csv && options.allFrames) {
                std::ostringstream kept;
                PrintStatistics(file, results.statistics, format, kept);
                laterStatistics += kept.str();
            } else {
                if (format == MeasureFormat::Csv && !statisticsHeader) {
                    out << StatisticsCsvHeader();
                    statisticsHeader = true;
                }
                out << (format == MeasureFormat::Plain && (!first || options.allFrames) ? "\n" : "");
                PrintStatistics(file, results.statistics, format, out);
            }
        }
        out.flush();
        first = false;
    };
    RunInOrder<MeasuredFile>(
        options.paths.size(), share.fileThreads,
        [&](size_t index) { return MeasureFile(options.paths[index], options, share.frameThreads); }, print);
    if (!laterStatistics.empty()) {
        out << "\n" << StatisticsCsvHeader() << laterStatistics;
        out.flush();
    }
    return status;
}
