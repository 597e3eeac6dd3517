#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// Writes one JSON document to a stream while it is produced, laid out exactly as nlohmann::json's dump with
// an indent of 2 lays out the same document (strings and floating-point numbers are formatted by nlohmann
// itself, invalid UTF-8 replaced), so a document of any size costs no memory beyond the value being written.
// The text is gathered in a small buffer and handed to the stream in blocks.
// The caller keeps the structure well formed: a Key before each value inside an object, none in an array.
class JsonStreamWriter {
public:
    explicit JsonStreamWriter(std::ostream& out) : m_out(out) {}
    // Hands what is still gathered to the stream.
    ~JsonStreamWriter();
    JsonStreamWriter(const JsonStreamWriter&) = delete;
    JsonStreamWriter& operator=(const JsonStreamWriter&) = delete;

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value of the current object.
    void Key(const std::string& key);

    void String(const std::string& value);
    void Int(int64_t value);
    void Unsigned(uint64_t value);
    void Double(double value);
    void Bool(bool value);
    void Null();
    // An array of integers, written without a JSON value per element.
    void IntArray(const int16_t* values, size_t count);

    // Hands the text gathered so far to the stream.
    void Flush();

    template <typename T> void Field(const std::string& key, const T& value) {
        Key(key);
        Write(value);
    }

private:
    struct Level {
        bool isObject = false;
        bool empty = true; // nothing written into it yet: it closes as "{}" or "[]"
    };

    void Write(const std::string& value) { String(value); }
    void Write(bool value) { Bool(value); }
    void Write(double value) { Double(value); }
    void Write(float value) { Double(static_cast<double>(value)); }
    void Write(int64_t value) { Int(value); }
    void Write(int32_t value) { Int(value); }
    void Write(int16_t value) { Int(value); }
    void Write(uint64_t value) { Unsigned(value); }
    void Write(uint32_t value) { Unsigned(value); }
    void Write(uint16_t value) { Unsigned(value); }
    void Write(uint8_t value) { Unsigned(value); }

    // Opens the next entry of the current container: the separator, a new line and the indent.
    void NextEntry();
    // Before a value: a new entry in an array (inside an object the key has opened it).
    void BeforeValue();
    template <typename T> void WriteInteger(T value);
    void WriteString(const std::string& text);
    void Put(const char* text, size_t size);
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    void Open(bool isObject);
    void Close(char bracket);
    void Indent(size_t depth);

    std::ostream& m_out;
    std::vector<Level> m_levels;
    std::string m_buffer; // text not yet handed to the stream, up to a few tens of kilobytes
};
