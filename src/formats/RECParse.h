#pragma once

#include "model/WFileParser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The parser of the instrument's ".sav" (frames saved at once) and ".rec" (recordings of many frames) files.
// Both share one little-endian layout: a 60-byte file header (magic 0x55AA), then each frame's 64-byte header
// followed by its channels, each a 62-byte record followed by its int16 sample codes.
class RECParse : public WFileParser {
public:
    static constexpr size_t kFileHeaderSize = 60;
    static constexpr size_t kFrameHeaderSize = 64;
    static constexpr size_t kChannelRecordSize = 62;

    explicit RECParse(UserMessages& messages) : WFileParser(messages) {}

    // Reads and validates the whole file. OpenFailed when the file layer fails (it has reported why),
    // WrongFormat for another magic number, DataError for no frames, a frame without channels, or a channel
    // announcing more codes than the file still holds. A header or record cut short by the end of the file
    // reads its missing bytes as 0.
    WFileResult Open(const std::string& path) override;

    // Frames numbered by their position, channels with the given storage (Borrow points into this parser's
    // code vectors), channel scales normalised per frame.
    void BuildFrames(WDDocument& document, WDSampleStorage storage) override;

    // The acquisition settings of the frame at `frameNumber` as label/value rows in the user-interface
    // language; a position outside the frame table leaves the rows as they were.
    void DescribeFrame(std::vector<WFileInfoRow>& rows, int32_t frameNumber) override;

private:
    struct ChannelEntry {
        std::array<uint8_t, kChannelRecordSize> record{};
        std::vector<int16_t> codes;
    };
    struct FrameEntry {
        int32_t position = 0;
        std::array<uint8_t, kFrameHeaderSize> header{};
        std::vector<ChannelEntry> channels;
    };

    std::array<uint8_t, kFileHeaderSize> m_header{};
    std::vector<FrameEntry> m_frames;
};
