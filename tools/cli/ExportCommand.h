#pragma once

#include "CommonOptions.h"

#include "dsp/MeasureGate.h"
#include "export/CsvExportRequest.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

// What `scopeline-cli export` was asked for.
struct ExportOptions {
    std::vector<std::string> paths;
    std::string output;             // a file, a folder for timestamp names, or "-" for standard output
    CommonOptions common;           // --frame, --replay, --lang
    std::string channels = "all";   // "all" or channel numbers "1,3" (CH1, CH3)
    bool time = false;              // a time column before each value column
    bool timeZeroMiddle = false;    // times count from the middle sample
    bool allFrames = false;         // every frame into one file, a "frame" column first
    std::string formatText = "csv"; // --format: csv, hdf5 or npy, as typed until checked
    ExportFormat format = ExportFormat::Csv;
    // --between T1,T2: only the samples in that stretch; as typed until checked.
    std::string betweenText;
    CLI::Option* betweenOption = nullptr;
    std::optional<TimeGate> range; // checked
    bool compress = false;         // HDF5: gzip chunks
    bool volts = false;            // NumPy: float32 volts instead of int16 codes
    // --jobs N: files exported on N threads; as typed until checked, 0 (not given) one file at a time.
    std::string jobsText;
    CLI::Option* jobsOption = nullptr;
    uint32_t jobs = 0; // checked
};

// Adds the `export` subcommand with its options bound to `options`.
CLI::App* AddExportCommand(CLI::App& app, ExportOptions& options);

// Parses "all" (empty result) or a comma-separated list of channel numbers from 1 into zero-based indices.
bool ParseChannelNumbers(const std::string& text, std::vector<int>& indices, std::string& error);

// Exports every file as the export dialog would (or every frame with allFrames), in the format the options
// name (CSV, an HDF5 file, or a folder of NumPy files), printing each written path on `out` (or, for "-", the
// one file's CSV itself). The number format follows the application's
// start-up rules for the environment's language. With --jobs N the files are exported on N threads: the
// lines come out in the order of the arguments, and where names collide the numbered names ("_2", "_3")
// go to the files in that order, as with one job. A file that fails is named on `err` with the reason and the
// others still run; returns the exit status (0 all exported, 1 any file failed, 2 the options cannot be
// used).
// `written`, when given, receives the paths written as they are (standard output prints them escaped).
int RunExport(ExportOptions& options, std::ostream& out, std::ostream& err,
              std::vector<std::string>* written = nullptr);
