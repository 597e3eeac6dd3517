#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<char32_t> DecodeAll(const std::string& text) {
    std::vector<char32_t> decoded;
    for (size_t pos = 0; pos < text.size();) {
        decoded.push_back(DecodeUtf8(text, pos));
    }
    return decoded;
}

} // namespace

TEST(Utf8, DecodingReplacesEachBadByteAndResumesAfterIt) {
    struct Case {
        std::string text;
        std::vector<char32_t> expected;
    };
    const Case cases[] = {
        {"Ab", {U'A', U'b'}},
        {"\xE6\x96\x87", {U'文'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                         // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // beyond U+10FFFF
        {"\xE6\x96", {0xFFFD, 0xFFFD}},                         // cut short
        {"\xE6x\x87", {0xFFFD, U'x', 0xFFFD}}, // a lead byte before a byte that does not continue it
        {"\x80x", {0xFFFD, U'x'}},
        {"\xFF", {0xFFFD}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeAll(c.text), c.expected) << c.text;
    }
}

TEST(Utf8, DecodingAtTheEndGivesTheReplacementAndMovesPastIt) {
    const std::string text = "a";
    size_t pos = 1;
    EXPECT_EQ(DecodeUtf8(text, pos), char32_t{0xFFFD});
    EXPECT_GT(pos, text.size());
}

TEST(Utf8, EveryLengthOfSequenceRoundTrips) {
    // The first and last code point of each sequence length, and characters the program draws.
    const struct {
        char32_t codePoint;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"}, // é
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"}, // €
        {0x6CE2, "\xE6\xB3\xA2"}, // 波
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string encoded;
        AppendUtf8(encoded, c.codePoint);
        EXPECT_EQ(encoded, c.bytes) << std::hex << uint32_t(c.codePoint);
        size_t pos = 0;
        EXPECT_EQ(DecodeUtf8(encoded, pos), c.codePoint);
        EXPECT_EQ(pos, encoded.size());
    }
}

TEST(Utf8, CodePointsThatUtf8CannotCarryAreEncodedAsTheReplacement) {
    for (const char32_t codePoint :
         {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        std::string encoded = "x";
        AppendUtf8(encoded, codePoint);
        EXPECT_EQ(encoded, "x\xEF\xBF\xBD") << std::hex << uint32_t(codePoint);
    }
}
