#include "ExportCommand.h"

#include "ArgumentParsing.h"
#include "FileJobs.h"
#include "LoadErrors.h"
#include "OutputTarget.h"
#include "PathText.h"
#include "WorkspaceSession.h"

#include "appcore/Environment.h"
#include "appcore/NumberLocale.h"
#include "export/CsvExport.h"
#include "export/Export.h"
#include "export/ExportFileName.h"
#include "loader/FileLoader.h"
#include "platform/StringTable.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>

namespace {

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The failure of an export in words; file failures carry the system's reason the workspace recorded, a
// missing scale the channel and the file's field.
std::string FailureText(const ExportResult& result, const CsvExportRequest& request,
                        const RecordingUserMessages& messages) {
    if (result.failure == ExportFailure::File && !messages.FileFailures().empty()) {
        const auto& failure = messages.FileFailures().back();
        return ExportFailureText(result.failure) + " (" + PrintablePath(failure.path) + ": " +
               failure.reason + ")";
    }
    std::string text = result.detail.empty() ? ExportFailureText(result.failure) : result.detail;
    if (result.failure == ExportFailure::NoSamples && request.range) {
        text = LoadString(StringId::RangeHoldsNoSamples); // the range's doing, not the channels'
    }
    if (result.frame >= 0) {
        text += " (frame " + std::to_string(result.frame + 1) + ")";
    }
    return text;
}

CsvExportRequest MakeRequest(const std::string& target, const ExportOptions& options,
                             const std::vector<int>& channels) {
    CsvExportRequest request;
    request.path = target;
    if (IsStandardOutput(target)) {
        request.streamFd = STDOUT_FILENO;
    }
    request.exportTime = options.time;
    request.timeZeroMiddle = options.timeZeroMiddle;
    request.numbers = ProcessNumberFormat();
    request.channels.insert(channels.begin(), channels.end());
    request.format = options.format;
    request.range = options.range;
    request.compress = options.compress;
    request.volts = options.volts;
    return request;
}

// The frame the options name, shown in the workspace as the application shows it, exported as the dialog
// exports it.
ExportResult ExportOneFrame(const std::string& path, const std::string& target, const ExportOptions& options,
                            const std::vector<int>& channels, const std::function<void()>& beforeNaming,
                            std::string& error) {
    WorkspaceSession session;
    if (!session.Load(path, options.common.replay, error) ||
        !session.ShowFrame(options.common.frame, error)) {
        return ExportResult{ExportFailure::NoFrame, {}, 0, -1, {}};
    }
    CsvExportRequest request = MakeRequest(target, options, channels);
    request.beforeNaming = beforeNaming;
    if (channels.empty()) {
        request.channels = session.Analysis().GetChannelIds();
    }
    RecordingUserMessages messages;
    const ExportResult result = ExportViewFile(session.Analysis().TimeView(), request, messages);
    if (!result.Ok()) {
        error = FailureText(result, request, messages);
    }
    return result;
}

// Every frame, straight from the loaded document: no view is built, so memory stays that of the file.
ExportResult ExportAllFrames(const std::string& path, const std::string& target, const ExportOptions& options,
                             const std::vector<int>& channels, const std::function<void()>& beforeNaming,
                             std::string& error) {
    LoadedWaveform loaded;
    if (!LoadQuietly(loaded, path, options.common.replay, error)) {
        return ExportResult{ExportFailure::NoFrame, {}, 0, -1, {}};
    }
    CsvExportRequest request = MakeRequest(target, options, channels);
    request.beforeNaming = beforeNaming;
    if (channels.empty()) {
        // Every channel any frame holds (a screen image's traces are numbered by these channels too).
        for (const WDFrame& frame : loaded.document.frames) {
            for (const WDChannel& channel : frame.channels) {
                request.channels.insert(channel.Index());
            }
        }
    }
    RecordingUserMessages messages;
    const ExportResult result =
        ExportAllFramesFile(loaded.document, options.common.replay, request, messages);
    if (!result.Ok()) {
        error = FailureText(result, request, messages);
    }
    return result;
}

// Where the files go, as the options name it.
struct ExportTargets {
    bool toStandardOutput = false;
    bool toFolder = false;
};

// What one file's export printed, made on any thread and printed later in the order of the arguments.
struct ExportedFile {
    bool ok = false;
    std::string line;    // the written path for standard output
    std::string path;    // the written path itself
    std::string failure; // the line for standard error
};

// Exports the file at `index` of the arguments. The file takes its name only once every earlier file has
// taken its own (or failed): `turns` keeps the numbered names in the order of the arguments.
ExportedFile ExportFile(size_t index, const ExportOptions& options, const ExportTargets& targets,
                        const std::vector<int>& channels, OrderedTurns& turns) {
    // Done however the export ends, so that the later files' turns come.
    struct TurnDone {
        OrderedTurns& turns;
        size_t index;
        ~TurnDone() { turns.Done(index); }
    } done{turns, index};
    const std::string& path = options.paths[index];
    ExportedFile exported;
    const std::string target =
        targets.toStandardOutput ? std::string("-")
        : targets.toFolder ? PathInFolder(options.output, ExportFileName(CurrentLocalTime(), options.format))
                           : options.output;
    std::string missing;
    if (!targets.toStandardOutput && FolderMissing(target, missing)) {
        exported.failure = PrintablePath(path) + ": " + ExportFailureText(ExportFailure::File) + " (" +
                           PrintablePath(target) + ": " + missing + ")\n";
        return exported;
    }
    const std::function<void()> beforeNaming = [&turns, index] { turns.Wait(index); };
    std::string error;
    const ExportResult result = options.allFrames
                                    ? ExportAllFrames(path, target, options, channels, beforeNaming, error)
                                    : ExportOneFrame(path, target, options, channels, beforeNaming, error);
    if (!result.Ok()) {
        exported.failure = PrintablePath(path) + ": " + error + "\n";
        return exported;
    }
    exported.ok = true;
    if (!targets.toStandardOutput) {
        exported.line = PrintablePath(result.path) + "\n";
        exported.path = result.path;
    }
    return exported;
}

// Checks --format, --between, --compress and --volts; false with the message on `err`.
bool CheckFormatOptions(ExportOptions& options, std::ostream& err) {
    if (options.formatText == "csv") {
        options.format = ExportFormat::Csv;
    } else if (options.formatText == "hdf5") {
        options.format = ExportFormat::Hdf5;
    } else if (options.formatText == "npy") {
        options.format = ExportFormat::Npy;
    } else {
        err << "export: --format: " << QuotedText(options.formatText)
            << " is not a format (csv, hdf5 or npy)\n";
        return false;
    }
    if (options.compress && options.format != ExportFormat::Hdf5) {
        err << "export: --compress: only HDF5 files are compressed (--format hdf5)\n";
        return false;
    }
    if (options.volts && options.format != ExportFormat::Npy) {
        err << "export: --volts: only NumPy exports hold volts instead of codes (--format npy)\n";
        return false;
    }
    if (options.betweenOption != nullptr && options.betweenOption->count() > 0) {
        TimeGate gate;
        std::string error;
        if (!ParseTimeGate(options.betweenText, gate, error)) {
            err << "export: --between: " << error << "\n";
            return false;
        }
        // Replay data too, as the application's zoom window offers it: row r of the merged envelope lies at
        // r x the sample period, as the CSV's time column places it.
        options.range = gate;
    }
    return true;
}

} // namespace

CLI::App* AddExportCommand(CLI::App& app, ExportOptions& options) {
    CLI::App* command = app.add_subcommand(
        "export",
        "write a frame (or every frame) of waveform files as CSV, HDF5 or NumPy files, as the export "
        "dialog does");
    command->add_option("FILE", options.paths, "the waveform files")->required();
    command
        ->add_option(
            "-o,--output", options.output,
            "the file to write (a folder for npy), a folder where each file gets a timestamp name, or - "
            "for standard output (csv only)")
        ->required();
    AddFrameOption(*command, options.common, "the frame to export");
    command->add_option("--channels", options.channels, "all (default) or channel numbers such as 1,3");
    command->add_flag("--time", options.time, "write a time column (microseconds) before each channel");
    command->add_flag("--time-zero-middle", options.timeZeroMiddle,
                      "with --time: count times from the middle sample");
    AddReplayOption(*command, options.common);
    command->add_flag("--all-frames", options.allFrames,
                      "every frame of the file into one CSV, a frame column first (streamed)");
    command->add_option(
        "--format", options.formatText,
        "csv (default: text, as the instrument's software wrote), hdf5 (one .h5 file) or npy (a "
        "folder of .npy files and metadata.json); see the README for their layout");
    options.betweenOption = command->add_option("--between", options.betweenText,
                                                "only the samples between T1,T2 (seconds from the record's "
                                                "first sample: 1m,2.5m), every one of them");
    command->add_flag("--compress", options.compress, "with --format hdf5: gzip-compressed chunks (level 4)");
    command->add_flag("--volts", options.volts, "with --format npy: float32 volts instead of int16 codes");
    options.jobsOption = command->add_option(
        "--jobs", options.jobsText,
        "N files exported side by side (default: one at a time); the output is that of --jobs 1");
    AddLanguageOption(*command, options.common);
    return command;
}

bool ParseChannelNumbers(const std::string& text, std::vector<int>& indices, std::string& error) {
    indices.clear();
    if (text == "all") {
        return true;
    }
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || end == item.c_str() || *end != '\0' || errno != 0 || number < 1 || number > 256) {
            error = QuotedText(item) + " is not a channel number (1 for CH1)";
            return false;
        }
        indices.push_back(int(number - 1));
    }
    if (indices.empty()) {
        error = "no channel named";
        return false;
    }
    return true;
}

int RunExport(ExportOptions& options, std::ostream& out, std::ostream& err,
              std::vector<std::string>* written) {
    if (!CheckCommonOptions(options.common, "export", err)) {
        return 2;
    }
    std::vector<int> channels;
    std::string error;
    if (!ParseChannelNumbers(options.channels, channels, error)) {
        err << "export: --channels: " << error << "\n";
        return 2;
    }
    if (options.jobsOption != nullptr && options.jobsOption->count() > 0 &&
        !ParseJobs(options.jobsText, options.jobs, error)) {
        err << "export: --jobs: " << error << "\n";
        return 2;
    }
    if (!CheckFormatOptions(options, err)) {
        return 2;
    }
    if (options.allFrames && options.common.FrameGiven()) {
        err << "export: --frame: --all-frames writes every frame; give one of the two\n";
        return 2;
    }
    const bool toStandardOutput = IsStandardOutput(options.output);
    if (toStandardOutput && options.format != ExportFormat::Csv) {
        err << "export: -o -: standard output takes CSV only; name a file or folder for "
            << options.formatText << "\n";
        return 2;
    }
    if (toStandardOutput && options.paths.size() > 1) {
        err << "export: -o -: standard output takes the CSV of one file; name a folder for several\n";
        return 2;
    }
    // A NumPy export is itself a folder: -o names it unless it exists, in which case the export goes inside
    // with a timestamp name (as a file export into an existing folder does).
    const bool toFolder = !toStandardOutput && IsFolder(options.output);
    // A name ending in "/" means a folder: when it is missing, each file says so.
    const bool namesFolder = !options.output.empty() && options.output.back() == '/';
    if (!toFolder && !toStandardOutput && !namesFolder && options.paths.size() > 1) {
        err << "export: " << PrintablePath(options.output) << ": several files need -o to name a folder\n";
        return 2;
    }
    // The number format of the application on this system: decimal comma and quoted numbers on Portuguese
    // systems.
    const int mode = PortugueseModeOf(SystemLanguageId(ProcessEnvironment()));
    SetPortugueseMode(mode);
    ApplyNumberFormat(mode);

    int status = 0;
    OrderedTurns turns(options.paths.size());
    const ExportTargets targets{toStandardOutput, toFolder};
    RunInOrder<ExportedFile>(
        options.paths.size(), ShareJobs(options.jobs, options.paths.size()).fileThreads,
        [&](size_t index) { return ExportFile(index, options, targets, channels, turns); },
        [&](size_t /*index*/, ExportedFile& exported) {
            if (!exported.ok) {
                err << exported.failure;
                err.flush();
                status = 1;
                return;
            }
            out << exported.line;
            out.flush();
            if (written != nullptr && !exported.path.empty()) {
                written->push_back(exported.path);
            }
        });
    return status;
}
