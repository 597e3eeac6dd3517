#pragma once

#include "CommonOptions.h"

#include "loader/FileLoader.h"

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

// What `scopeline-cli info` was asked for.
struct InfoOptions {
    std::string path;
    bool json = false;    // one JSON document instead of text
    bool codes = false;   // JSON only: every channel also lists its sample codes
    CommonOptions common; // --replay (Borrow storage instead of Copy), --lang
};

// Adds the `info` subcommand with its options bound to `options`.
CLI::App* AddInfoCommand(CLI::App& app, InfoOptions& options);

// Writes the loaded file as the JSON document `info --json` prints: "file" with the file information (and
// "pathEscaped", the path as the plain output prints it) and "frames" with each frame's number, its settings
// rows and its channels (with "codes" when asked). A scale the file does not give ("voltsPerCode",
// "samplePeriod") is null. The document goes out as it is produced, frame by frame, so its size costs no
// memory.
void WriteInfoJson(const LoadedWaveform& loaded, const std::string& path, bool withCodes, std::ostream& out);

// Loads the file and prints its information to `out`. A load failure is named on `err` with the reason; a
// channel whose file gives no voltage scale or no sample period is loaded as the application loads it, and
// named on `err` as a warning. Returns the process exit status.
int RunInfo(InfoOptions& options, std::ostream& out, std::ostream& err);
