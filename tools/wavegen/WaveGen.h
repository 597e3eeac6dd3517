#pragma once

// The synthetic waveform-file writers. Each format has its own description record and writer in its own
// file pair (SavWriter for SAV/REC); this header holds what they share: a little-endian byte writer, the
// file output and the signature the command-line tool uses to dispatch by extension.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace wavegen {

// Appends little-endian fields to a byte string, the layout every supported format uses.
class ByteWriter {
public:
    void U8(uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void U16(uint16_t value) { Unsigned(value, 2); }
    void I16(int16_t value) { Unsigned(static_cast<uint16_t>(value), 2); }
    void U32(uint32_t value) { Unsigned(value, 4); }
    void I32(int32_t value) { Unsigned(static_cast<uint32_t>(value), 4); }
    void U64(uint64_t value) { Unsigned(value, 8); }
    void I64(int64_t value) { Unsigned(static_cast<uint64_t>(value), 8); }
    void Zeros(size_t count) { m_bytes.append(count, '\0'); }

    // Writes a text into a fixed field of `width` bytes: cut at the width, NUL-padded when shorter.
    void FixedText(const std::string& text, size_t width) {
        const std::string cut = text.substr(0, width);
        m_bytes += cut;
        Zeros(width - cut.size());
    }

    size_t Size() const { return m_bytes.size(); }
    const std::string& Bytes() const { return m_bytes; }
    std::string Take() { return std::move(m_bytes); }

private:
    void Unsigned(uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
        }
    }

    std::string m_bytes;
};

// Writes bytes to a file, replacing it as a whole: a temporary file in the same folder takes the name only
// when complete, so a failure leaves nothing behind and whatever `path` held stays. On failure returns false
// with a reason naming the file in `error`.
bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string& error);

// How the command-line tool turns a JSON description into file bytes for one format: true with the bytes,
// or false with a reason. Every writer offers one, plus a function that makes its realistic sample.
using JsonToBytes = bool (*)(const nlohmann::json& description, std::string& bytes, std::string& error);
using SampleBytes = std::string (*)();

} // namespace wavegen
