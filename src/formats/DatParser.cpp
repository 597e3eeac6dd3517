/*
 * Reads a DAT waveform file: a fixed-size header followed by little-endian 16-bit codes. Open maps
 * the file, checks the tag, fills `info` from the header and keeps the record's codes; BuildFrames
 * then turns the header and codes into a document of one frame holding one channel, and
 * DescribeFrame lists header attributes as rows. Both later calls read `m_header`, so they depend
 * on a successful Open. BuildFrames empties `m_codes`, so a second BuildFrames without a new Open
 * gives the channel no samples.
 */
#include "formats/DatParser.h"

#include "formats/HeaderRead.h"
#include "formats/ModelName.h"
#include "platform/ByteOrder.h"
#include "platform/MappedFile.h"
#include "platform/StringPrintf.h"
#include "platform/StringTable.h"
#include "units/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace dat {

namespace {

// Header offsets.
constexpr size_t kChannelIndex = 6;
constexpr size_t kHDivisions = 8;
constexpr size_t kVDivisions = 10;
constexpr size_t kHPointsPerDiv = 12;
constexpr size_t kVPointsPerDiv = 14;
constexpr size_t kVoltsPerDiv = 18;  // uint64 microvolts per division, probe included
constexpr size_t kProbeSetting = 26; // probe exponent + 3
constexpr size_t kZeroCode = 32;
constexpr size_t kPolarity = 34;   // 1 Invert
constexpr size_t kTimePerDiv = 38; // uint64 picoseconds per division
constexpr size_t kPosition = 46;
constexpr size_t kLengthFactor = 50; // float: the record holds this many x 700 samples
constexpr size_t kSampleRateCode = 54;
constexpr size_t kModel = 58;
// The model name fills the rest of the header after its offset.
constexpr size_t kModelSize = KQMWFileParser::kHeaderSize - kModel;

constexpr char kTag[4] = {'D', 'A', 'T', 'W'};
constexpr char kLongRecordModel[] = "KQM5100RX";
constexpr int64_t kLongRecordLimit = 7000; // codes the long-record model keeps
constexpr int64_t kRecordLimit = 3500;     // codes every other model keeps
constexpr int kSamplesPerLengthUnit = 700;

} // namespace

// Each header accessor decodes little-endian at a byte offset into the header copy; the offset
// plus the value's size must stay within kHeaderSize.
int16_t KQMWFileParser::HeaderInt16(size_t offset) const {
    return LeInt16(m_header.data() + offset);
}

uint16_t KQMWFileParser::HeaderUint16(size_t offset) const {
    return LeUint16(m_header.data() + offset);
}

int32_t KQMWFileParser::HeaderInt32(size_t offset) const {
    return LeInt32(m_header.data() + offset);
}

uint64_t KQMWFileParser::HeaderUint64(size_t offset) const {
    return LeUint64(m_header.data() + offset);
}

float KQMWFileParser::HeaderFloat(size_t offset) const {
    return LeFloat32(m_header.data() + offset);
}

WFileResult KQMWFileParser::Open(const std::string& path) {
    // Everything from a previous file is reset first, so a failed Open leaves no stale info,
    // header or codes.
    info = WFileInfo{};
    m_header.fill(0);
    m_codes.clear();
    m_keptCount = 0;

    MappedFile file(&Messages());
    const HeaderReadResult header = OpenAndReadHeader(file, path, m_header.data(), kHeaderSize);
    // No length means opening or reading the header failed; that failure is passed on unchanged.
    if (!header.length) {
        return header.failure;
    }
    const uint64_t length = *header.length;
    if (std::memcmp(m_header.data(), kTag, sizeof kTag) != 0) {
        return WFileResult::WrongFormat;
    }

    info.deviceModel = DecodeModelName(m_header.data() + kModel, kModelSize);
    info.dsoType = 3;
    info.fileType = "dat";
    info.filePath = path;
    info.hDivisions = HeaderInt16(kHDivisions);
    info.vDivisions = HeaderInt16(kVDivisions);
    info.hPointsPerDiv = HeaderInt16(kHPointsPerDiv);
    info.vPointsPerDiv = HeaderInt16(kVPointsPerDiv);
    info.frameCount = 0;
    info.isOriginalData = true;
    info.dataKind = 0;

    // A final odd byte belongs to no code.
    const auto codeCount = static_cast<size_t>((length - kHeaderSize) / 2);
    const uint8_t* codes = file.Data() + kHeaderSize;
    auto codeAt = [codes](size_t i) { return LeInt16(codes + 2 * i); };

    // The record ends at the first marker after the first ordinary code; a leading run of markers is data.
    size_t firstOrdinary = 0;
    // Example: codes [M, M, 10, 20, M, 30] where M is an end marker give firstOrdinary 2 and kept
    // 4; the trailing 30 is not part of the record.
    while (firstOrdinary < codeCount && IsEndMarker(codeAt(firstOrdinary))) {
        ++firstOrdinary;
    }
    size_t kept = firstOrdinary;
    while (kept < codeCount && !IsEndMarker(codeAt(kept))) {
        ++kept;
    }
    bool outOfRange = false;
    // The whole kept record is scanned, leading markers included, and any code outside 0…255
    // refuses the file.
    for (size_t i = 0; i < kept; ++i) {
        const int16_t code = codeAt(i);
        outOfRange = outOfRange || code < 0 || code > 255;
    }
    // Pages that vanished under the walk read as zeros: the file shrank while it was being read.
    if (outOfRange || kept == 0 || file.Damaged()) {
        return WFileResult::DataError;
    }
    // No model keeps more than kLongRecordLimit codes, so only those are held; the count row still names
    // every code the record kept.
    m_codes.resize(std::min<size_t>(kept, static_cast<size_t>(kLongRecordLimit)));
    // Only the held codes are copied; m_keptCount below keeps the full count.
    for (size_t i = 0; i < m_codes.size(); ++i) {
        m_codes[i] = codeAt(i);
    }
    m_keptCount = kept;
    return WFileResult::Ok;
}

// The document's info and frames are replaced, not merged, and the storage argument is ignored:
// the setting is always stored as a copy.
void KQMWFileParser::BuildFrames(WDDocument& document, WDSampleStorage /*storage*/) {
    document.info = info;
    document.frames.clear();

    WDChannelSetting setting;
    setting.index = HeaderInt16(kChannelIndex);
    setting.name = StringPrintf("CH%d", setting.index + 1);
    // Divisions x time per division, over the samples across the screen (the length factor x 700).
    const uint64_t screenTime =
        static_cast<uint64_t>(static_cast<int64_t>(HeaderInt16(kHDivisions))) * HeaderUint64(kTimePerDiv);
    const float screenSamples = HeaderFloat(kLengthFactor) * static_cast<float>(kSamplesPerLengthUnit);
    setting.samplePeriod = FiniteRatio(static_cast<double>(screenTime), static_cast<double>(screenSamples));
    // Microvolts per division over the signed points per division: 1,000,000 µV over 25 points
    // gives 40,000 µV per code.
    setting.voltsPerCode = FiniteRatio(static_cast<double>(HeaderUint64(kVoltsPerDiv)),
                                       static_cast<double>(HeaderInt16(kVPointsPerDiv)));
    setting.timePerDiv = HeaderUint64(kTimePerDiv);
    setting.hPointsPerDiv = HeaderUint16(kHPointsPerDiv);
    setting.vPointsPerDiv = HeaderUint16(kVPointsPerDiv);
    setting.zeroCode = HeaderUint16(kZeroCode);
    setting.position = HeaderInt32(kPosition);
    setting.voltsPerDiv = HeaderUint64(kVoltsPerDiv);
    setting.scaleRatio = 1.0f;
    setting.inverted = HeaderInt16(kPolarity) == 1;
    // The stored probe setting is the exponent plus 3, so a setting of 4 gives exponent 1.
    setting.probeExponent = HeaderInt16(kProbeSetting) - 3;

    WDChannel channel;
    channel.SetSetting(setting, WDSampleStorage::Copy);
    // The sample limit depends on an exact match of the decoded model name: 7000 codes for the
    // long-record model, 3500 for every other model.
    channel.SetSamples(m_codes, info.deviceModel == kLongRecordModel ? kLongRecordLimit : kRecordLimit);

    WDFrame frame;
    frame.number = 0;
    frame.channels.push_back(std::move(channel));
    document.frames.push_back(std::move(frame));

    // The channel holds its own copy now.
    std::vector<int16_t>().swap(m_codes);
}

void KQMWFileParser::DescribeFrame(std::vector<WFileInfoRow>& rows, int32_t /*frameNumber*/) {
    rows.clear();
    const int16_t probeSetting = HeaderInt16(kProbeSetting);
    const int16_t rateCode = HeaderInt16(kSampleRateCode);
    // Unlike BuildFrames, this compares the first 9 raw header bytes of the model field, so any
    // name that begins with the long-record model counts here.
    const bool longRecordModel = std::memcmp(m_header.data() + kModel, kLongRecordModel, 9) == 0;
    std::string rate = "X";
    if (longRecordModel) {
        // A rate code other than those listed shows as "X".
        rate = rateCode == 0 ? "1.25GHz" : rateCode == 1 ? "2.5GHz" : "X";
    } else {
        rate = rateCode == 0 ? "250MHz" : rateCode == 1 ? "500MHz" : rateCode == 2 ? "1GHz" : "X";
    }

    rows.push_back({LoadString(StringId::ChannelId), StringPrintf("CH%d", HeaderInt16(kChannelIndex))});
    rows.push_back(
        {LoadString(StringId::ProbePolar),
         LoadString(HeaderInt16(kPolarity) == 1 ? StringId::ProbePolarInvert : StringId::ProbePolarNormal)});
    // Shown as a power of ten of the exponent: a setting of 4 prints "10X".
    rows.push_back({LoadString(StringId::Probe),
                    StringPrintf("%gX", std::pow(10.0, static_cast<double>(probeSetting - 3)))});
    rows.push_back(
        {LoadString(StringId::VoltsPerDiv), VoltageText(static_cast<int64_t>(HeaderUint64(kVoltsPerDiv)))});
    rows.push_back({LoadString(StringId::TimePerDiv), TimeText(HeaderUint64(kTimePerDiv))});
    // The count is every code the record kept, even beyond the 7000 held.
    rows.push_back({LoadString(StringId::DataCount), StringPrintf("%zu", m_keptCount)});
    rows.push_back({LoadString(StringId::SampleRate), rate});
}

} // namespace dat
