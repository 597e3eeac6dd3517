#pragma once

#include "export/CsvExportRequest.h"

#include <cstddef>

class UserMessages;
class WaveView;
struct WDDocument;

// Exports in the request's format (CSV, HDF5 or NumPy), with its channels and range: what the export dialog
// and the command-line tool call. Each writes new files only, atomically, as the CSV export does, and fails
// with the same results.

// The frame the time-domain view shows, with the filtered channels it holds (see ExportCsv).
ExportResult ExportViewFile(const WaveView& view, const CsvExportRequest& request, UserMessages& messages);

// The frame at `framePosition` of a document (replay: the document was loaded as replay data).
ExportResult ExportFrameFile(const WDDocument& document, size_t framePosition, bool replay,
                             const CsvExportRequest& request, UserMessages& messages);

// Every frame of a document into one export.
ExportResult ExportAllFramesFile(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                 UserMessages& messages);
