#include "JsonStream.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <ostream>

namespace {

// Spaces per level, as dump(2) indents.
constexpr size_t kIndentStep = 2;
// What the writer gathers before it hands the text to the stream.
constexpr size_t kFlushSize = 1 << 16;

// A string or number exactly as nlohmann writes it: the same escapes, the same shortest round-trip digits
// for floating-point numbers ("null" for one that is not finite), U+FFFD for bytes that are not UTF-8.
std::string Dumped(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Whether nlohmann would write the text as it stands between quotes: printable ASCII without a quote or a
// backslash. Most keys and values are, and skip the general path.
bool IsPlain(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace

void JsonStreamWriter::WriteString(const std::string& text) {
    if (IsPlain(text)) {
        m_buffer += '"';
        Put(text);
        m_buffer += '"';
    } else {
        Put(Dumped(text));
    }
}

template <typename T> void JsonStreamWriter::WriteInteger(T value) {
    // Plain decimal digits whatever the stream's locale, as nlohmann writes integers.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    Put(digits, static_cast<size_t>(result.ptr - digits));
}

JsonStreamWriter::~JsonStreamWriter() {
    Flush();
}

void JsonStreamWriter::Flush() {
    m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
}

void JsonStreamWriter::Put(const char* text, size_t size) {
    m_buffer.append(text, size);
    if (m_buffer.size() >= kFlushSize) {
        Flush();
    }
}

void JsonStreamWriter::Indent(size_t depth) {
    m_buffer.append(depth * kIndentStep, ' ');
}

void JsonStreamWriter::NextEntry() {
    if (m_levels.empty()) {
        return;
    }
    Level& level = m_levels.back();
    m_buffer += level.empty ? "\n" : ",\n";
    level.empty = false;
    Indent(m_levels.size());
}

void JsonStreamWriter::BeforeValue() {
    if (!m_levels.empty() && !m_levels.back().isObject) {
        NextEntry();
    }
}

void JsonStreamWriter::Open(bool isObject) {
    BeforeValue();
    m_buffer += isObject ? '{' : '[';
    m_levels.push_back(Level{isObject, true});
}

void JsonStreamWriter::Close(char bracket) {
    if (m_levels.empty()) {
        return;
    }
    const bool empty = m_levels.back().empty;
    m_levels.pop_back();
    if (!empty) {
        m_buffer += '\n';
        Indent(m_levels.size());
    }
    Put(&bracket, 1);
}

void JsonStreamWriter::BeginObject() {
    Open(true);
}

void JsonStreamWriter::EndObject() {
    Close('}');
}

void JsonStreamWriter::BeginArray() {
    Open(false);
}

void JsonStreamWriter::EndArray() {
    Close(']');
}

void JsonStreamWriter::Key(const std::string& key) {
    NextEntry();
    WriteString(key);
    m_buffer += ": ";
}

void JsonStreamWriter::String(const std::string& value) {
    BeforeValue();
    WriteString(value);
}

void JsonStreamWriter::Int(int64_t value) {
    BeforeValue();
    WriteInteger(value);
}

void JsonStreamWriter::Unsigned(uint64_t value) {
    BeforeValue();
    WriteInteger(value);
}

void JsonStreamWriter::Double(double value) {
    BeforeValue();
    Put(Dumped(value));
}

void JsonStreamWriter::Bool(bool value) {
    BeforeValue();
    Put(value ? "true" : "false");
}

void JsonStreamWriter::Null() {
    BeforeValue();
    Put("null");
}

void JsonStreamWriter::IntArray(const int16_t* values, size_t count) {
    BeginArray();
    if (count > 0 && values != nullptr) {
        // Each element on its own line at the array's inner indent, as dump(2) places them.
        const std::string lead = ",\n" + std::string(m_levels.size() * kIndentStep, ' ');
        for (size_t i = 0; i < count; ++i) {
            if (i == 0) {
                m_buffer.append(lead, 1, std::string::npos);
            } else {
                m_buffer += lead;
            }
            WriteInteger(values[i]);
        }
        m_levels.back().empty = false;
    }
    EndArray();
}
