#include "PathText.h"

#include "platform/StringPrintf.h"
#include "platform/Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whether the bytes from `pos` form one printable character; `next` receives where it ends.
bool PrintableAt(const std::string& text, size_t pos, size_t& next) {
    next = pos;
    const char32_t c = DecodeUtf8(text, next);
    // The decoder turns a malformed sequence into U+FFFD and steps one byte; a real U+FFFD takes three.
    const bool malformed = c == kReplacement && next - pos != 3;
    return !malformed && !IsControl(c);
}

} // namespace

std::string PrintableText(const std::string& text) {
    bool plain = !text.empty() && text.front() != '"';
    for (size_t pos = 0, next = 0; plain && pos < text.size(); pos = next) {
        plain = PrintableAt(text, pos, next);
    }
    return plain ? text : QuotedText(text);
}

std::string QuotedText(const std::string& text) {
    std::string quoted = "\"";
    for (size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        if (PrintableAt(text, pos, next)) {
            const char c = text[pos];
            if (c == '"' || c == '\\') {
                quoted += '\\';
            }
            quoted.append(text, pos, next - pos);
            continue;
        }
        // A control character or malformed bytes: each byte of it escaped.
        for (size_t i = pos; i < next; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            switch (byte) {
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                quoted += StringPrintf("\\x%02X", byte);
                break;
            }
        }
    }
    return quoted + "\"";
}
