#include "export/WaveFileUwrParser.h"

#include "render/KQMWFRender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Pixel code bits: 0-5 the colour entry (0 is not lit), 6-7 the channel.
constexpr uint8_t kEntryBits = 0x3F;
constexpr int kChannelShift = 6;

const std::vector<TracedPoint> kNoPoints;

// Run-length records of the coded picture: four pixel codes and a repeat count.
constexpr uint32_t kValueSize = 4;
constexpr uint32_t kRecordSize = kValueSize + 1;

} // namespace

ImageChannelScale WaveFileUwrParser::ScaleOf(const WDChannel& channel) {
    const WDChannelSetting& setting = channel.Setting();
    ImageChannelScale scale;
    scale.timePerPixel = double(setting.timePerDiv) / (double(setting.hPointsPerDiv) * 1000000.0);
    scale.valuePerPixel = double(setting.voltsPerDiv) / (double(setting.vPointsPerDiv) * 1000000.0);
    scale.verticalOffset = double(int16_t(setting.zeroCode)) - kSkippedRows;
    return scale;
}

bool WaveFileUwrParser::StartsAtDisplay(const std::string& deviceModel) {
    return deviceModel == "KQM5100RX";
}

WaveFileUwrParser::WaveFileUwrParser(bool startsAtDisplay, bool timeZeroMiddle,
                                     std::map<int32_t, ImageChannelScale> scales)
    : m_startsAtDisplay(startsAtDisplay), m_timeZeroMiddle(timeZeroMiddle), m_scales(std::move(scales)) {}

WaveFileUwrParser::TraceResult WaveFileUwrParser::Trace(const uint8_t* pixels, size_t length) {
    for (auto& points : m_points) {
        points.clear();
    }
    const size_t skipped = m_startsAtDisplay ? 0 : size_t(kSkippedRows);
    // Every row the trace reads must be there, the skipped ones included.
    if (pixels == nullptr || length < (skipped + kHeight) * size_t(kWidth)) {
        return TraceResult::TooShort;
    }
    std::array<const ImageChannelScale*, kChannels> scales{};
    // Whether a channel's points have times; those without are ordered by their columns instead.
    std::array<bool, kChannels> timed{};
    for (int32_t channel = 0; channel < kChannels; ++channel) {
        const auto found = m_scales.find(channel);
        scales[size_t(channel)] = found == m_scales.end() ? nullptr : &found->second;
        timed[size_t(channel)] = found != m_scales.end() && std::isfinite(found->second.timePerPixel);
    }
    const uint8_t* row = pixels + skipped * kWidth;
    for (int32_t y = 1; y <= kHeight; ++y, row += kWidth) {
        for (int32_t x = 1; x <= kWidth; ++x) {
            const uint8_t code = row[x - 1];
            if ((code & kEntryBits) == 0) {
                continue;
            }
            const size_t channel = code >> kChannelShift;
            const ImageChannelScale* scale = scales[channel];
            if (scale == nullptr) {
                for (auto& points : m_points) {
                    points.clear();
                }
                return TraceResult::UnscaledChannel;
            }
            const double column = m_timeZeroMiddle ? x - kWidth / 2 : x;
            TracedPoint point;
            // A channel without times holds the column where the time goes until its points are in order.
            point.time = timed[channel] ? scale->timePerPixel * column : column;
            point.value = (kHeight - y - scale->verticalOffset) * scale->valuePerPixel;
            m_points[channel].push_back(point);
        }
    }
    // Found row by row; wanted by time, equal times in the order found.
    for (size_t channel = 0; channel < m_points.size(); ++channel) {
        std::vector<TracedPoint>& points = m_points[channel];
        std::stable_sort(points.begin(), points.end(),
                         [](const TracedPoint& a, const TracedPoint& b) { return a.time < b.time; });
        if (!timed[channel]) {
            for (TracedPoint& point : points) {
                point.time = std::numeric_limits<double>::quiet_NaN();
            }
        }
    }
    return TraceResult::Ok;
}

const std::vector<TracedPoint>& WaveFileUwrParser::Points(int32_t channelNumber) const {
    if (channelNumber < 1 || channelNumber > kChannels) {
        return kNoPoints;
    }
    return m_points[size_t(channelNumber - 1)];
}

bool WaveFileUwrParser::HasPoints() const {
    return std::any_of(m_points.begin(), m_points.end(), [](const auto& points) { return !points.empty(); });
}

bool DecodeScreenImage(const WDFrame& frame, std::vector<uint8_t>& pixels) {
    pixels.clear();
    const ByteView& block = frame.image;
    if (block.data == nullptr || frame.imageSize == 0 || frame.imageSize > kMaxScreenImageBytes ||
        block.size == 0 || block.size % kRecordSize != 0) {
        return false;
    }
    // The decoded length is known from the repeat counts alone: a damaged size field is refused before
    // anything is allocated for it.
    uint64_t total = 0;
    for (uint32_t at = kValueSize; at < block.size; at += kRecordSize) {
        total += uint64_t(block.data[at]) * kValueSize;
    }
    if (total != frame.imageSize) {
        return false;
    }
    pixels.assign(frame.imageSize, 0);
    const int64_t decoded =
        DecodeRunLength(block.data, block.size, pixels.data(), pixels.size(), kValueSize, 1);
    return decoded == int64_t(frame.imageSize);
}
