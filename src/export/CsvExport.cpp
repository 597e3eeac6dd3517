/*
 * Writes CSV exports of a document: the view's current frame, one frame by position, or every
 * frame into one file with a leading frame column. Each path first checks channels, scales and the
 * requested range, returning the first refusal before any writer is opened, so that most refusals
 * create no file. Then the header and the rows go through an AtomicFileWriter that is committed
 * last; any earlier return drops the uncommitted writer. Image documents go through tracing with
 * channel numbers, sample documents through SampleColumn lists.
 */
#include "export/CsvExport.h"

#include "export/AtomicFileWriter.h"
#include "export/CsvRows.h"
#include "export/ExportSelection.h"
#include "export/WaveFileUwrParser.h"
#include "formats/ChannelScales.h"
#include "model/WDDocument.h"
#include "platform/StringPrintf.h"
#include "workspace/WaveView.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace {

// Only beforeNaming is taken from the request; every other option keeps its default.
AtomicFileOptions WriterOptions(const CsvExportRequest& request) {
    AtomicFileOptions options;
    options.beforeNaming = request.beforeNaming;
    return options;
}

// Opens the writer on the request's file, or on its descriptor when it names one.
bool OpenWriter(AtomicFileWriter& writer, const CsvExportRequest& request) {
    return request.streamFd >= 0 ? writer.OpenStream(request.streamFd, request.path)
                                 : writer.Open(request.path);
}

// An empty label falls back to the channel's number, Index() + 1. Example: unlabelled columns of
// indices 0 and 2 with frameColumn give "frame," then the headers of channels 1 and 3, ending in
// CRLF.
std::string SampleHeader(const std::vector<SampleColumn>& columns, bool exportTime, bool frameColumn) {
    std::string header = frameColumn ? "frame" : "";
    for (size_t c = 0; c < columns.size(); ++c) {
        // A comma goes before every column except the first, unless the frame column comes before
        // it.
        if (c > 0 || frameColumn) {
            header.push_back(',');
        }
        if (columns[c].Label().empty()) {
            AppendChannelHeader(header, columns[c].Index() + 1, exportTime);
        } else {
            AppendNamedChannelHeader(header, columns[c].Label(), exportTime);
        }
    }
    return header + "\r\n";
}

// Image channel numbers are used as they stand, unlike the Index() + 1 of sample columns.
std::string ImageHeader(const std::vector<int32_t>& numbers, bool exportTime, bool frameColumn) {
    std::string header = frameColumn ? "frame" : "";
    for (size_t c = 0; c < numbers.size(); ++c) {
        if (c > 0 || frameColumn) {
            header.push_back(',');
        }
        AppendChannelHeader(header, numbers[c], exportTime);
    }
    return header + "\r\n";
}

// Writes header and rows of one sample frame.
ExportResult WriteSampleFrame(const std::vector<SampleColumn>& columns, const CsvExportRequest& request,
                              UserMessages& messages) {
    // Both refusals come before the writer exists, so they leave no file.
    if (columns.empty()) {
        return ExportFailed(ExportFailure::NoChannel);
    }
    if (!HasRows(columns)) {
        return ExportFailed(ExportFailure::NoSamples);
    }
    AtomicFileWriter writer(messages, WriterOptions(request));
    if (!OpenWriter(writer, request)) {
        return ExportFailed(ExportFailure::File);
    }
    ExportResult result;
    // Short-circuits at the first step that fails; the writer has already reported its reason
    // through the messages. The empty prefix means rows carry no frame column.
    if (!writer.Append(SampleHeader(columns, request.exportTime, false)) ||
        !WriteSampleRows(writer, columns, request, std::string(), result.rows) || !writer.Commit()) {
        return ExportFailed(ExportFailure::File);
    }
    result.path = writer.CommittedPath();
    return result;
}

ExportResult ExportImageFrame(const WDDocument& document, const WDFrame& frame,
                              const CsvExportRequest& request, UserMessages& messages) {
    // Filled by TraceImageFrame and dereferenced only once the trace succeeded.
    std::unique_ptr<WaveFileUwrParser> tracer;
    std::vector<int32_t> numbers;
    const ExportResult traced =
        TraceImageFrame(document, frame, request, request.exportTime, tracer, numbers);
    if (!traced.Ok()) {
        return traced;
    }
    AtomicFileWriter writer(messages, WriterOptions(request));
    if (!OpenWriter(writer, request)) {
        return ExportFailed(ExportFailure::File);
    }
    ExportResult result;
    if (!writer.Append(ImageHeader(numbers, request.exportTime, false)) ||
        !WriteImageRows(writer, *tracer, numbers, request, std::string(), result.rows) || !writer.Commit()) {
        return ExportFailed(ExportFailure::File);
    }
    result.path = writer.CommittedPath();
    return result;
}

ExportResult ExportSampleFrame(const WDDocument& document, const WDFrame& frame, bool replay,
                               const CsvExportRequest& request, UserMessages& messages) {
    // Scales are checked on the requested channels before the columns are built and restricted to
    // the range.
    const ExportResult scaled = CheckSampleScales(RequestedChannels(frame, request.channels), replay,
                                                  document.info, request.exportTime);
    if (!scaled.Ok()) {
        return scaled;
    }
    std::vector<SampleColumn> columns = FrameColumns(frame, request.channels, replay);
    const ExportResult restricted = RestrictColumns(columns, request);
    if (!restricted.Ok()) {
        return restricted;
    }
    return WriteSampleFrame(columns, request, messages);
}

ExportResult ExportAllImageFrames(const WDDocument& document, const CsvExportRequest& request,
                                  UserMessages& messages) {
    // A range is refused for an all-frames image export before any channel is looked at.
    if (request.range) {
        return ExportFailed(ExportFailure::RangeOfImage);
    }
    const std::vector<int32_t> numbers = ImageChannelNumbers(request.channels);
    if (numbers.empty()) {
        return ExportFailed(ExportFailure::NoChannel);
    }
    // A stream cannot take back what it was given, so every frame is traced and checked before its first
    // byte, and traced again as it is written. A file takes one pass: a frame that refuses the export later
    // discards it whole.
    if (request.streamFd >= 0) {
        // Set only when WalkImageFrames calls the callback; the callback keeps the walk going and
        // writes nothing.
        bool anyPoints = false;
        const ExportResult checked =
            WalkImageFrames(document, request, numbers, [&](const WDFrame&, const WaveFileUwrParser&) {
                anyPoints = true;
                return true;
            });
        if (!checked.Ok()) {
            return checked;
        }
        if (!anyPoints) {
            return ExportFailed(ExportFailure::NoPoints);
        }
    }
    AtomicFileWriter writer(messages, WriterOptions(request));
    // The writer opens inside the callback when the first frame reaches it, so a walk that never
    // calls it opens no file and ends in NoPoints.
    bool opened = false;
    ExportResult result;
    const ExportResult walked = WalkImageFrames(
        document, request, numbers, [&](const WDFrame& frame, const WaveFileUwrParser& tracer) {
            if (!opened) {
                if (!OpenWriter(writer, request)) {
                    return false;
                }
                opened = true;
                if (!writer.Append(ImageHeader(numbers, request.exportTime, true))) {
                    return false;
                }
            }
            // The prefix fills the frame column, for example "7," for frame number 7.
            return WriteImageRows(writer, tracer, numbers, request, StringPrintf("%d,", frame.number),
                                  result.rows);
        });
    if (!walked.Ok()) {
        return walked;
    }
    if (!opened) {
        return ExportFailed(ExportFailure::NoPoints);
    }
    if (!writer.Commit()) {
        return ExportFailed(ExportFailure::File);
    }
    result.path = writer.CommittedPath();
    return result;
}

ExportResult ExportAllSampleFrames(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                   UserMessages& messages) {
    // The columns: requested channels in the order they first appear. Only the channel lists are walked
    // here, not the samples.
    std::vector<int32_t> order;
    // Set when any frame has a requested channel with at least one row, before the range is
    // applied.
    bool anyRows = false;
    for (const WDFrame& frame : document.frames) {
        for (const WDChannel& channel : frame.channels) {
            if (request.channels.count(channel.Index()) == 0) {
                continue;
            }
            // A linear search keeps the first-appearance order: frames with channels 2, 0 and then
            // 0, 1 give the columns 2, 0, 1.
            if (std::find(order.begin(), order.end(), channel.Index()) == order.end()) {
                order.push_back(channel.Index());
            }
            anyRows = anyRows || SampleColumn(channel, replay).Rows() > 0;
        }
    }
    if (order.empty()) {
        return ExportFailed(ExportFailure::NoChannel);
    }
    if (!anyRows) {
        return ExportFailed(ExportFailure::NoSamples);
    }
    // Every frame's scales and range are checked before the file is begun: only settings are read here.
    bool anyRangeRows = !request.range;
    for (size_t position = 0; position < document.frames.size(); ++position) {
        const WDFrame& frame = document.frames[position];
        const ExportResult scaled = CheckSampleScales(RequestedChannels(frame, request.channels), replay,
                                                      document.info, request.exportTime, int64_t(position));
        if (!scaled.Ok()) {
            return scaled;
        }
        std::vector<SampleColumn> columns = FrameColumns(frame, request.channels, replay);
        const ExportResult restricted = RestrictColumns(columns, request, int64_t(position));
        if (!restricted.Ok()) {
            return restricted;
        }
        anyRangeRows = anyRangeRows || HasRows(columns);
    }
    if (!anyRangeRows) {
        return ExportFailed(ExportFailure::NoSamples);
    }
    AtomicFileWriter writer(messages, WriterOptions(request));
    if (!OpenWriter(writer, request)) {
        return ExportFailed(ExportFailure::File);
    }
    {
        // The header is built from Absent columns of each index in `order`, so no frame's channel
        // is needed for it.
        std::vector<SampleColumn> header;
        for (int32_t index : order) {
            header.push_back(SampleColumn::Absent(index));
        }
        if (!writer.Append(SampleHeader(header, request.exportTime, true))) {
            return ExportFailed(ExportFailure::File);
        }
    }
    ExportResult result;
    std::vector<SampleColumn> columns;
    for (const WDFrame& frame : document.frames) {
        columns.clear();
        // Every frame gets one column per index in `order`; a frame without that channel gets an
        // Absent column, keeping its values under the right header.
        for (int32_t index : order) {
            const auto found =
                std::find_if(frame.channels.begin(), frame.channels.end(),
                             [&](const WDChannel& channel) { return channel.Index() == index; });
            columns.push_back(found == frame.channels.end() ? SampleColumn::Absent(index)
                                                            : SampleColumn(*found, replay));
        }
        // The columns are rebuilt for each frame here, so the range has to be applied to them
        // again before writing.
        if (!RestrictColumns(columns, request).Ok()) {
            return ExportFailed(ExportFailure::RangeRefused); // checked above: cannot happen
        }
        // Returning here drops the writer uncommitted, so a partly written export leaves no file.
        if (!WriteSampleRows(writer, columns, request, StringPrintf("%d,", frame.number), result.rows)) {
            return ExportFailed(ExportFailure::File);
        }
    }
    if (!writer.Commit()) {
        return ExportFailed(ExportFailure::File);
    }
    result.path = writer.CommittedPath();
    return result;
}

} // namespace

// Uses the view's current frame; an image document goes straight to ExportImageFrame, and a sample
// document takes its columns from ViewColumns.
ExportResult ExportCsv(const WaveView& view, const CsvExportRequest& request, UserMessages& messages) {
    const WDDocument* document = view.Document();
    const FrameTraces* record = view.CurrentFrameRecord();
    if (document == nullptr || record == nullptr || record->frame == nullptr) {
        return ExportFailed(ExportFailure::NoFrame);
    }
    if (IsImageDocument(*document)) {
        return ExportImageFrame(*document, *record->frame, request, messages);
    }
    const bool replay = view.Mode() == DataMode::Replay;
    std::vector<const WDChannel*> frameChannels;
    std::vector<const WDChannel*> filteredChannels;
    std::vector<SampleColumn> columns =
        ViewColumns(view, *record, request.channels, replay, frameChannels, filteredChannels);
    // Channels of the frame are checked in the view's mode, the filtered ones always as not
    // replayed; the first refusal, scale or range, is returned.
    ExportResult scaled = CheckSampleScales(frameChannels, replay, document->info, request.exportTime);
    if (scaled.Ok()) {
        scaled = CheckSampleScales(filteredChannels, false, document->info, request.exportTime);
    }
    if (scaled.Ok()) {
        scaled = RestrictColumns(columns, request);
    }
    if (!scaled.Ok()) {
        return scaled;
    }
    return WriteSampleFrame(columns, request, messages);
}

ExportResult ExportFrameCsv(const WDDocument& document, size_t framePosition, bool replay,
                            const CsvExportRequest& request, UserMessages& messages) {
    // A position past the last frame is refused as NoFrame.
    if (framePosition >= document.frames.size()) {
        return ExportFailed(ExportFailure::NoFrame);
    }
    const WDFrame& frame = document.frames[framePosition];
    if (IsImageDocument(document)) {
        return ExportImageFrame(document, frame, request, messages);
    }
    return ExportSampleFrame(document, frame, replay, request, messages);
}

ExportResult ExportAllFramesCsv(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                UserMessages& messages) {
    // An empty document is refused before its type is looked at.
    if (document.frames.empty()) {
        return ExportFailed(ExportFailure::NoFrame);
    }
    if (IsImageDocument(document)) {
        return ExportAllImageFrames(document, request, messages);
    }
    return ExportAllSampleFrames(document, replay, request, messages);
}
