#include "platform/Font.h"

namespace gdi {

class FontInstance {};

int32_t PointsToHeight(int32_t points, int32_t dotsPerInch) {
    const int64_t scaled = int64_t(points) * dotsPerInch;
    const int64_t rounded = scaled >= 0 ? (scaled + 36) / 72 : -((-scaled + 36) / 72);
    return -int32_t(rounded);
}

Font::Font() : m_faceName("Arial") {}

Font::Font(const std::string& faceName, int32_t height, int32_t weight)
    : m_faceName(faceName), m_height(height == 0 ? 16 : height), m_weight(weight) {}

bool Font::IsAvailable() const {
    return m_instance != nullptr;
}
std::string Font::ResolvedFile() const {
    return {};
}
std::string Font::ResolvedFamily() const {
    return {};
}
std::string Font::FallbackFile() const {
    return {};
}
std::string Font::Problem() const {
    return "text drawing is not built yet";
}
std::string Font::FileForCodePoint(char32_t) const {
    return {};
}
FontMetrics Font::GetMetrics() const {
    return {};
}
Size Font::GetTextExtent(const std::string&) const {
    return {};
}
int32_t Font::Layout(const std::string&, std::vector<PlacedGlyph>& glyphs) const {
    glyphs.clear();
    return 0;
}

char32_t DecodeUtf8(const std::string& text, size_t& pos) {
    ++pos;
    return text.empty() ? 0 : U'\uFFFD';
}

} // namespace gdi
