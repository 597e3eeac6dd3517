#pragma once

#include "export/CsvExportRequest.h" // ExportFormat
#include "platform/PathNames.h"      // NumberedPath

#include <string>

// A moment of the local calendar, as the export's file name spells it.
struct LocalTime {
    int year = 1970;
    int month = 1; // 1 … 12
    int day = 1;   // 1 … 31
    int hour = 0;  // 0 … 23
    int minute = 0;
    int second = 0;
};

// The current local time of the system clock.
LocalTime CurrentLocalTime();

// "WAV_%d%d%d%d%d%d.csv" with year, month, day, hour, minute and second, without leading zeros: 10 May 2018,
// 09:05:03 gives "WAV_2018510953.csv". Different moments can share a name (1 Nov and 11 Jan; the same
// second), which is why an export never replaces an existing file (see NumberedPath).
std::string ExportFileName(const LocalTime& time);
// The same name for an export of `format`: "WAV_….csv", "WAV_….h5", or the folder "WAV_…" of a NumPy export.
std::string ExportFileName(const LocalTime& time, ExportFormat format);

// The file `name` in `folder`: folder + "/" + name, without doubling a "/" the folder already ends with;
// just the name for an empty folder (the working directory).
std::string PathInFolder(const std::string& folder, const std::string& name);
