#include "formats/GeneralWaveFile.h"

#include "formats/HeaderRead.h"
#include "formats/ModelName.h"
#include "platform/ByteOrder.h"
#include "platform/MappedFile.h"
#include "platform/PathNames.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "units/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace wf {

namespace {

// File header offsets.
constexpr size_t kHeaderSizeField = 8;
constexpr size_t kFrameCount = 12;
constexpr size_t kVersion = 16;
constexpr size_t kDataKind = 20;
constexpr size_t kModel = 62;
constexpr size_t kModelSize = 20;
constexpr size_t kHDivisions = 82;
constexpr size_t kVDivisions = 83;
constexpr size_t kHPointsPerDiv = 84;
constexpr size_t kVPointsPerDiv = 85;

// Frame block offsets.
constexpr size_t kFrameHeaderLength = 6; // L
constexpr size_t kFrameChannelCount = 8;
constexpr size_t kFrameNumber = 12;
constexpr size_t kImageSize = 28;
constexpr size_t kImageOffset = 32;
constexpr size_t kImageLength = 36;
constexpr size_t kPaletteOffset = 40;
constexpr size_t kPaletteLength = 44;
constexpr size_t kPaletteGroups = 48;
constexpr size_t kPaletteFormat = 49;
// Bytes of a frame block the parser reads: up to the frame number, and for screen images up to the
// colour format.
constexpr uint64_t kFrameFieldsWaveform = 16;
constexpr uint64_t kFrameFieldsImage = 50;

// Channel block offsets.
constexpr size_t kImageChannelHeaderLength = 4;    // kind 2
constexpr size_t kWaveformChannelHeaderLength = 6; // kind 1: H
constexpr size_t kChannelDataLength = 8;           // D
constexpr size_t kChannelIndex = 12;
constexpr size_t kChannelProbe = 15;
constexpr size_t kChannelPolarity = 16;
constexpr size_t kChannelZeroCode = 32;
constexpr size_t kChannelPosition = 34;
constexpr size_t kChannelVoltsPerDiv = 48;
constexpr size_t kChannelTimePerDiv = 56;
constexpr uint64_t kChannelFields = 64; // bytes of a channel block the parser reads

constexpr char kFileTag[4] = {'D', 'S', 'O', 'W'};
constexpr char kFrameTag[4] = {'F', 'R', 'M', 'D'};
constexpr char kChannelTag[4] = {'C', 'H', 'A', 'D'};

constexpr int kKindOriginal = 0;
constexpr int kKindImage = 2;
constexpr uint32_t kMaxCodesPerChannel = 1400;

// The picture's run-length records: four pixel codes and a repeat count of at most 255.
constexpr uint64_t kImageRecordBytes = 5;
constexpr uint64_t kMaxPixelsPerRecord = 4 * 255;

uint64_t MaxDecodedImageBytes(uint32_t codedLength) {
    return codedLength / kImageRecordBytes * kMaxPixelsPerRecord;
}

} // namespace

uint16_t GeneralWaveFile::HeaderUint16(size_t offset) const {
    return LeUint16(m_header.data() + offset);
}

int32_t GeneralWaveFile::HeaderInt32(size_t offset) const {
    return LeInt32(m_header.data() + offset);
}

bool GeneralWaveFile::InBuffer(uint64_t offset, uint64_t length) const {
    const uint64_t size = m_bodySize;
    return offset <= size && length <= size - offset;
}

const int16_t* GeneralWaveFile::CodesAt(size_t offset, uint32_t bytes) {
    const size_t count = std::min<size_t>(bytes / 2, kMaxCodesPerChannel);
    if (count == 0) {
        return nullptr;
    }
    const uint8_t* data = m_body + offset;
    // Little-endian codes at an even address are used where they lie in the mapping (untyped storage, so
    // they may be read there as 16-bit values); a block may start at any offset, and those at an odd one
    // (or any on a big-endian host) are decoded as little-endian fields. Only the codes a channel can take
    // are decoded.
    if (kHostIsLittleEndian && reinterpret_cast<uintptr_t>(data) % alignof(int16_t) == 0) {
        return reinterpret_cast<const int16_t*>(data);
    }
    std::vector<int16_t> codes(count);
    for (size_t i = 0; i < count; ++i) {
        codes[i] = LeInt16(data + 2 * i);
    }
    m_codes.push_back(std::move(codes));
    return m_codes.back().data();
}

WFileResult GeneralWaveFile::Open(const std::string& path) {
    info = WFileInfo{};
    m_header.fill(0);
    m_frames.clear();
    m_codes.clear();
    m_describedUpTo = 0;
    m_file.Close();
    m_body = nullptr;
    m_bodySize = 0;

    MappedFile file(&Messages());
    const HeaderReadResult header = OpenAndReadHeader(file, path, m_header.data(), kHeaderSize);
    if (!header.length) {
        return header.failure;
    }
    const uint64_t length = *header.length;
    if (std::memcmp(m_header.data(), kFileTag, sizeof kFileTag) != 0) {
        return WFileResult::WrongFormat;
    }
    if (HeaderInt32(kVersion) != 1) {
        return WFileResult::UnsupportedVersion;
    }
    if (HeaderUint16(kHeaderSizeField) != kHeaderSize) {
        return WFileResult::BadHeaderSize;
    }
    if (HeaderUint16(kFrameCount) == 0) {
        return WFileResult::NoFrames;
    }
    const int dataKind = static_cast<int8_t>(HeaderByte(kDataKind));
    if (dataKind < kKindOriginal || dataKind > kKindImage) {
        return WFileResult::BadDataKind;
    }

    info.deviceModel = DecodeModelName(m_header.data() + kModel, kModelSize);
    info.dsoType = 3;
    info.fileType = FindExtension(path);
    info.filePath = path;
    info.frameCount = HeaderUint16(kFrameCount);
    info.isOriginalData = dataKind == kKindOriginal;
    info.hDivisions = HeaderByte(kHDivisions);
    info.vDivisions = HeaderByte(kVDivisions);
    info.hPointsPerDiv = HeaderByte(kHPointsPerDiv);
    info.vPointsPerDiv = HeaderByte(kVPointsPerDiv);
    info.dataKind = dataKind;

    m_file = std::move(file);
    m_body = m_file.Data() + kHeaderSize;
    m_bodySize = static_cast<size_t>(length - kHeaderSize);
    if (dataKind != kKindOriginal) {
        WalkFrames();
    }
    // Pages that vanished under the walk read as zeros: the file shrank while it was being read.
    if (m_file.Damaged()) {
        return WFileResult::DataError;
    }
    return WFileResult::Ok;
}

// Collects the frame table. Every block, header and data range is checked against the body; a
// range that reaches past its end, a channel count of 0 or below, or a wrong tag ends the walk, and the
// frames found before it stay.
void GeneralWaveFile::WalkFrames() {
    const bool image = static_cast<int8_t>(HeaderByte(kDataKind)) == kKindImage;
    const uint32_t pointsAcross =
        static_cast<uint32_t>(HeaderByte(kHPointsPerDiv)) * static_cast<uint32_t>(HeaderByte(kHDivisions));
    const uint8_t* buffer = m_body;
    const uint32_t frameCount = HeaderUint16(kFrameCount);

    uint64_t frameStart = 0;
    // The pages walked go back to the file as the walk leaves them.
    size_t droppedUpTo = 0;
    for (uint32_t f = 0; f < frameCount; ++f) {
        if (!InBuffer(frameStart, image ? kFrameFieldsImage : kFrameFieldsWaveform) ||
            std::memcmp(buffer + frameStart, kFrameTag, sizeof kFrameTag) != 0) {
            return;
        }
        const uint8_t* frame = buffer + frameStart;
        const uint16_t frameHeaderLength = LeUint16(frame + kFrameHeaderLength);
        const int channelCount = static_cast<int8_t>(frame[kFrameChannelCount]);
        if (channelCount <= 0) {
            return;
        }

        FrameEntry entry;
        entry.block = static_cast<size_t>(frameStart);
        uint64_t trailingBlocks = 0; // image and colour table after the channel blocks
        if (image) {
            const uint32_t imageOffset = LeUint32(frame + kImageOffset);
            const uint32_t imageLength = LeUint32(frame + kImageLength);
            const uint32_t paletteOffset = LeUint32(frame + kPaletteOffset);
            const uint32_t paletteLength = LeUint32(frame + kPaletteLength);
            if (!InBuffer(frameStart + imageOffset, imageLength)) {
                return;
            }
            // A decoded size beyond any screen, or beyond what the coded block can expand to, is a damaged
            // claim: the frame keeps its channels and loses its picture, so no reader allocates for it.
            const uint32_t imageSize = LeUint32(frame + kImageSize);
            if (imageSize <= kMaxScreenImageBytes && imageSize <= MaxDecodedImageBytes(imageLength)) {
                entry.imageSize = imageSize;
                entry.image = {buffer + frameStart + imageOffset, imageLength};
            }
            if (paletteOffset != 0 || paletteLength != 0) {
                if (!InBuffer(frameStart + paletteOffset, paletteLength)) {
                    return;
                }
                entry.palette = {buffer + frameStart + paletteOffset, paletteLength};
            }
            entry.paletteGroups = frame[kPaletteGroups];
            entry.paletteFormat = frame[kPaletteFormat];
            trailingBlocks = static_cast<uint64_t>(imageLength) + paletteLength;
        }

        // Kind 1: L bytes lie before every channel block (the frame header before the first). Kind 2: the
        // channel blocks follow each other from L bytes after the frame start.
        uint64_t channelStart = frameStart + frameHeaderLength;
        uint64_t channelEnd = channelStart;
        for (int c = 0; c < channelCount; ++c) {
            if (!image && c > 0) {
                channelStart = channelEnd + frameHeaderLength;
            }
            if (!InBuffer(channelStart, kChannelFields) ||
                std::memcmp(buffer + channelStart, kChannelTag, sizeof kChannelTag) != 0) {
                return;
            }
            const uint8_t* block = buffer + channelStart;
            const uint16_t headerLength =
                LeUint16(block + (image ? kImageChannelHeaderLength : kWaveformChannelHeaderLength));
            const uint32_t dataLength = LeUint32(block + kChannelDataLength);
            if (!InBuffer(channelStart + headerLength, dataLength)) {
                return;
            }
            ChannelEntry channel;
            channel.block = static_cast<size_t>(channelStart);
            if (image) {
                channel.amount = pointsAcross;
            } else {
                channel.codes = CodesAt(static_cast<size_t>(channelStart + headerLength), dataLength);
                channel.amount = dataLength;
            }
            entry.channels.push_back(channel);
            channelEnd = channelStart + headerLength + dataLength;
            if (image) {
                channelStart = channelEnd;
            }
        }
        m_frames.push_back(std::move(entry));
        frameStart = channelEnd + trailingBlocks;
        DropWalkedPages(droppedUpTo, frameStart);
    }
}

void GeneralWaveFile::BuildFrames(WDDocument& document, WDSampleStorage storage) {
    document.info = info;
    document.frames.clear();

    const uint8_t hDivisions = HeaderByte(kHDivisions);
    const uint8_t hPointsPerDiv = HeaderByte(kHPointsPerDiv);
    const uint8_t vPointsPerDiv = HeaderByte(kVPointsPerDiv);
    document.frames.reserve(m_frames.size());
    size_t droppedUpTo = 0;
    for (size_t position = 0; position < m_frames.size(); ++position) {
        const FrameEntry& entry = m_frames[position];
        WDFrame frame;
        frame.channels.reserve(entry.channels.size());
        frame.number = static_cast<int32_t>(LeUint32(m_body + entry.block + kFrameNumber));
        frame.imageSize = entry.imageSize;
        frame.image = entry.image;
        frame.palette = entry.palette;
        frame.paletteGroups = entry.paletteGroups;
        frame.paletteFormat = entry.paletteFormat;
        for (const ChannelEntry& source : entry.channels) {
            const uint8_t* block = m_body + source.block;
            WDChannelSetting setting;
            setting.index = static_cast<int8_t>(block[kChannelIndex]);
            setting.name = StringPrintf("CH%d", setting.index + 1);
            const uint64_t timePerDiv = LeUint64(block + kChannelTimePerDiv);
            // Screen time over the samples across the screen (half the amount).
            setting.samplePeriod = FiniteRatio(static_cast<double>(hDivisions * timePerDiv),
                                               static_cast<double>(source.amount >> 1));
            setting.voltsPerCode = FiniteRatio(static_cast<double>(LeUint64(block + kChannelVoltsPerDiv)),
                                               static_cast<double>(vPointsPerDiv));
            setting.timePerDiv = timePerDiv;
            setting.hPointsPerDiv = hPointsPerDiv;
            setting.vPointsPerDiv = vPointsPerDiv;
            setting.zeroCode = LeUint16(block + kChannelZeroCode);
            setting.position = static_cast<int16_t>(LeUint16(block + kChannelPosition));
            setting.voltsPerDiv = LeUint64(block + kChannelVoltsPerDiv);
            setting.scaleRatio = 1.0f;
            setting.inverted = block[kChannelPolarity] == 1;
            setting.probeExponent = static_cast<int8_t>(block[kChannelProbe]);

            WDChannel channel;
            channel.SetSetting(setting, storage);
            const uint32_t count = std::min(kMaxCodesPerChannel, source.amount / 2);
            channel.SetSamples(source.codes, count);
            frame.channels.push_back(std::move(channel));
            if (storage != WDSampleStorage::Borrow && source.codes != nullptr) {
                // The channel owns its copy now: mapped pages behind codes used in place need not stay in
                // memory too (decoded codes are not in the mapping, and dropping nothing is harmless).
                const auto* bytes = reinterpret_cast<const uint8_t*>(source.codes);
                if (bytes >= m_body && bytes < m_body + m_bodySize) {
                    m_file.DropResident(static_cast<size_t>(bytes - m_file.Data()), size_t{count} * 2);
                }
            }
        }
        if (!document.frames.empty()) {
            ShareRepeatedSettings(frame.channels, document.frames.back().channels);
        }
        document.frames.push_back(std::move(frame));
        // The frame's blocks are read (and copied codes too): their pages go back to the file, and whoever
        // reads borrowed codes or a screen image later brings theirs in again.
        DropWalkedPages(droppedUpTo, FrameEnd(position));
    }
}

size_t GeneralWaveFile::FrameEnd(size_t position) const {
    return position + 1 < m_frames.size() ? m_frames[position + 1].block : m_bodySize;
}

void GeneralWaveFile::DropWalkedPages(size_t& droppedUpTo, uint64_t end) {
    // Offsets are in the body; the mapping starts with the header.
    m_file.DropBehind(droppedUpTo, static_cast<size_t>(std::min<uint64_t>(end, m_bodySize)) + kHeaderSize);
}

void GeneralWaveFile::DescribeFrame(std::vector<WFileInfoRow>& rows, int32_t frameNumber) {
    if (frameNumber < 0 || static_cast<size_t>(frameNumber) >= m_frames.size()) {
        return;
    }
    rows.clear();
    const long long dataCount =
        static_cast<long long>(HeaderByte(kHPointsPerDiv)) * static_cast<long long>(HeaderByte(kHDivisions));
    for (const ChannelEntry& channel : m_frames[static_cast<size_t>(frameNumber)].channels) {
        const uint8_t* block = m_body + channel.block;
        const std::string prefix = StringPrintf("CH%d_", static_cast<int8_t>(block[kChannelIndex]) + 1);
        const int probe = static_cast<int8_t>(block[kChannelProbe]);
        rows.push_back({prefix + LoadString(StringId::ProbePolar),
                        LoadString(block[kChannelPolarity] == 1 ? StringId::ProbePolarInvert
                                                                : StringId::ProbePolarNormal)});
        rows.push_back({prefix + LoadString(StringId::Probe),
                        StringPrintf("%gX", std::pow(10.0, static_cast<double>(probe)))});
        rows.push_back({prefix + LoadString(StringId::VoltsPerDiv),
                        VoltageText(static_cast<int64_t>(LeUint64(block + kChannelVoltsPerDiv)))});
        rows.push_back(
            {prefix + LoadString(StringId::TimePerDiv), TimeText(LeUint64(block + kChannelTimePerDiv))});
        rows.push_back({prefix + LoadString(StringId::DataCount), StringPrintf("%lld", dataCount)});
    }
    // Describing every frame, in order, reads the whole file: the pages it has left go back to it.
    const size_t position = static_cast<size_t>(frameNumber);
    m_describedUpTo = std::min(m_describedUpTo, m_frames[position].block + kHeaderSize);
    DropWalkedPages(m_describedUpTo, FrameEnd(position));
}

} // namespace wf
