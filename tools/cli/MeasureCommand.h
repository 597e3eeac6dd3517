#pragma once

#include "CommonOptions.h"

#include "dsp/FrameMeasurement.h"
#include "dsp/FrameStatistics.h"
#include "dsp/MeasureGate.h"
#include "dsp/MeasureResult.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

class WorkspaceSession;

// What `scopeline-cli measure` was asked for.
struct MeasureOptions {
    std::vector<std::string> paths;
    CommonOptions common; // --frame, --channel, --replay, --lang
    bool json = false; // one JSON document per file, one per line (with --all-frames or --stats: JSON lines)
    bool csv = false;  // CSV rows with a header line
    bool allFrames = false; // one row per frame, channel and parameter
    bool stats = false;     // the statistics over every frame
    // --between T1,T2: as typed until checked.
    std::string betweenText;
    CLI::Option* betweenOption = nullptr;
    std::optional<TimeGate> gate; // checked
    // --jobs N: as typed until checked; shared between the files and the frames of each (ShareJobs); 0 (not
    // given): files one at a time, frames on every core.
    std::string jobsText;
    CLI::Option* jobsOption = nullptr;
    uint32_t jobs = 0; // checked
};

// Adds the `measure` subcommand with its options bound to `options`.
CLI::App* AddMeasureCommand(CLI::App& app, MeasureOptions& options);

// One file's measurements as `measure --json` prints them: {"file", "fileEscaped", "frame", "channels":
// [{"name", "index", "measurements": [{"id", "name", "value", "unit", "text"}]}]}; "value" is null for an
// invalid result. "fileEscaped" is the path as the plain output prints it (PrintablePath), for paths that
// are not UTF-8.
nlohmann::ordered_json MeasureJson(const std::string& path, int32_t frame, const MeasureResultMap& results);

// The frame on screen of the session measured as the dialog measures it (between the times of --between),
// or null with the reason.
const MeasureResultMap* MeasureFrameOnScreen(WorkspaceSession& session, const MeasureOptions& options,
                                             std::string& error);

// What a file gives for --all-frames and --stats.
struct FrameResults {
    FrameMeasureTable table;
    std::vector<std::string> channelNames;
    std::vector<ParameterStatistics> statistics; // with options.common.frame as the current frame
};

// Every frame of the session's file measured as the frame on screen is (--between, --jobs and the current
// frame from `options`); false with the reason.
bool MeasureEveryFrame(WorkspaceSession& session, const MeasureOptions& options, FrameResults& results,
                       std::string& error);
// The same with the frames measured on `jobs` worker threads (0 every core) whatever options.jobs says: the
// share of the threads one of several files side by side gets.
bool MeasureEveryFrame(WorkspaceSession& session, const MeasureOptions& options, uint32_t jobs,
                       FrameResults& results, std::string& error);

// Measures every file as the measurement dialog shows it and prints the tables (or JSON lines) to `out`;
// with --all-frames or --stats every frame of each file. With --jobs N the files are measured side by side
// (see ShareJobs) and printed in the order of the arguments, the same bytes as with one job. A file that
// fails is named on `err` with the reason and the others still run; returns the exit status (0 all
// measured, 1 any file failed, 2 the options cannot be used).
int RunMeasure(MeasureOptions& options, std::ostream& out, std::ostream& err);
