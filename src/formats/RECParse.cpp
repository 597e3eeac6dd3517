#include "formats/RECParse.h"

#include "formats/ModelName.h"
#include "platform/ByteOrder.h"
#include "platform/PathNames.h"
#include "platform/StringTable.h"
#include "units/ValueText.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <strings.h>
#include <utility>

namespace {

// Little-endian unsigned field of `size` bytes at `offset` of a fixed block; bytes beyond the block read
// as 0, so a wrong offset can never read outside it.
template <size_t N> uint64_t Field(const std::array<uint8_t, N>& block, size_t offset, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size && offset + i < N; ++i) {
        value |= static_cast<uint64_t>(block[offset + i]) << (8 * i);
    }
    return value;
}

template <size_t N> uint8_t U8(const std::array<uint8_t, N>& block, size_t offset) {
    return static_cast<uint8_t>(Field(block, offset, 1));
}
template <size_t N> uint16_t U16(const std::array<uint8_t, N>& block, size_t offset) {
    return static_cast<uint16_t>(Field(block, offset, 2));
}
template <size_t N> uint32_t U32(const std::array<uint8_t, N>& block, size_t offset) {
    return static_cast<uint32_t>(Field(block, offset, 4));
}
template <size_t N> uint64_t U64(const std::array<uint8_t, N>& block, size_t offset) {
    return Field(block, offset, 8);
}

// Offsets inside the file header.
constexpr size_t kMagicOffset = 0;
constexpr size_t kModelOffset = 10;
constexpr size_t kModelSize = 10;
constexpr size_t kHPointsOffset = 37;
constexpr size_t kVPointsOffset = 39;
constexpr size_t kHDivisionsOffset = 41;
constexpr size_t kVDivisionsOffset = 43;
constexpr size_t kFrameCountOffset = 45;
constexpr size_t kOriginalDataOffset = 47;
constexpr size_t kDoubledCodesOffset = 58;
constexpr uint16_t kMagic = 0x55AA;

// Offsets inside a frame header.
constexpr size_t kAcquireTypeOffset = 0;
constexpr size_t kTriggerModeOffset = 2;
constexpr size_t kTriggerSourceOffset = 3;
constexpr size_t kTriggerTypeOffset = 12;
constexpr size_t kTriggerCouplingOffset = 13;
constexpr size_t kEdgePolarityOffset = 14;
constexpr size_t kPulsePolarityOffset = 23;
constexpr size_t kPulseConditionOffset = 24;
constexpr size_t kVideoStandardOffset = 25;
constexpr size_t kVideoSyncOffset = 26;
constexpr size_t kTriggerVoltageOffset = 29;
constexpr size_t kChannelCountOffset = 37;
constexpr uint8_t kNotRecorded = 0xFF;

// Offsets inside a channel record.
constexpr size_t kIndexOffset = 0;
constexpr size_t kCouplingOffset = 1;
constexpr size_t kBandLimitOffset = 2;
constexpr size_t kProbeOffset = 11;
constexpr size_t kPolarityOffset = 12;
constexpr size_t kZeroCodeOffset = 13;
constexpr size_t kVoltsPerDivOffset = 15;
constexpr size_t kTimePerDivOffset = 31;
constexpr size_t kSamplePeriodOffset = 39;
constexpr size_t kCodeCountOffset = 47;
constexpr size_t kPositionOffset = 51;

// The string-table text of a code, or the empty text for a code outside the list.
std::string TextOf(uint8_t code, std::initializer_list<StringId> stringIds) {
    return code < stringIds.size() ? LoadString(*(stringIds.begin() + code)) : std::string();
}

// A fixed text of a code (texts that are the same in every language), or the empty text.
std::string LiteralOf(uint8_t code, std::initializer_list<const char*> texts) {
    return code < texts.size() ? std::string(*(texts.begin() + code)) : std::string();
}

// Below 3 mV/div (whole millivolts, from a single-precision division) the instrument always limits the
// bandwidth to 20 MHz, whatever the record says.
std::string BandLimitText(uint64_t voltsPerDivUv, uint8_t bandLimit) {
    if (static_cast<float>(voltsPerDivUv) / 1000.0f < 3.0f) {
        return "20MHz";
    }
    return bandLimit == 0   ? LoadString(StringId::BandLimitFull)
           : bandLimit == 1 ? std::string("20MHz")
                            : std::string();
}

// Copies the block at `position` into `block`, as much of it as the file holds (the rest stays 0), and
// returns the position after the bytes copied: the end of the file at most.
template <size_t N>
size_t ReadBlock(const uint8_t* bytes, size_t length, size_t position, std::array<uint8_t, N>& block) {
    block.fill(0);
    const size_t got = position < length ? std::min(N, length - position) : 0;
    if (got > 0) {
        std::memcpy(block.data(), bytes + position, got);
    }
    return position + got;
}

} // namespace

std::array<uint8_t, RECParse::kFrameHeaderSize> RECParse::FrameHeader(size_t frameOffset) const {
    std::array<uint8_t, kFrameHeaderSize> header{};
    ReadBlock(m_file.Data(), m_file.Size(), frameOffset, header);
    return header;
}

template <typename Visit>
std::optional<size_t> RECParse::WalkChannels(size_t frameOffset, Visit visit) const {
    const uint8_t* bytes = m_file.Data();
    const size_t length = m_file.Size();
    std::array<uint8_t, kFrameHeaderSize> header{};
    size_t position = ReadBlock(bytes, length, frameOffset, header);
    const uint8_t channelCount = U8(header, kChannelCountOffset);
    for (uint8_t c = 0; c < channelCount; ++c) {
        ChannelBlock channel;
        position = ReadBlock(bytes, length, position, channel.record);
        const uint32_t count = U32(channel.record, kCodeCountOffset);
        // The count comes from the file: never take more codes than the rest of the file holds.
        if (uint64_t{count} * sizeof(int16_t) > length - position) {
            return std::nullopt;
        }
        channel.count = count;
        channel.offset = position;
        position += size_t{count} * sizeof(int16_t);
        visit(channel);
    }
    return position;
}

WFileResult RECParse::Open(const std::string& path) {
    MappedFile file(&Messages());
    if (!file.Open(path)) {
        return WFileResult::OpenFailed;
    }
    m_frameOffsets.clear();
    m_converted.clear();
    m_frameHeaders.clear();
    m_channelRecords.clear();
    m_firstRecord.assign(1, 0);
    m_header.fill(0);
    m_file = std::move(file);
    size_t position = ReadBlock(m_file.Data(), m_file.Size(), 0, m_header);
    if (U16(m_header, kMagicOffset) != kMagic) {
        return WFileResult::WrongFormat;
    }
    info.fileType = FindExtension(path);

    std::string model = DecodeModelName(m_header.data() + kModelOffset, kModelSize);
    if (model == "7100Z-LAB") {
        model = "QSD" + model;
    }

    const uint16_t frameCount = U16(m_header, kFrameCountOffset);
    if (frameCount == 0) {
        return WFileResult::DataError;
    }
    info.hDivisions = static_cast<int16_t>(U16(m_header, kHDivisionsOffset));
    info.vDivisions = static_cast<int16_t>(U16(m_header, kVDivisionsOffset));
    info.hPointsPerDiv = static_cast<int16_t>(U16(m_header, kHPointsOffset));
    info.vPointsPerDiv = static_cast<int16_t>(U16(m_header, kVPointsOffset));
    info.frameCount = frameCount;
    info.isOriginalData = U8(m_header, kOriginalDataOffset) == 1;
    info.deviceModel = model;
    info.dsoType = DsoTypeOf(model);
    info.filePath = path;
    info.fileName = FileNameOf(path);
    info.dataKind = ::strcasecmp(info.fileType.c_str(), "sav") == 0 ? 0 : 1;

    // Recordings written with the doubled-codes flag store every code at twice its scale; only the
    // instrument's own upper-case ".REC" files use it.
    m_halveCodes = info.fileType == "REC" && U8(m_header, kDoubledCodesOffset) == 1;

    // Frames are added as they are read, so a file announcing many frames it does not hold costs nothing
    // before the first missing frame header ends the walk. The pages walked go back to the file as the walk
    // leaves them: a file of many small channels is read almost whole.
    size_t droppedUpTo = 0;
    for (uint16_t i = 0; i < frameCount; ++i) {
        m_frameOffsets.push_back(position);
        m_frameHeaders.push_back(FrameHeader(position));
        if (U8(m_frameHeaders.back(), kChannelCountOffset) == 0) {
            return WFileResult::DataError;
        }
        const std::optional<size_t> end = WalkChannels(
            position, [this](const ChannelBlock& channel) { m_channelRecords.push_back(channel.record); });
        if (!end) {
            return WFileResult::DataError;
        }
        m_firstRecord.push_back(m_channelRecords.size());
        position = *end;
        m_file.DropBehind(droppedUpTo, position);
    }
    // Pages that vanished under the walk read as zeros: the file shrank while it was being read.
    if (m_file.Damaged()) {
        return WFileResult::DataError;
    }
    return WFileResult::Ok;
}

const int16_t* RECParse::CodesInPlace(const ChannelBlock& channel) const {
    if (channel.count == 0) {
        return nullptr;
    }
    // Little-endian codes at an even address are used where they lie; the format places every code block at
    // an even offset, so only doubled recordings and big-endian hosts convert. The file's bytes lie in
    // untyped storage (the mapping, or malloc'd when read), so they may be read there as 16-bit values.
    const uint8_t* codes = m_file.Data() + channel.offset;
    const bool inPlace =
        kHostIsLittleEndian && !m_halveCodes && reinterpret_cast<uintptr_t>(codes) % alignof(int16_t) == 0;
    return inPlace ? reinterpret_cast<const int16_t*>(codes) : nullptr;
}

void RECParse::ConvertCodes(const ChannelBlock& channel, int16_t* codes) const {
    const uint8_t* bytes = m_file.Data() + channel.offset;
    for (size_t i = 0; i < channel.count; ++i) {
        const int16_t code = LeInt16(bytes + 2 * i);
        codes[i] = m_halveCodes ? static_cast<int16_t>(code / 2) : code;
    }
}

void RECParse::BuildFrames(WDDocument& document, WDSampleStorage storage) {
    document.info = info;
    document.frames.clear();
    document.frames.reserve(m_frameOffsets.size());
    const uint16_t hPointsPerDiv = U16(m_header, kHPointsOffset);
    const uint16_t vPointsPerDiv = U16(m_header, kVPointsOffset);

    // Borrowed codes that cannot be used in place are converted once, into one block the parser keeps for
    // its lifetime: it is sized first, so the channels' pointers into it stay valid, and a later build
    // borrows from it again.
    const bool borrow = storage == WDSampleStorage::Borrow;
    // Codes are converted for doubled recordings and on big-endian hosts: the format places every code
    // block at an even offset, so nothing else keeps them from being used in place.
    const bool convert = borrow && m_converted.empty() && (m_halveCodes || !kHostIsLittleEndian);
    if (convert) {
        size_t converted = 0;
        size_t countedUpTo = 0;
        for (const size_t frameOffset : m_frameOffsets) {
            const std::optional<size_t> frameEnd =
                WalkChannels(frameOffset, [&](const ChannelBlock& channel) {
                    converted += CodesInPlace(channel) == nullptr ? channel.count : 0;
                });
            m_file.DropBehind(countedUpTo, frameEnd.value_or(frameOffset));
        }
        m_converted.resize(converted);
    }
    size_t convertedUsed = 0;
    size_t droppedUpTo = 0;
    std::vector<int16_t> scratch; // a copied channel's converted codes, before the channel copies them

    for (size_t position = 0; position < m_frameOffsets.size(); ++position) {
        const size_t frameOffset = m_frameOffsets[position];
        WDFrame frame;
        frame.number = static_cast<int32_t>(position);
        frame.channels.reserve(U8(FrameHeader(frameOffset), kChannelCountOffset));
        const std::optional<size_t> frameEnd = WalkChannels(frameOffset, [&](const ChannelBlock& source) {
            const auto& record = source.record;
            WDChannelSetting setting;
            setting.index = U8(record, kIndexOffset);
            setting.name = "CH" + std::to_string(setting.index + 1);
            setting.samplePeriod = static_cast<double>(U64(record, kSamplePeriodOffset));
            setting.voltsPerCode = FiniteRatio(static_cast<double>(U64(record, kVoltsPerDivOffset)),
                                               static_cast<double>(vPointsPerDiv));
            setting.timePerDiv = U64(record, kTimePerDivOffset);
            setting.hPointsPerDiv = hPointsPerDiv;
            setting.vPointsPerDiv = vPointsPerDiv;
            setting.zeroCode = U16(record, kZeroCodeOffset);
            setting.position = static_cast<int32_t>(U32(record, kPositionOffset));
            setting.voltsPerDiv = U64(record, kVoltsPerDivOffset);
            setting.scaleRatio = 1.0f;
            setting.inverted = U8(record, kPolarityOffset) == 1;
            setting.probeExponent = U8(record, kProbeOffset);

            WDChannel channel;
            channel.SetSetting(setting, storage);
            const int16_t* codes = CodesInPlace(source);
            if (codes == nullptr && source.count > 0) {
                if (!borrow) {
                    scratch.resize(source.count);
                    ConvertCodes(source, scratch.data());
                    codes = scratch.data();
                } else if (source.count <= m_converted.size() - convertedUsed) {
                    int16_t* converted = m_converted.data() + convertedUsed;
                    convertedUsed += source.count;
                    if (convert) {
                        ConvertCodes(source, converted);
                    }
                    codes = converted;
                }
                // Otherwise the file changed since the block was sized: the channel has no codes to borrow.
            }
            channel.SetSamples(codes, source.count);
            frame.channels.push_back(std::move(channel));
            if (!borrow) {
                // The channel owns its copy now: the mapped pages behind it need not stay in memory too.
                m_file.DropResident(source.offset, size_t{source.count} * sizeof(int16_t));
            }
        });
        // The frame's records are read (and copied codes too): their pages go back to the file.
        m_file.DropBehind(droppedUpTo, frameEnd.value_or(frameOffset));
        NormaliseChannelScales(frame.channels);
        if (!document.frames.empty()) {
            ShareRepeatedSettings(frame.channels, document.frames.back().channels);
        }
        document.frames.push_back(std::move(frame));
    }
}

void RECParse::DescribeFrame(std::vector<WFileInfoRow>& rows, int32_t frameNumber) {
    // Only frames Open walked whole have their copies.
    if (frameNumber < 0 || static_cast<size_t>(frameNumber) + 1 >= m_firstRecord.size()) {
        return;
    }
    const auto frame = static_cast<size_t>(frameNumber);
    const std::array<uint8_t, kFrameHeaderSize>& header = m_frameHeaders[frame];
    rows.clear();
    auto add = [&rows](std::string label, std::string value) {
        rows.push_back(WFileInfoRow{std::move(label), std::move(value)});
    };

    add(LoadString(StringId::AcquireType),
        TextOf(U8(header, kAcquireTypeOffset), {StringId::AcquireNormal, StringId::AcquirePeak,
                                                StringId::AcquireAverage, StringId::AcquireHighResolution}));
    const uint8_t triggerType = U8(header, kTriggerTypeOffset);
    add(LoadString(StringId::TriggerType),
        TextOf(triggerType, {StringId::TriggerEdge, StringId::TriggerVideo, StringId::TriggerPulseWidth,
                             StringId::TriggerSlope}));
    if (U8(header, kTriggerModeOffset) != kNotRecorded) {
        add(LoadString(StringId::TriggerMode),
            TextOf(U8(header, kTriggerModeOffset),
                   {StringId::TriggerModeAuto, StringId::TriggerModeNormal, StringId::TriggerModeSingle}));
    }
    if (U8(header, kTriggerCouplingOffset) != kNotRecorded) {
        add(LoadString(StringId::TriggerCoupling),
            TextOf(U8(header, kTriggerCouplingOffset),
                   {StringId::TriggerCouplingAc, StringId::TriggerCouplingDc,
                    StringId::TriggerCouplingHRestrain, StringId::TriggerCouplingLRestrain}));
    }
    add(LoadString(StringId::TriggerSource),
        LiteralOf(U8(header, kTriggerSourceOffset),
                  {"CH1", "CH2", "CH3", "CH4", "Alter", "EXT", "EXT/5", "AC Line"}));
    // Edge, Video, PulseWidth and Slope are 0..3; the edge rows also describe any trigger type the list
    // does not know. Slope has no rows of its own.
    if (triggerType == 0 || triggerType > 3) {
        add(LoadString(StringId::EdgePolar),
            TextOf(U8(header, kEdgePolarityOffset),
                   {StringId::EdgeRise, StringId::EdgeFall, StringId::EdgeRiseFall}));
    } else if (triggerType == 1) {
        add(LoadString(StringId::VideoStandard),
            LiteralOf(U8(header, kVideoStandardOffset), {"PAL", "NTSC"}));
        add(LoadString(StringId::VideoSyncMode),
            TextOf(U8(header, kVideoSyncOffset), {StringId::VideoSyncOdd, StringId::VideoSyncEven,
                                                  StringId::VideoSyncAll, StringId::VideoSyncSpecified}));
    } else if (triggerType == 2) {
        add(LoadString(StringId::PulseWidthPolar),
            TextOf(U8(header, kPulsePolarityOffset),
                   {StringId::PulseWidthPositive, StringId::PulseWidthNegative}));
        add(LoadString(StringId::PulseWidthCondition),
            LiteralOf(U8(header, kPulseConditionOffset), {"=", "<", ">", "!="}));
    }
    add(LoadString(StringId::TriggerVoltage),
        VoltageText(static_cast<int64_t>(U64(header, kTriggerVoltageOffset))));
    add(LoadString(StringId::ChannelCount), std::to_string(U8(header, kChannelCountOffset)));

    const bool halfCount = ::strcasecmp(info.fileType.c_str(), "rec") == 0;
    for (size_t r = m_firstRecord[frame]; r < m_firstRecord[frame + 1]; ++r) {
        const std::array<uint8_t, kChannelRecordSize>& record = m_channelRecords[r];
        const std::string prefix = "CH" + std::to_string(U8(record, kIndexOffset) + 1) + "_";
        add(prefix + LoadString(StringId::ChannelCoupling),
            TextOf(U8(record, kCouplingOffset),
                   {StringId::ChannelCouplingDc, StringId::ChannelCouplingAc, StringId::ChannelCouplingGnd}));
        add(prefix + LoadString(StringId::ProbePolar),
            TextOf(U8(record, kPolarityOffset), {StringId::ProbePolarNormal, StringId::ProbePolarInvert}));
        const uint64_t voltsPerDiv = U64(record, kVoltsPerDivOffset);
        add(prefix + LoadString(StringId::BandLimit),
            BandLimitText(voltsPerDiv, U8(record, kBandLimitOffset)));
        add(prefix + LoadString(StringId::Probe),
            LiteralOf(U8(record, kProbeOffset), {"1X", "10X", "100X", "1000X"}));
        add(prefix + LoadString(StringId::VoltsPerDiv), VoltageText(static_cast<int64_t>(voltsPerDiv)));
        add(prefix + LoadString(StringId::TimePerDiv), TimeText(U64(record, kTimePerDivOffset)));
        const uint32_t count = U32(record, kCodeCountOffset);
        add(prefix + LoadString(StringId::DataCount), std::to_string(halfCount ? count >> 1 : count));
    }
}
