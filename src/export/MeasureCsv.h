#pragma once

#include "dsp/FrameStatistics.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The CSV of measurements: the rows of every frame and the statistics over frames, as `scopeline-cli measure
// --csv` prints them and the measurement dialog saves them. Numbers are in base units, written as the
// shortest text that reads back as the same double whatever the locale; cells without a value are empty.
// Every line ends in "\n".

// A CSV cell: quoted (with doubled quotes) when it holds a separator, a quote or a line end.
std::string CsvCell(const std::string& text);
// The shortest text that reads back as `value` ("1560", "6.4e-05"); empty for none.
std::string CsvNumber(const std::optional<double>& value);

// "file,frame,channel,id,name,value,unit" and one such row.
std::string FrameRowsCsvHeader();
std::string FrameRowCsv(const std::string& file, size_t frame, const std::string& channel, int32_t code,
                        const std::optional<double>& value, const std::string& unit);

// "file,channel,id,name,unit,current,min,max,mean,std,count,invalid,min_frame,max_frame" and one such row;
// min_frame and max_frame are empty where there is no value.
std::string StatisticsCsvHeader();
std::string StatisticsCsvRow(const std::string& file, const std::string& channel,
                             const ParameterStatistics& s);
