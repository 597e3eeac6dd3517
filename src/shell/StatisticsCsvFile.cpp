#include "shell/StatisticsCsvFile.h"

#include "export/AtomicFileWriter.h"
#include "shell/FrameStatisticsTable.h"

std::string SaveStatisticsCsv(const FrameStatisticsTable& table, const std::string& file,
                              const std::string& path, UserMessages& messages) {
    AtomicFileWriter writer(messages);
    if (!writer.Open(path) || !writer.Append(table.CsvText(file)) || !writer.Commit()) {
        return std::string();
    }
    return writer.CommittedPath();
}
