/*
 * Builds the name and path of an export file from the local clock. CurrentLocalTime reads the
 * system clock into a LocalTime, ExportFileName spells that moment with an extension chosen by the
 * format, and PathInFolder puts the result into the dialog's folder.
 */
#include "export/ExportFileName.h"

#include "platform/StringPrintf.h"

#include <ctime>

LocalTime CurrentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    LocalTime time;
    // When localtime_r fails, the LocalTime keeps its defaults from the header, 1970-01-01
    // 00:00:00.
    if (::localtime_r(&now, &parts) != nullptr) {
        // The tm fields count years from 1900 and months from 0, so a tm_year of 118 and a tm_mon
        // of 4 become 2018 and 5.
        time.year = parts.tm_year + 1900;
        time.month = parts.tm_mon + 1;
        time.day = parts.tm_mday;
        time.hour = parts.tm_hour;
        time.minute = parts.tm_min;
        time.second = parts.tm_sec;
    }
    return time;
}

std::string ExportFileName(const LocalTime& time) {
    return ExportFileName(time, ExportFormat::Csv);
}

std::string ExportFileName(const LocalTime& time, ExportFormat format) {
    const char* extension = "";
    switch (format) {
    case ExportFormat::Csv:
        extension = ".csv";
        break;
    case ExportFormat::Hdf5:
        extension = ".h5";
        break;
    // NumPy leaves the extension empty, so its name is the bare "WAV_…".
    case ExportFormat::Npy:
        break;
    }
    return StringPrintf("WAV_%d%d%d%d%d%d%s", time.year, time.month, time.day, time.hour, time.minute,
                        time.second, extension);
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}
