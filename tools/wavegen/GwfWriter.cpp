#include "wavegen/GwfWriter.h"

#include "wavegen/WaveGen.h"

namespace wavegen {

namespace {

constexpr size_t kFileHeaderSize = 96;
constexpr size_t kModelSize = 20;
constexpr size_t kFrameFieldBytes = 50;           // frame header bytes that carry fields
constexpr char kFiller = static_cast<char>(0xA5); // bytes between waveform channel blocks

// Writes `fields` cut or zero-padded to exactly `length` bytes.
std::string FitTo(const std::string& fields, size_t length) {
    std::string out = fields.substr(0, length);
    out.resize(length, '\0');
    return out;
}

uint32_t CodeBytes(const GwfChannel& channel) {
    return static_cast<uint32_t>(channel.codes.size() * 2);
}

std::string ChannelBlock(const GwfChannel& c) {
    ByteWriter fields;
    fields.FixedText(c.tag, 4);
    fields.U16(c.headerLengthField.value_or(c.headerLength));
    fields.U16(c.headerLengthField.value_or(c.headerLength));
    fields.U32(c.dataLength.value_or(CodeBytes(c)));
    fields.U8(static_cast<uint8_t>(c.index));
    fields.Zeros(2);
    fields.U8(static_cast<uint8_t>(c.probeExponent));
    fields.U8(c.polarity);
    fields.Zeros(15);
    fields.U16(c.zeroCode);
    fields.I16(c.position);
    fields.Zeros(12);
    fields.U64(c.voltsPerDiv);
    fields.U64(c.timePerDiv);
    std::string block = FitTo(fields.Bytes(), c.headerLength);
    ByteWriter data;
    for (int16_t code : c.codes) {
        data.I16(code);
    }
    return block + data.Bytes();
}

std::string FrameBlock(const GwfFrame& f, bool image) {
    std::vector<std::string> channels;
    size_t channelBytes = 0;
    for (const GwfChannel& channel : f.channels) {
        channels.push_back(ChannelBlock(channel));
        channelBytes += channels.back().size();
    }

    ByteWriter fields;
    fields.FixedText(f.tag, 4);
    fields.Zeros(2);
    fields.U16(f.headerLengthField.value_or(f.headerLength));
    fields.U8(static_cast<uint8_t>(f.channelCount.value_or(static_cast<int8_t>(f.channels.size()))));
    fields.Zeros(3);
    fields.I32(f.number);
    fields.Zeros(12);
    if (image) {
        const uint32_t imageOffset =
            f.imageOffset.value_or(static_cast<uint32_t>(f.headerLength + channelBytes));
        const uint32_t imageLength = f.imageLength.value_or(static_cast<uint32_t>(f.image.size()));
        const uint32_t defaultPaletteOffset =
            f.palette.empty() ? 0 : static_cast<uint32_t>(f.headerLength + channelBytes + f.image.size());
        fields.U32(f.imageSize);
        fields.U32(imageOffset);
        fields.U32(imageLength);
        fields.U32(f.paletteOffset.value_or(defaultPaletteOffset));
        fields.U32(f.paletteLength.value_or(static_cast<uint32_t>(f.palette.size())));
        fields.U8(f.paletteGroups);
        fields.U8(f.paletteFormat);
    }
    static_assert(kFrameFieldBytes == 50, "frame header layout");

    std::string block = FitTo(fields.Bytes(), f.headerLength);
    for (size_t i = 0; i < channels.size(); ++i) {
        if (!image && i > 0) {
            block.append(f.headerLength, kFiller);
        }
        block += channels[i];
    }
    if (image) {
        block += f.image;
        block += f.palette;
    }
    return block;
}

} // namespace

std::string GwfBytes(const GwfDescription& d) {
    ByteWriter out;
    out.FixedText(d.tag, 4);
    out.Zeros(4);
    out.U16(d.headerSize);
    out.Zeros(2);
    out.U16(d.frameCount.value_or(static_cast<uint16_t>(d.frames.size())));
    out.Zeros(2);
    out.I32(d.version);
    out.U8(static_cast<uint8_t>(d.dataKind));
    out.Zeros(41);
    out.FixedText(d.model, kModelSize);
    out.U8(d.hDivisions);
    out.U8(d.vDivisions);
    out.U8(d.hPointsPerDiv);
    out.U8(d.vPointsPerDiv);
    out.Zeros(10);
    std::string bytes = out.Take();
    static_assert(kFileHeaderSize == 96, "file header layout");
    for (const GwfFrame& frame : d.frames) {
        bytes += FrameBlock(frame, d.dataKind == kGwfImageKind);
    }
    return bytes + d.trailer;
}

void SetScreenImage(GwfFrame& frame, const std::vector<ScreenTrace>& traces, int skipRows, bool grid,
                    uint8_t paletteFormat) {
    const std::string pixels = RenderScreenImage(traces, skipRows, grid);
    frame.imageSize = static_cast<uint32_t>(pixels.size());
    frame.image = RunLengthEncode(pixels);
    frame.paletteFormat = paletteFormat;
    frame.palette = MakePalette(frame.paletteGroups, paletteFormat != 0);
}

} // namespace wavegen
