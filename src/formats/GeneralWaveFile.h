#pragma once

#include "model/WFileParser.h"
#include "platform/MappedFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wf {

// Reads the general wave files (".uwr", ".wf", ".wfr"): a 96-byte header tagged "DSOW" followed by "FRMD"
// frame blocks of "CHAD" channel blocks. Data kind 0 (original data) is accepted without frames, kind 1
// carries int16 codes per channel, kind 2 a run-length coded screen image and colour table per frame.
// Channels in Borrow storage point into this parser's mapping of the file (or into the codes it had to
// decode), and so do the screen-image fields of frames; it keeps both for its lifetime.
class GeneralWaveFile : public WFileParser {
public:
    static constexpr size_t kHeaderSize = 96;

    explicit GeneralWaveFile(UserMessages& messages) : WFileParser(messages) {}

    WFileResult Open(const std::string& path) override;
    void BuildFrames(WDDocument& document, WDSampleStorage storage) override;

    // Five rows per channel of the frame at that position in the frame table; a position outside the table
    // leaves the rows as they are.
    void DescribeFrame(std::vector<WFileInfoRow>& rows, int32_t frameNumber) override;

private:
    struct ChannelEntry {
        size_t block = 0; // offset of the channel block in the body
        const int16_t* codes =
            nullptr;         // kind 1: the channel's codes (in the mapping or m_codes); kind 2 null
        uint32_t amount = 0; // kind 1: data bytes; kind 2: points across the screen
    };

    struct FrameEntry {
        size_t block = 0; // offset of the frame block in the body
        std::vector<ChannelEntry> channels;
        uint32_t imageSize = 0;
        ByteView image;
        ByteView palette;
        uint8_t paletteGroups = 4;
        uint8_t paletteFormat = 0;
    };

    void WalkFrames();
    // Where the frame at `position` ends in the body: where the next one starts, or the body's end.
    size_t FrameEnd(size_t position) const;
    // MappedFile::DropBehind for a walk through the body that has reached `end` (a body offset).
    void DropWalkedPages(size_t& droppedUpTo, uint64_t end);
    bool InBuffer(uint64_t offset, uint64_t length) const;
    const int16_t* CodesAt(size_t offset, uint32_t bytes);

    uint8_t HeaderByte(size_t offset) const { return m_header[offset]; }
    uint16_t HeaderUint16(size_t offset) const;
    int32_t HeaderInt32(size_t offset) const;

    std::array<uint8_t, kHeaderSize> m_header{};
    MappedFile m_file{nullptr};
    const uint8_t* m_body = nullptr; // everything after the header, in the mapping
    size_t m_bodySize = 0;
    std::vector<FrameEntry> m_frames;
    size_t m_describedUpTo = 0; // the pages before it went back after describing the frames up to there
    // The codes of channels that cannot use them where they lie in the mapping (an odd offset, a big-endian
    // host), decoded once from the file's little-endian bytes (channels borrow them).
    std::vector<std::vector<int16_t>> m_codes;
};

} // namespace wf
