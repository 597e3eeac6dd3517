#include "export/ExportRequest.h"

#include "export/CsvExport.h"
#include "export/ExportDataCfg.h"
#include "platform/UserMessages.h"
#include "workspace/WaveformAnalysis.h"

#include <cerrno>
#include <cstring>

ExportResult RunExportRequest(const WaveformAnalysis& workspace, const ExportDataCfg& dialog,
                              ExportCfgArgs& args, UserMessages& messages, const LocalTime& now) {
    args.ok = false;
    CsvExportRequest request;
    if (dialog.CheckAll()) {
        request.channels = workspace.GetChannelIds();
    } else if (!dialog.Entries().empty()) {
        // Any channel number is a channel, -1 too (general wave files number channels by a signed byte):
        // only an empty list has no channel to export.
        request.channels.insert(dialog.ChosenChannel());
    }
    request.exportTime = args.exportTime;
    request.timeZeroMiddle = args.timeZeroMiddle;
    request.numbers = ProcessNumberFormat();
    const std::string name = ExportFileName(now);
    if (dialog.Folder().empty()) {
        // Without a folder the file would land wherever the program was started.
        messages.FileError(FileOperation::Open, name, std::strerror(ENOENT));
        ExportResult result;
        result.failure = ExportFailure::File;
        return result;
    }
    request.path = PathInFolder(dialog.Folder(), name);
    ExportResult result = ExportCsv(workspace.TimeView(), request, messages);
    args.ok = result.Ok();
    if (result.Ok()) {
        args.path = result.path;
    }
    // A channel the file gives no scale for would have been written as fake numbers; unlike the other
    // refusals (nothing to export), the user could not guess this one, so it is said: the channel and the
    // file's field where the export names them.
    if (IsMissingScale(result.failure)) {
        ShowMessage(messages, result.detail.empty() ? ExportFailureText(result.failure) : result.detail,
                    std::nullopt, kMbOk | kMbIconExclamation);
    }
    return result;
}
