#pragma once

#include "CommonOptions.h"

#include "dsp/MeasureResult.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// What `scopeline-cli measure` was asked for.
struct MeasureOptions {
    std::vector<std::string> paths;
    CommonOptions common; // --frame, --channel, --replay, --lang
    bool json = false;    // one JSON document per file, one per line
};

// Adds the `measure` subcommand with its options bound to `options`.
CLI::App* AddMeasureCommand(CLI::App& app, MeasureOptions& options);

// A measured value in its unit kind's base unit (V, s, Hz, %, ...): the value times the factor of the
// prefix its unit text carries ("mV": 1e-3, "kHz": 1e3; "%" and "°" take none). `base` receives the unit
// kind's text; nothing (and `base` empty) when the unit text is not one the library gives.
std::optional<double> BaseUnitValue(float value, const std::string& unit, std::string& base);

// One file's measurements as `measure --json` prints them: {"file", "fileEscaped", "frame", "channels":
// [{"name", "index", "measurements": [{"id", "name", "value", "unit", "text"}]}]}; "value" is null for an
// invalid result. "fileEscaped" is the path as the plain output prints it (PrintablePath), for paths that
// are not UTF-8.
nlohmann::ordered_json MeasureJson(const std::string& path, int32_t frame, const MeasureResultMap& results);

// Measures every file as the measurement dialog shows it and prints the tables (or JSON lines) to `out`.
// A file that fails is named on `err` with the reason and the others still run; returns the exit status
// (0 all measured, 1 any file failed, 2 the options cannot be used).
int RunMeasure(MeasureOptions& options, std::ostream& out, std::ostream& err);
