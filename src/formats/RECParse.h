#pragma once

#include "model/WFileParser.h"
#include "platform/MappedFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The parser of the instrument's ".sav" (frames saved at once) and ".rec" (recordings of many frames) files.
// Both share one little-endian layout: a 60-byte file header (magic 0x55AA), then each frame's 64-byte header
// followed by its channels, each a 62-byte record followed by its int16 sample codes. The file is mapped, not
// read: the codes stay where they are in the mapping, which this parser keeps for its lifetime.
class RECParse : public WFileParser {
public:
    static constexpr size_t kFileHeaderSize = 60;
    static constexpr size_t kFrameHeaderSize = 64;
    static constexpr size_t kChannelRecordSize = 62;

    explicit RECParse(UserMessages& messages) : WFileParser(messages) {}

    // Reads and validates the whole file. OpenFailed when the file layer fails (it has reported why),
    // WrongFormat for another magic number, DataError for no frames, a frame without channels, or a channel
    // announcing more codes than the file still holds, or the file shrinking while it is walked. A header or
    // record cut short by the end of the file reads its missing bytes as 0.
    WFileResult Open(const std::string& path) override;

    // Frames numbered by their position, channels with the given storage (Borrow points into this parser's
    // mapping of the file, or into its converted codes), channel scales normalised per frame. Copy storage
    // copies each channel's codes once, straight from the mapping. The mapped pages of each frame go back to
    // the file once the frame is built, whatever the storage: whoever reads borrowed codes later brings
    // their pages in again.
    void BuildFrames(WDDocument& document, WDSampleStorage storage) override;

    // The acquisition settings of the frame at `frameNumber` as label/value rows in the user-interface
    // language; a position outside the frame table leaves the rows as they were.
    void DescribeFrame(std::vector<WFileInfoRow>& rows, int32_t frameNumber) override;

private:
    // One channel as a walk of its frame finds it: a copy of its record and where its codes lie.
    struct ChannelBlock {
        std::array<uint8_t, kChannelRecordSize> record{};
        uint32_t count = 0; // codes of the channel
        size_t offset = 0;  // where its codes start in the file
    };

    // Walks the channels of the frame whose header starts at `frameOffset`, in file order, handing each to
    // `visit`, and returns where the frame ends. Blocks cut short by the end of the file read their missing
    // bytes as 0; a channel announcing more codes than the file still holds ends the walk without a result
    // (Open refuses such files, so later walks never meet one).
    template <typename Visit> std::optional<size_t> WalkChannels(size_t frameOffset, Visit visit) const;
    std::array<uint8_t, kFrameHeaderSize> FrameHeader(size_t frameOffset) const;
    // The codes of a channel where they lie in the file, or null when they must be converted first (halved,
    // byte-swapped, misaligned) or there are none.
    const int16_t* CodesInPlace(const ChannelBlock& channel) const;
    // The channel's codes as this file means them: halved for doubled recordings, from little-endian.
    void ConvertCodes(const ChannelBlock& channel, int16_t* codes) const;

    std::array<uint8_t, kFileHeaderSize> m_header{};
    // Where each frame's header starts in the file, by position; the frames are built from the mapping.
    std::vector<size_t> m_frameOffsets;
    // Copies of every frame's header and channel records, taken by Open: a frame's description shows the
    // file as it was loaded, even when the file is cut or rewritten while it is shown. The records of frame
    // i are m_channelRecords[m_firstRecord[i]] up to m_firstRecord[i + 1].
    std::vector<std::array<uint8_t, kFrameHeaderSize>> m_frameHeaders;
    std::vector<std::array<uint8_t, kChannelRecordSize>> m_channelRecords;
    std::vector<size_t> m_firstRecord;
    bool m_halveCodes = false;
    // Converted codes of every channel in file order, made by the first BuildFrames in Borrow storage for
    // files whose codes cannot be used in place (channels borrow them); kept until the next Open.
    std::vector<int16_t> m_converted;
    MappedFile m_file{nullptr};
};
