#pragma once

#include <string>

class FrameStatisticsTable;
class UserMessages;

// Writes the statistics page's CSV (FrameStatisticsTable::CsvText, `file` in its first column) to `path` as
// the CSV export writes its files: never over an existing file (the first free "_2", "_3", ... name before
// the extension instead), through a temporary file that takes the name only when complete, nothing left
// behind on failure. Failures are reported through `messages` as the export reports them. The name the file
// received, or empty on failure.
std::string SaveStatisticsCsv(const FrameStatisticsTable& table, const std::string& file,
                              const std::string& path, UserMessages& messages);
