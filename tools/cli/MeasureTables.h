#pragma once

#include "dsp/FrameMeasurement.h"
#include "dsp/FrameStatistics.h"
#include "dsp/MeasureResult.h"
#include "export/MeasureCsv.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Columns a text takes in a terminal (East Asian characters take two), and the text padded to `width`
// columns followed by the two blanks between columns: the plain tables' layout.
size_t DisplayWidth(const std::string& text);
std::string PadTo(const std::string& text, size_t width);

// How `scopeline-cli measure` prints the measurements of every frame and their statistics.
enum class MeasureFormat { Plain, Json, Csv };

// One file's measurements of every frame, with what the printing needs beside the table.
struct FileFrameMeasurements {
    std::string path;
    const FrameMeasureTable* table = nullptr; // complete
    std::vector<std::string> channelNames;    // the name of each of the table's channels
    size_t currentFrame = 0;                  // the frame --frame names, from 0
    std::optional<TimeGate> gate;             // --between
};

// One row per frame, channel and parameter: JSON lines {"file", "frame", "channel", "id", "name", "value",
// "unit"}, CSV rows of the same columns (no header), or a plain table headed by the file.
void PrintFrameRows(const FileFrameMeasurements& file, MeasureFormat format, std::ostream& out);

// The rows of the frame on screen from the workspace's result map (`measure --csv` without --all-frames):
// the same columns, frame `frame` (from 1).
void PrintResultMapRows(const std::string& path, int32_t frame, const MeasureResultMap& results,
                        std::ostream& out);

// One row per channel and parameter: JSON lines {"file", "channel", "id", "name", "unit", "current", "min",
// "max", "mean", "std", "count", "invalid", "min_frame", "max_frame"}, CSV rows of the same columns (no
// header), or a plain table per channel headed by the file.
void PrintStatistics(const FileFrameMeasurements& file, const std::vector<ParameterStatistics>& statistics,
                     MeasureFormat format, std::ostream& out);
