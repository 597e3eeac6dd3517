#include "export/Export.h"

#include "export/CsvExport.h"

namespace {

// HDF5 and NumPy exports are not written yet.
ExportResult Unavailable() {
    ExportResult result;
    result.failure = ExportFailure::File;
    return result;
}

} // namespace

ExportResult ExportViewFile(const WaveView& view, const CsvExportRequest& request, UserMessages& messages) {
    switch (request.format) {
    case ExportFormat::Csv:
        return ExportCsv(view, request, messages);
    case ExportFormat::Hdf5:
    case ExportFormat::Npy:
        break;
    }
    return Unavailable();
}

ExportResult ExportFrameFile(const WDDocument& document, size_t framePosition, bool replay,
                             const CsvExportRequest& request, UserMessages& messages) {
    switch (request.format) {
    case ExportFormat::Csv:
        return ExportFrameCsv(document, framePosition, replay, request, messages);
    case ExportFormat::Hdf5:
    case ExportFormat::Npy:
        break;
    }
    return Unavailable();
}

ExportResult ExportAllFramesFile(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                 UserMessages& messages) {
    switch (request.format) {
    case ExportFormat::Csv:
        return ExportAllFramesCsv(document, replay, request, messages);
    case ExportFormat::Hdf5:
    case ExportFormat::Npy:
        break;
    }
    return Unavailable();
}
