#include "export/CsvExport.h"

#include "export/AtomicFileWriter.h"
#include "export/CsvRows.h"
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

bool IsImageDocument(const WDDocument& document) {
    return HoldsScreenImages(document.info);
}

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

ExportResult Failed(ExportFailure failure, int64_t frame = -1) {
    ExportResult result;
    result.failure = failure;
    result.frame = frame;
    return result;
}

ExportResult Unscaled(ChannelScale scale, std::string detail, int64_t frame = -1) {
    ExportResult result = Failed(
        scale == ChannelScale::Voltage ? ExportFailure::NoVoltageScale : ExportFailure::NoTimeScale, frame);
    result.detail = std::move(detail);
    return result;
}

// A value of a channel without volts per code, or a time of one without a sample period, would be written
// as a number it is not (every value 0.000000): such a channel with rows to write refuses the export.
// Times need the sample period only when they are written.
ExportResult CheckSampleScales(const std::vector<const WDChannel*>& channels, bool replay,
                               const WFileInfo& info, bool exportTime, int64_t frame = -1) {
    for (const WDChannel* channel : channels) {
        if (SampleColumn(*channel, replay).Rows() == 0) {
            continue;
        }
        for (const ChannelScale scale : {ChannelScale::Voltage, ChannelScale::Time}) {
            if ((scale == ChannelScale::Voltage || exportTime) &&
                !HasSampleScale(channel->Setting(), scale)) {
                return Unscaled(scale, MissingSampleScaleText(channel->Setting(), info, scale), frame);
            }
        }
    }
    return ExportResult{};
}

// The same for the channels of a traced screen image whose columns are written (channel numbers 1 … 4).
ExportResult CheckImageScales(const WDFrame& frame, const std::vector<int32_t>& numbers, bool exportTime,
                              int64_t position = -1) {
    for (const WDChannel& channel : frame.channels) {
        if (std::find(numbers.begin(), numbers.end(), channel.Index() + 1) == numbers.end()) {
            continue;
        }
        for (const ChannelScale scale : {ChannelScale::Voltage, ChannelScale::Time}) {
            if ((scale == ChannelScale::Voltage || exportTime) && !HasPixelScale(channel.Setting(), scale)) {
                return Unscaled(scale, MissingPixelScaleText(channel.Setting(), scale), position);
            }
        }
    }
    return ExportResult{};
}

// The requested channels of a frame, in frame order.
std::vector<const WDChannel*> RequestedChannels(const WDFrame& frame, const std::set<int32_t>& requested) {
    std::vector<const WDChannel*> channels;
    for (const WDChannel& channel : frame.channels) {
        if (requested.count(channel.Index()) != 0) {
            channels.push_back(&channel);
        }
    }
    return channels;
}

// Their columns.
std::vector<SampleColumn> FrameColumns(const WDFrame& frame, const std::set<int32_t>& requested,
                                       bool replay) {
    std::vector<SampleColumn> columns;
    for (const WDChannel* channel : RequestedChannels(frame, requested)) {
        columns.emplace_back(*channel, replay);
    }
    return columns;
}

bool HasRows(const std::vector<SampleColumn>& columns) {
    return std::any_of(columns.begin(), columns.end(),
                       [](const SampleColumn& c) { return c.WrittenRows() > 0; });
}

// Restricts the columns to the request's range, if it gives one. A column without rows has nothing to
// restrict; any other must hold the whole range, else the export is refused naming the channel.
ExportResult RestrictColumns(std::vector<SampleColumn>& columns, const CsvExportRequest& request,
                             int64_t frame = -1) {
    if (!request.range) {
        return ExportResult{};
    }
    for (SampleColumn& column : columns) {
        if (column.Rows() == 0) {
            continue;
        }
        const GateCheck check = column.Restrict(*request.range);
        if (!check) {
            ExportResult result = Failed(ExportFailure::RangeRefused, frame);
            result.detail = check.reason;
            return result;
        }
    }
    return ExportResult{};
}

std::string SampleHeader(const std::vector<SampleColumn>& columns, bool exportTime, bool frameColumn) {
    std::string header = frameColumn ? "frame" : "";
    for (size_t c = 0; c < columns.size(); ++c) {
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
    if (columns.empty()) {
        return Failed(ExportFailure::NoChannel);
    }
    if (!HasRows(columns)) {
        return Failed(ExportFailure::NoSamples);
    }
    AtomicFileWriter writer(messages, WriterOptions(request));
    if (!OpenWriter(writer, request)) {
        return Failed(ExportFailure::File);
    }
    ExportResult result;
    if (!writer.Append(SampleHeader(columns, request.exportTime, false)) ||
        !WriteSampleRows(writer, columns, request, std::string(), result.rows) || !writer.Commit()) {
        return Failed(ExportFailure::File);
    }
    result.path = writer.CommittedPath();
    return result;
}

// The scale records of an image frame's channels, by channel index: every channel of the frame has one. A
// scale a damaged header leaves undefined is refused only for the channels that are written
// (CheckImageScales), so that another channel's export still runs.
std::map<int32_t, ImageChannelScale> ImageScales(const WDFrame& frame) {
    std::map<int32_t, ImageChannelScale> scales;
    for (const WDChannel& channel : frame.channels) {
        scales.emplace(channel.Index(), WaveFileUwrParser::ScaleOf(channel));
    }
    return scales;
}

// Decodes and traces one image frame.
ExportFailure TraceFrame(const WDFrame& frame, std::vector<uint8_t>& pixels, WaveFileUwrParser& tracer) {
    if (!DecodeScreenImage(frame, pixels)) {
        return ExportFailure::ImageUndecodable;
    }
    switch (tracer.Trace(pixels.data(), pixels.size())) {
    case WaveFileUwrParser::TraceResult::Ok:
        break;
    case WaveFileUwrParser::TraceResult::TooShort:
        return ExportFailure::ImageTooShort;
    case WaveFileUwrParser::TraceResult::UnscaledChannel:
        return ExportFailure::ImageChannelUnscaled;
    }
    return ExportFailure::None;
}

// The channel numbers (1 … 4) an image export writes: those of the requested indices. (Indices beyond the
// four an image can show have no number.)
std::vector<int32_t> ImageChannelNumbers(const std::set<int32_t>& requested) {
    std::vector<int32_t> numbers;
    for (int32_t index : requested) {
        if (index >= 0 && index < WaveFileUwrParser::kChannels) {
            numbers.push_back(index + 1);
        }
    }
    return numbers;
}

ExportResult ExportImageFrame(const WDDocument& document, const WDFrame& frame,
                              const CsvExportRequest& request, UserMessages& messages) {
    if (request.range) {
        return Failed(ExportFailure::RangeOfImage);
    }
    std::map<int32_t, ImageChannelScale> scales = ImageScales(frame);
    if (scales.empty()) {
        return Failed(ExportFailure::NoChannel);
    }
    WaveFileUwrParser tracer(WaveFileUwrParser::StartsAtDisplay(document.info.deviceModel),
                             request.timeZeroMiddle, std::move(scales));
    std::vector<uint8_t> pixels;
    const ExportFailure traced = TraceFrame(frame, pixels, tracer);
    if (traced != ExportFailure::None) {
        return Failed(traced);
    }
    std::vector<int32_t> numbers = ImageChannelNumbers(request.channels);
    if (numbers.empty()) {
        return Failed(ExportFailure::NoChannel);
    }
    // Several channels: those with points; one channel: that one, which must have points.
    if (numbers.size() > 1) {
        numbers.erase(std::remove_if(numbers.begin(), numbers.end(),
                                     [&](int32_t number) { return tracer.Points(number).empty(); }),
                      numbers.end());
    }
    if (numbers.empty() || tracer.Points(numbers.front()).empty()) {
        return Failed(ExportFailure::NoPoints);
    }
    const ExportResult scaled = CheckImageScales(frame, numbers, request.exportTime);
    if (!scaled.Ok()) {
        return scaled;
    }
    AtomicFileWriter writer(messages, WriterOptions(request));
    if (!OpenWriter(writer, request)) {
        return Failed(ExportFailure::File);
    }
    ExportResult result;
    if (!writer.Append(ImageHeader(numbers, request.exportTime, false)) ||
        !WriteImageRows(writer, tracer, numbers, request, std::string(), result.rows) || !writer.Commit()) {
        return Failed(ExportFailure::File);
    }
    result.path = writer.CommittedPath();
    return result;
}

ExportResult ExportSampleFrame(const WDDocument& document, const WDFrame& frame, bool replay,
                               const CsvExportRequest& request, UserMessages& messages) {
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

// Traces the image frames in turn and hands each one that shows any of the channel numbers to `take`, with
// its tracer. A frame that cannot be traced, or whose written channels lack a scale they need, ends the
// walk with its failure (naming the frame); so does a false from `take`, as a file failure.
template <typename Take>
ExportResult WalkImageFrames(const WDDocument& document, const CsvExportRequest& request,
                             const std::vector<int32_t>& numbers, Take take) {
    std::vector<uint8_t> pixels;
    for (size_t position = 0; position < document.frames.size(); ++position) {
        const WDFrame& frame = document.frames[position];
        std::map<int32_t, ImageChannelScale> scales = ImageScales(frame);
        if (scales.empty()) {
            continue; // a frame without channels holds nothing to trace
        }
        WaveFileUwrParser tracer(WaveFileUwrParser::StartsAtDisplay(document.info.deviceModel),
                                 request.timeZeroMiddle, std::move(scales));
        const ExportFailure traced = TraceFrame(frame, pixels, tracer);
        if (traced != ExportFailure::None) {
            return Failed(traced, int64_t(position));
        }
        std::vector<int32_t> shown;
        std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(shown),
                     [&](int32_t number) { return !tracer.Points(number).empty(); });
        if (shown.empty()) {
            continue;
        }
        const ExportResult scaled = CheckImageScales(frame, shown, request.exportTime, int64_t(position));
        if (!scaled.Ok()) {
            return scaled;
        }
        if (!take(frame, tracer)) {
            return Failed(ExportFailure::File);
        }
    }
    return ExportResult{};
}

ExportResult ExportAllImageFrames(const WDDocument& document, const CsvExportRequest& request,
                                  UserMessages& messages) {
    if (request.range) {
        return Failed(ExportFailure::RangeOfImage);
    }
    const std::vector<int32_t> numbers = ImageChannelNumbers(request.channels);
    if (numbers.empty()) {
        return Failed(ExportFailure::NoChannel);
    }
    // A stream cannot take back what it was given, so every frame is traced and checked before its first
    // byte, and traced again as it is written. A file takes one pass: a frame that refuses the export later
    // discards it whole.
    if (request.streamFd >= 0) {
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
            return Failed(ExportFailure::NoPoints);
        }
    }
    AtomicFileWriter writer(messages, WriterOptions(request));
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
            return WriteImageRows(writer, tracer, numbers, request, StringPrintf("%d,", frame.number),
                                  result.rows);
        });
    if (!walked.Ok()) {
        return walked;
    }
    if (!opened) {
        return Failed(ExportFailure::NoPoints);
    }
    if (!writer.Commit()) {
        return Failed(ExportFailure::File);
    }
    result.path = writer.CommittedPath();
    return result;
}

ExportResult ExportAllSampleFrames(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                   UserMessages& messages) {
    // The columns: requested channels in the order they first appear. Only the channel lists are walked
    // here, not the samples.
    std::vector<int32_t> order;
    bool anyRows = false;
    for (const WDFrame& frame : document.frames) {
        for (const WDChannel& channel : frame.channels) {
            if (request.channels.count(channel.Index()) == 0) {
                continue;
            }
            if (std::find(order.begin(), order.end(), channel.Index()) == order.end()) {
                order.push_back(channel.Index());
            }
            anyRows = anyRows || SampleColumn(channel, replay).Rows() > 0;
        }
    }
    if (order.empty()) {
        return Failed(ExportFailure::NoChannel);
    }
    if (!anyRows) {
        return Failed(ExportFailure::NoSamples);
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
        return Failed(ExportFailure::NoSamples);
    }
    AtomicFileWriter writer(messages, WriterOptions(request));
    if (!OpenWriter(writer, request)) {
        return Failed(ExportFailure::File);
    }
    {
        std::vector<SampleColumn> header;
        for (int32_t index : order) {
            header.push_back(SampleColumn::Absent(index));
        }
        if (!writer.Append(SampleHeader(header, request.exportTime, true))) {
            return Failed(ExportFailure::File);
        }
    }
    ExportResult result;
    std::vector<SampleColumn> columns;
    for (const WDFrame& frame : document.frames) {
        columns.clear();
        for (int32_t index : order) {
            const auto found =
                std::find_if(frame.channels.begin(), frame.channels.end(),
                             [&](const WDChannel& channel) { return channel.Index() == index; });
            columns.push_back(found == frame.channels.end() ? SampleColumn::Absent(index)
                                                            : SampleColumn(*found, replay));
        }
        if (!RestrictColumns(columns, request).Ok()) {
            return Failed(ExportFailure::RangeRefused); // checked above: cannot happen
        }
        if (!WriteSampleRows(writer, columns, request, StringPrintf("%d,", frame.number), result.rows)) {
            return Failed(ExportFailure::File);
        }
    }
    if (!writer.Commit()) {
        return Failed(ExportFailure::File);
    }
    result.path = writer.CommittedPath();
    return result;
}

// The filtered channel the view shows under a channel index, if any.
const WDChannel* FilteredChannel(const WaveView& view, int32_t index) {
    const auto source = view.FilterSources().find(index);
    if (source == view.FilterSources().end()) {
        return nullptr;
    }
    const auto trace = view.FilteredTraces().find(source->second.sourceIndex);
    if (trace == view.FilteredTraces().end() || trace->second.Channel() == nullptr ||
        trace->second.Channel()->Index() != index) {
        return nullptr;
    }
    return trace->second.Channel();
}

} // namespace

ExportResult ExportCsv(const WaveView& view, const CsvExportRequest& request, UserMessages& messages) {
    const WDDocument* document = view.Document();
    const FrameTraces* record = view.CurrentFrameRecord();
    if (document == nullptr || record == nullptr || record->frame == nullptr) {
        return Failed(ExportFailure::NoFrame);
    }
    if (IsImageDocument(*document)) {
        return ExportImageFrame(*document, *record->frame, request, messages);
    }
    const bool replay = view.Mode() == DataMode::Replay;
    std::vector<SampleColumn> columns;
    std::vector<const WDChannel*> frameChannels;
    std::vector<const WDChannel*> filteredChannels;
    std::set<int32_t> found;
    for (const RenderChannel& trace : record->traces) {
        const WDChannel* channel = trace.Channel();
        if (channel != nullptr && request.channels.count(channel->Index()) != 0) {
            columns.emplace_back(*channel, replay);
            frameChannels.push_back(channel);
            found.insert(channel->Index());
        }
    }
    // Filtered copies are drawn one value per sample, so they are written that way too.
    for (int32_t index : request.channels) {
        if (found.count(index) == 0) {
            if (const WDChannel* filtered = FilteredChannel(view, index)) {
                // Headed by its own name ("Filter_CH_1"), so it is not taken for a channel of the file.
                columns.emplace_back(*filtered, false);
                columns.back().SetLabel(filtered->Name());
                filteredChannels.push_back(filtered);
            }
        }
    }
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
    if (framePosition >= document.frames.size()) {
        return Failed(ExportFailure::NoFrame);
    }
    const WDFrame& frame = document.frames[framePosition];
    if (IsImageDocument(document)) {
        return ExportImageFrame(document, frame, request, messages);
    }
    return ExportSampleFrame(document, frame, replay, request, messages);
}

ExportResult ExportAllFramesCsv(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                UserMessages& messages) {
    if (document.frames.empty()) {
        return Failed(ExportFailure::NoFrame);
    }
    if (IsImageDocument(document)) {
        return ExportAllImageFrames(document, request, messages);
    }
    return ExportAllSampleFrames(document, replay, request, messages);
}
