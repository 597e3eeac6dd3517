#include "export/ExportRequest.h"

#include "export/Export.h"
#include "platform/StringTable.h"
#include "platform/UserMessages.h"
#include "workspace/WaveformAnalysis.h"

#include <cerrno>
#include <cstring>

namespace {

ExportResult Failed(ExportFailure failure, std::string detail = {}) {
    ExportResult result;
    result.failure = failure;
    result.detail = std::move(detail);
    return result;
}

// The times of the chosen range, or why there are none now.
std::optional<TimeGate> ChosenGate(const WaveformAnalysis& workspace, ExportRangeChoice choice,
                                   std::string& missing) {
    const ExportRanges ranges = AvailableRanges(workspace);
    switch (choice) {
    case ExportRangeChoice::Whole:
        break;
    case ExportRangeChoice::Cursors:
        missing = LoadString(StringId::GateNoCursors);
        return ranges.cursors;
    case ExportRangeChoice::Zoom:
        missing = LoadString(StringId::RangeViewNotZoomed);
        return ranges.zoom;
    }
    return std::nullopt;
}

// A range the user chose and the export could not take: a line saying so, then why.
void ShowRangeRefusal(const std::string& why, UserMessages& messages) {
    ShowMessage(messages, LoadString(StringId::RangeCannotBeExported) + "\n" + why, std::nullopt,
                kMbOk | kMbIconExclamation);
}

// Why the export refused the range: its own text, and for a range outside a record the sentence naming the
// channel and the times.
std::string RangeRefusalReason(const ExportResult& result) {
    if (result.failure == ExportFailure::NoSamples) {
        return LoadString(StringId::RangeHoldsNoSamples);
    }
    std::string why = ExportFailureText(result.failure);
    if (!result.detail.empty()) {
        why += "\n" + result.detail;
    }
    return why;
}

} // namespace

ExportRanges AvailableRanges(const WaveformAnalysis& workspace) {
    if (workspace.TimeView().Kind() == DocumentKind::ScreenImages) {
        return {};
    }
    return ExportRanges{workspace.CursorGate(), workspace.ZoomGate()};
}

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
    request.format = args.format;
    request.compress = args.compress;
    request.volts = args.volts;
    if (args.range != ExportRangeChoice::Whole) {
        // The dialog is modal, so the range it offered is still there; should it be gone, nothing is
        // written rather than the whole record in its place.
        std::string missing;
        request.range = ChosenGate(workspace, args.range, missing);
        if (!request.range) {
            ShowRangeRefusal(missing, messages);
            return Failed(ExportFailure::RangeRefused, missing);
        }
    }
    const std::string name = ExportFileName(now, args.format);
    if (dialog.Folder().empty()) {
        // Without a folder the file would land wherever the program was started.
        messages.FileError(FileOperation::Open, name, std::strerror(ENOENT));
        return Failed(ExportFailure::File);
    }
    request.path = PathInFolder(dialog.Folder(), name);
    ExportResult result = ExportViewFile(workspace.TimeView(), request, messages);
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
    } else if (request.range && (result.failure == ExportFailure::RangeRefused ||
                                 result.failure == ExportFailure::RangeOfImage ||
                                 result.failure == ExportFailure::NoSamples)) {
        // Neither could the user guess why a range they chose wrote nothing.
        ShowRangeRefusal(RangeRefusalReason(result), messages);
    }
    return result;
}
