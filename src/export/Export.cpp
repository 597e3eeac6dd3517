#include "export/Export.h"

#include "export/CsvExport.h"
#include "export/ExportPlan.h"
#include "export/Hdf5Export.h"
#include "export/NpyExport.h"
#include "platform/UserMessages.h"

#include <cerrno>
#include <cstring>

namespace {

// Writes a plan in the binary format the request names.
ExportResult WritePlan(const BinaryExportPlan& plan, const CsvExportRequest& request,
                       UserMessages& messages) {
    return request.format == ExportFormat::Hdf5 ? WriteHdf5Export(plan, request, messages)
                                                : WriteNpyExport(plan, request, messages);
}

// A binary format cannot go to a stream: its writers seek (HDF5) or write several files (NumPy).
ExportResult StreamRefused(const CsvExportRequest& request, UserMessages& messages) {
    messages.FileError(FileOperation::Open, request.path, std::strerror(ESPIPE));
    ExportResult result;
    result.failure = ExportFailure::File;
    return result;
}

} // namespace

ExportResult ExportViewFile(const WaveView& view, const CsvExportRequest& request, UserMessages& messages) {
    if (request.format == ExportFormat::Csv) {
        return ExportCsv(view, request, messages);
    }
    if (request.streamFd >= 0) {
        return StreamRefused(request, messages);
    }
    BinaryExportPlan plan;
    const ExportResult planned = PlanViewExport(view, request, plan);
    return planned.Ok() ? WritePlan(plan, request, messages) : planned;
}

ExportResult ExportFrameFile(const WDDocument& document, size_t framePosition, bool replay,
                             const CsvExportRequest& request, UserMessages& messages) {
    if (request.format == ExportFormat::Csv) {
        return ExportFrameCsv(document, framePosition, replay, request, messages);
    }
    if (request.streamFd >= 0) {
        return StreamRefused(request, messages);
    }
    BinaryExportPlan plan;
    const ExportResult planned = PlanFrameExport(document, framePosition, replay, request, plan);
    return planned.Ok() ? WritePlan(plan, request, messages) : planned;
}

ExportResult ExportAllFramesFile(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                 UserMessages& messages) {
    if (request.format == ExportFormat::Csv) {
        return ExportAllFramesCsv(document, replay, request, messages);
    }
    if (request.streamFd >= 0) {
        return StreamRefused(request, messages);
    }
    BinaryExportPlan plan;
    const ExportResult planned = PlanAllFramesExport(document, replay, request, plan);
    return planned.Ok() ? WritePlan(plan, request, messages) : planned;
}
