#include "export/ExportSelection.h"

#include "formats/ChannelScales.h"
#include "model/WDDocument.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "workspace/WaveView.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

ExportResult Unscaled(ChannelScale scale, std::string detail, int64_t frame) {
    ExportResult result = ExportFailed(
        scale == ChannelScale::Voltage ? ExportFailure::NoVoltageScale : ExportFailure::NoTimeScale, frame);
    result.detail = std::move(detail);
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

bool IsImageDocument(const WDDocument& document) {
    return HoldsScreenImages(document.info);
}

ExportResult ExportFailed(ExportFailure failure, int64_t frame) {
    ExportResult result;
    result.failure = failure;
    result.frame = frame;
    return result;
}

ExportResult CheckSampleScales(const std::vector<const WDChannel*>& channels, bool replay,
                               const WFileInfo& info, bool exportTime, int64_t frame) {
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

ExportResult CheckImageScales(const WDFrame& frame, const std::vector<int32_t>& numbers, bool exportTime,
                              int64_t position) {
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

std::vector<const WDChannel*> RequestedChannels(const WDFrame& frame, const std::set<int32_t>& requested) {
    std::vector<const WDChannel*> channels;
    for (const WDChannel& channel : frame.channels) {
        if (requested.count(channel.Index()) != 0) {
            channels.push_back(&channel);
        }
    }
    return channels;
}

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

namespace {

// A text with its "%1", "%2", ... replaced by `values` in turn.
std::string Filled(StringId id, const std::vector<std::string>& values) {
    std::string text = LoadString(id);
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        const size_t at = text.find(mark);
        if (at != std::string::npos) {
            text.replace(at, mark.size(), values[i]);
        }
    }
    return text;
}

// Why a range does not fit a column's record, in the user-interface language (the measurement's gate
// sentence is English and speaks of a gate); empty for a fault an export's range cannot have.
std::string RangeRefusalText(GateFault fault, const TimeGate& range, const SampleColumn& column) {
    const WDChannelSetting& setting = column.Setting();
    switch (fault) {
    case GateFault::Reversed:
        return LoadString(StringId::RangeEndsBeforeStart);
    case GateFault::BeforeRecord:
        return LoadString(StringId::RangeStartsBeforeRecord);
    case GateFault::AfterRecord: {
        const double length = double(column.Rows()) * setting.samplePeriod / 1e12; // seconds
        return Filled(StringId::RangeEndsBeyondRecord,
                      {StringPrintf("%.9gs", range.end), setting.name, StringPrintf("%.9gs", length)});
    }
    case GateFault::NoSamplePeriod:
        return Filled(StringId::RangeNoSamplePeriod, {setting.name});
    case GateFault::None:
    case GateFault::NoCursors:
        break;
    }
    return {};
}

} // namespace

ExportResult RestrictColumns(std::vector<SampleColumn>& columns, const CsvExportRequest& request,
                             int64_t frame) {
    if (!request.range) {
        return ExportResult{};
    }
    for (SampleColumn& column : columns) {
        if (column.Rows() == 0) {
            continue;
        }
        const GateCheck check = column.Restrict(*request.range);
        if (!check) {
            ExportResult result = ExportFailed(ExportFailure::RangeRefused, frame);
            result.detail = RangeRefusalText(check.fault, *request.range, column);
            if (result.detail.empty()) {
                result.detail = check.reason;
            }
            return result;
        }
    }
    return ExportResult{};
}

std::vector<SampleColumn> ViewColumns(const WaveView& view, const FrameTraces& record,
                                      const std::set<int32_t>& requested, bool replay,
                                      std::vector<const WDChannel*>& frameChannels,
                                      std::vector<const WDChannel*>& filteredChannels) {
    std::vector<SampleColumn> columns;
    std::set<int32_t> found;
    for (const RenderChannel& trace : record.traces) {
        const WDChannel* channel = trace.Channel();
        if (channel != nullptr && requested.count(channel->Index()) != 0) {
            columns.emplace_back(*channel, replay);
            frameChannels.push_back(channel);
            found.insert(channel->Index());
        }
    }
    for (int32_t index : requested) {
        if (found.count(index) == 0) {
            if (const WDChannel* filtered = FilteredChannel(view, index)) {
                // Headed by its own name, so it is not taken for a channel of the file.
                columns.emplace_back(*filtered, false);
                columns.back().SetLabel(filtered->Name());
                filteredChannels.push_back(filtered);
            }
        }
    }
    return columns;
}

std::map<int32_t, ImageChannelScale> ImageScales(const WDFrame& frame) {
    std::map<int32_t, ImageChannelScale> scales;
    for (const WDChannel& channel : frame.channels) {
        scales.emplace(channel.Index(), WaveFileUwrParser::ScaleOf(channel));
    }
    return scales;
}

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

std::vector<int32_t> ImageChannelNumbers(const std::set<int32_t>& requested) {
    std::vector<int32_t> numbers;
    for (int32_t index : requested) {
        if (index >= 0 && index < WaveFileUwrParser::kChannels) {
            numbers.push_back(index + 1);
        }
    }
    return numbers;
}

ExportResult WalkImageFrames(const WDDocument& document, const CsvExportRequest& request,
                             const std::vector<int32_t>& numbers, const ImageFrameTake& take) {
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
            return ExportFailed(traced, int64_t(position));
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
            return ExportFailed(ExportFailure::File);
        }
    }
    return ExportResult{};
}

ExportResult TraceImageFrame(const WDDocument& document, const WDFrame& frame,
                             const CsvExportRequest& request, bool exportTime,
                             std::unique_ptr<WaveFileUwrParser>& tracer, std::vector<int32_t>& numbers) {
    if (request.range) {
        return ExportFailed(ExportFailure::RangeOfImage);
    }
    std::map<int32_t, ImageChannelScale> scales = ImageScales(frame);
    if (scales.empty()) {
        return ExportFailed(ExportFailure::NoChannel);
    }
    tracer =
        std::make_unique<WaveFileUwrParser>(WaveFileUwrParser::StartsAtDisplay(document.info.deviceModel),
                                            request.timeZeroMiddle, std::move(scales));
    std::vector<uint8_t> pixels;
    const ExportFailure traced = TraceFrame(frame, pixels, *tracer);
    if (traced != ExportFailure::None) {
        return ExportFailed(traced);
    }
    numbers = ImageChannelNumbers(request.channels);
    if (numbers.empty()) {
        return ExportFailed(ExportFailure::NoChannel);
    }
    if (numbers.size() > 1) {
        numbers.erase(std::remove_if(numbers.begin(), numbers.end(),
                                     [&](int32_t number) { return tracer->Points(number).empty(); }),
                      numbers.end());
    }
    if (numbers.empty() || tracer->Points(numbers.front()).empty()) {
        return ExportFailed(ExportFailure::NoPoints);
    }
    return CheckImageScales(frame, numbers, exportTime);
}
