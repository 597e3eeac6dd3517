/*
 * Turns an export request into a BinaryExportPlan that the binary writers read. Each Plan* entry
 * point checks that the frame exists, records the source through DescribeSource, and then plans
 * either traced image points or sample columns, one entry per exported frame. A failure found
 * after DescribeSource leaves the plan partly filled. RequireVoltageScales, SampleAttributes,
 * ImageAttributes, PlannedRows and ForEachCodeBlock then read the finished plan, and they rely on
 * every channel holding exactly one frame entry per frameNumbers entry.
 */
#include "export/ExportPlan.h"

#include "export/ExportSelection.h"
#include "formats/ChannelScales.h"
#include "model/WDDocument.h"
#include "platform/PathNames.h"
#include "platform/StringPrintf.h"
#include "workspace/WaveView.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

namespace {

// An empty label gives "CH_" with the index plus one, so index 0 becomes "CH_1"; any other label
// is used as it stands.
std::string ColumnName(const SampleColumn& column) {
    return column.Label().empty() ? StringPrintf("CH_%d", column.Index() + 1) : column.Label();
}

void DescribeSource(const WDDocument& document, const CsvExportRequest& request, BinaryExportPlan& plan) {
    plan.sourceFile = FileNameOf(document.info.filePath);
    plan.model = document.info.deviceModel;
    plan.fileType = document.info.fileType;
    plan.range = request.range;
    // Only a pointer is kept; RequireVoltageScales later uses it to name the file's missing field.
    plan.info = &document.info;
}

// One frame's columns as the plan's channels.
ExportResult PlanColumns(std::vector<SampleColumn> columns, int32_t frameNumber, bool replay,
                         const CsvExportRequest& request, BinaryExportPlan& plan) {
    // The emptiness checks below run on the columns as RestrictColumns leaves them, and its own
    // failure is returned before those checks.
    const ExportResult restricted = RestrictColumns(columns, request);
    if (!restricted.Ok()) {
        return restricted;
    }
    if (columns.empty()) {
        return ExportFailed(ExportFailure::NoChannel);
    }
    if (!HasRows(columns)) {
        return ExportFailed(ExportFailure::NoSamples);
    }
    plan.replay = replay;
    // A single frame gives one frame number and one column per channel, so each channel's width is
    // just that column's written rows.
    plan.frameNumbers = {frameNumber};
    for (SampleColumn& column : columns) {
        PlannedSampleChannel channel;
        channel.name = ColumnName(column);
        // The width is read before the column is moved out on the next line.
        channel.width = column.WrittenRows();
        channel.frames.push_back(std::move(column));
        plan.sampleChannels.push_back(std::move(channel));
    }
    return ExportResult{};
}

// The channel of `frame` a screen image's channel number belongs to.
const WDChannel* ImageChannel(const WDFrame& frame, int32_t number) {
    for (const WDChannel& channel : frame.channels) {
        // Image channel numbers count from 1, so number 2 matches the channel with index 1; a
        // frame without that channel gives nullptr.
        if (channel.Index() + 1 == number) {
            return &channel;
        }
    }
    return nullptr;
}

PlannedImageChannel ImageChannelPlan(const WDFrame& frame, int32_t number) {
    // If the frame has no such channel, the setting stays default and hasTime stays false, so no
    // times are written for it.
    PlannedImageChannel channel;
    channel.name = StringPrintf("CH_%d", number);
    if (const WDChannel* source = ImageChannel(frame, number)) {
        channel.setting = source->Setting();
        channel.hasTime = HasPixelScale(channel.setting, ChannelScale::Time);
    }
    return channel;
}

ExportResult PlanImageFrame(const WDDocument& document, const WDFrame& frame, const CsvExportRequest& request,
                            BinaryExportPlan& plan) {
    std::unique_ptr<WaveFileUwrParser> tracer;
    std::vector<int32_t> numbers;
    // Times are always written where the frame gives a time per pixel, so only the values are required.
    const ExportResult traced = TraceImageFrame(document, frame, request, false, tracer, numbers);
    if (!traced.Ok()) {
        return traced;
    }
    plan.image = true;
    plan.frameNumbers = {frame.number};
    for (int32_t number : numbers) {
        PlannedImageChannel channel = ImageChannelPlan(frame, number);
        channel.frames.push_back(tracer->Points(number));
        // The width is the number of points this single frame traced for the channel.
        channel.width = channel.frames.back().size();
        plan.imageChannels.push_back(std::move(channel));
    }
    return ExportResult{};
}

ExportResult PlanAllImageFrames(const WDDocument& document, const CsvExportRequest& request,
                                BinaryExportPlan& plan) {
    // A range is refused for an all-frames image export before anything is traced.
    if (request.range) {
        return ExportFailed(ExportFailure::RangeOfImage);
    }
    const std::vector<int32_t> numbers = ImageChannelNumbers(request.channels);
    if (numbers.empty()) {
        return ExportFailed(ExportFailure::NoChannel);
    }
    // The walk uses a copy with times turned off, the same way PlanImageFrame passes false.
    CsvExportRequest valuesOnly = request;
    valuesOnly.exportTime = false;
    std::vector<PlannedImageChannel> channels;
    for (int32_t number : numbers) {
        channels.emplace_back();
        channels.back().name = StringPrintf("CH_%d", number);
    }
    // shown[c] marks channels that traced points in some frame; the first such frame supplies the
    // setting and hasTime. Channels never marked are dropped at the end, so numbers {1, 3} with
    // points only for CH_1 plan one channel.
    std::vector<bool> shown(numbers.size(), false);
    plan.image = true;
    const ExportResult walked = WalkImageFrames(
        document, valuesOnly, numbers, [&](const WDFrame& frame, const WaveFileUwrParser& tracer) {
            plan.frameNumbers.push_back(frame.number);
            for (size_t c = 0; c < numbers.size(); ++c) {
                const std::vector<TracedPoint>& points = tracer.Points(numbers[c]);
                if (!shown[c] && !points.empty()) {
                    shown[c] = true;
                    PlannedImageChannel described = ImageChannelPlan(frame, numbers[c]);
                    channels[c].setting = described.setting;
                    channels[c].hasTime = described.hasTime;
                }
                // Every frame pushes a list for every channel, even an empty one, so frames[f]
                // stays aligned with frameNumbers[f]; the width grows to the longest list.
                channels[c].frames.push_back(points);
                channels[c].width = std::max(channels[c].width, points.size());
            }
            return true;
        });
    if (!walked.Ok()) {
        return walked;
    }
    for (size_t c = 0; c < numbers.size(); ++c) {
        if (shown[c]) {
            plan.imageChannels.push_back(std::move(channels[c]));
        }
    }
    // No channel traced points in any frame.
    if (plan.imageChannels.empty()) {
        return ExportFailed(ExportFailure::NoPoints);
    }
    return ExportResult{};
}

std::string ProbeText(int32_t exponent) {
    // Exponents 0 to 9 are built as exact integers, so 1 gives "10X" and 3 gives "1000X". Other
    // exponents go through %g of pow, so -1 gives "0.1X".
    if (exponent >= 0 && exponent <= 9) {
        int64_t factor = 1;
        for (int32_t e = 0; e < exponent; ++e) {
            factor *= 10;
        }
        return StringPrintf("%lldX", static_cast<long long>(factor));
    }
    return StringPrintf("%gX", std::pow(10.0, exponent));
}

ChannelAttributes SettingAttributes(const WDChannelSetting& setting) {
    ChannelAttributes attributes;
    attributes.zeroCode = int16_t(setting.zeroCode);
    attributes.inverted = setting.inverted;
    attributes.probe = ProbeText(setting.probeExponent);
    // Only a positive value is given, divided by 1e6, so 500000 becomes 0.5.
    if (setting.voltsPerDiv > 0) {
        attributes.voltsPerDiv = double(setting.voltsPerDiv) / 1e6;
    }
    return attributes;
}

} // namespace

// The first present column wins; if none is present, the first frame is used, which needs frames
// to be non-empty.
const SampleColumn& PlannedSampleChannel::First() const {
    for (const SampleColumn& column : frames) {
        if (column.Present()) {
            return column;
        }
    }
    return frames.front();
}

bool PlannedSampleChannel::Full() const {
    // A single absent frame, or any frame shorter than width, makes this false; an empty frame
    // list gives true.
    return std::all_of(frames.begin(), frames.end(), [&](const SampleColumn& column) {
        return column.Present() && column.WrittenRows() == width;
    });
}

bool SameScales(const ChannelAttributes& a, const ChannelAttributes& b) {
    // Inversion, probe and volts per division are not compared, only the scales and the first
    // sample.
    return a.microvoltsPerCode == b.microvoltsPerCode && a.zeroCode == b.zeroCode &&
           a.samplePeriodPs == b.samplePeriodPs && a.firstSample == b.firstSample;
}

bool PlannedSampleChannel::UniformScales() const {
    const ChannelAttributes first = SampleAttributes(First());
    return std::all_of(frames.begin(), frames.end(), [&](const SampleColumn& column) {
        // Frames with no written rows, absent ones among them, are skipped, so they never break
        // uniformity.
        return column.WrittenRows() == 0 || SameScales(SampleAttributes(column), first);
    });
}

ExportResult PlanViewExport(const WaveView& view, const CsvExportRequest& request, BinaryExportPlan& plan) {
    const WDDocument* document = view.Document();
    const FrameTraces* record = view.CurrentFrameRecord();
    // A missing document, record or frame all give the same NoFrame.
    if (document == nullptr || record == nullptr || record->frame == nullptr) {
        return ExportFailed(ExportFailure::NoFrame);
    }
    DescribeSource(*document, request, plan);
    if (IsImageDocument(*document)) {
        return PlanImageFrame(*document, *record->frame, request, plan);
    }
    const bool replay = view.Mode() == DataMode::Replay;
    std::vector<const WDChannel*> frameChannels;
    std::vector<const WDChannel*> filteredChannels;
    // The two channel lists are outputs of ViewColumns that this plan does not use.
    return PlanColumns(ViewColumns(view, *record, request.channels, replay, frameChannels, filteredChannels),
                       record->frame->number, replay, request, plan);
}

ExportResult PlanFrameExport(const WDDocument& document, size_t framePosition, bool replay,
                             const CsvExportRequest& request, BinaryExportPlan& plan) {
    // framePosition indexes the frames vector; it is not the frame's number.
    if (framePosition >= document.frames.size()) {
        return ExportFailed(ExportFailure::NoFrame);
    }
    DescribeSource(document, request, plan);
    const WDFrame& frame = document.frames[framePosition];
    if (IsImageDocument(document)) {
        return PlanImageFrame(document, frame, request, plan);
    }
    return PlanColumns(FrameColumns(frame, request.channels, replay), frame.number, replay, request, plan);
}

ExportResult PlanAllFramesExport(const WDDocument& document, bool replay, const CsvExportRequest& request,
                                 BinaryExportPlan& plan) {
    if (document.frames.empty()) {
        return ExportFailed(ExportFailure::NoFrame);
    }
    DescribeSource(document, request, plan);
    if (IsImageDocument(document)) {
        return PlanAllImageFrames(document, request, plan);
    }
    // The channels: requested ones in the order they first appear.
    std::vector<int32_t> order;
    // Frames holding channels {2, 0} and then {0, 1}, with all three requested, give the order 2,
    // 0, 1.
    for (const WDFrame& frame : document.frames) {
        for (const WDChannel& channel : frame.channels) {
            if (request.channels.count(channel.Index()) != 0 &&
                std::find(order.begin(), order.end(), channel.Index()) == order.end()) {
                order.push_back(channel.Index());
            }
        }
    }
    if (order.empty()) {
        return ExportFailed(ExportFailure::NoChannel);
    }
    plan.replay = replay;
    for (int32_t index : order) {
        plan.sampleChannels.emplace_back();
        // Names come from the index alone, so "CH_" plus the index plus one, whatever the columns'
        // labels.
        plan.sampleChannels.back().name = StringPrintf("CH_%d", index + 1);
    }
    bool anyRows = false;
    std::vector<SampleColumn> columns;
    for (size_t position = 0; position < document.frames.size(); ++position) {
        const WDFrame& frame = document.frames[position];
        columns.clear();
        for (int32_t index : order) {
            const auto found =
                std::find_if(frame.channels.begin(), frame.channels.end(),
                             [&](const WDChannel& channel) { return channel.Index() == index; });
            // An absent column keeps one entry per frame for every channel, which PlannedRows and
            // the writers index by frame position.
            columns.push_back(found == frame.channels.end() ? SampleColumn::Absent(index)
                                                            : SampleColumn(*found, replay));
        }
        // The first frame whose restriction fails ends the whole plan.
        const ExportResult restricted = RestrictColumns(columns, request, int64_t(position));
        if (!restricted.Ok()) {
            return restricted;
        }
        // Frames without rows are still planned; NoSamples is given only when no frame has any.
        anyRows = anyRows || HasRows(columns);
        plan.frameNumbers.push_back(frame.number);
        for (size_t c = 0; c < columns.size(); ++c) {
            PlannedSampleChannel& channel = plan.sampleChannels[c];
            channel.width = std::max(channel.width, columns[c].WrittenRows());
            channel.frames.push_back(std::move(columns[c]));
        }
    }
    if (!anyRows) {
        return ExportFailed(ExportFailure::NoSamples);
    }
    return ExportResult{};
}

ExportResult RequireVoltageScales(const BinaryExportPlan& plan) {
    for (const PlannedSampleChannel& channel : plan.sampleChannels) {
        for (size_t f = 0; f < channel.frames.size(); ++f) {
            const SampleColumn& column = channel.frames[f];
            // Only present columns with rows need the scale. The frame position is reported only
            // when several frames are planned, and -1 otherwise.
            if (column.Present() && column.Rows() > 0 &&
                !HasSampleScale(column.Setting(), ChannelScale::Voltage)) {
                ExportResult result = ExportFailed(ExportFailure::NoVoltageScale,
                                                   plan.frameNumbers.size() > 1 ? int64_t(f) : -1);
                // DescribeSource sets info, so plans made here always get the detail text.
                if (plan.info != nullptr) {
                    result.detail =
                        MissingSampleScaleText(column.Setting(), *plan.info, ChannelScale::Voltage);
                }
                return result;
            }
        }
    }
    return ExportResult{};
}

ChannelAttributes SampleAttributes(const SampleColumn& column) {
    const WDChannelSetting& setting = column.Setting();
    ChannelAttributes attributes = SettingAttributes(setting);
    // Each scale is set only when the file gives it, so a channel without a time scale leaves
    // samplePeriodPs empty.
    if (HasSampleScale(setting, ChannelScale::Voltage)) {
        attributes.microvoltsPerCode = setting.voltsPerCode;
    }
    if (HasSampleScale(setting, ChannelScale::Time)) {
        attributes.samplePeriodPs = setting.samplePeriod;
    }
    attributes.firstSample = column.FirstRow();
    return attributes;
}

ChannelAttributes ImageAttributes(const WDChannelSetting& setting) {
    return SettingAttributes(setting);
}

std::string ExportTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // UTC is used; if the conversion fails the text is empty.
    if (::gmtime_r(&now, &parts) == nullptr) {
        return {};
    }
    return StringPrintf("%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

std::string ScopelineVersion() {
    return SCOPELINE_VERSION;
}

uint64_t PlannedRows(const BinaryExportPlan& plan) {
    uint64_t rows = 0;
    // Each frame adds the most rows of any channel, so a frame with channels of 100 and 80 rows
    // followed by a frame with 50 gives 150.
    for (size_t f = 0; f < plan.frameNumbers.size(); ++f) {
        uint64_t most = 0;
        for (const PlannedSampleChannel& channel : plan.sampleChannels) {
            most = std::max<uint64_t>(most, channel.frames[f].WrittenRows());
        }
        for (const PlannedImageChannel& channel : plan.imageChannels) {
            most = std::max<uint64_t>(most, channel.frames[f].size());
        }
        rows += most;
    }
    return rows;
}

bool ForEachCodeBlock(const SampleColumn& column, std::vector<int16_t>& buffer, const CodeBlockTake& take) {
    const uint32_t count = column.WrittenRows();
    // Absent or empty columns never call take and count as success.
    if (!column.Present() || count == 0) {
        return true;
    }
    if (!column.ReplayLayout()) {
        // Outside the replay layout the loaded codes are handed over in one call, starting at the
        // first written row, without copying.
        return take(0, column.Codes() + column.FirstRow(), count);
    }
    // The buffer is reused for each block and holds at most one block; 1,200,000 rows go out as
    // 524288, 524288 and 151424.
    buffer.resize(std::min(count, kExportBlockRows));
    for (uint32_t offset = 0; offset < count;) {
        const uint32_t n = std::min(count - offset, kExportBlockRows);
        for (uint32_t i = 0; i < n; ++i) {
            buffer[i] = column.CodeAt(column.FirstRow() + offset + i);
        }
        if (!take(offset, buffer.data(), n)) {
            return false;
        }
        offset += n;
    }
    return true;
}
