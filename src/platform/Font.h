#pragma once

#include "platform/Geometry.h"
#include "platform/UserMessages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi {

class FontInstance;

// Weights as the platform numbers them.
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

// The GDI height of a point size at 96 dots per inch: the negative character (em) height in pixels,
// rounded like MulDiv (PointsToHeight(7) == -9, PointsToHeight(9) == -12).
int32_t PointsToHeight(int32_t points, int32_t dotsPerInch = 96);

// Vertical metrics of a font in pixels. height = ascent + descent is the cell height (GDI's tmHeight).
struct FontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t height = 0;
    int32_t emPixels = 0; // the character (em) height the glyphs are rendered at, rounded
};

// One rendered glyph: 8-bit coverage (0 transparent .. 255 full), `width` x `height` bytes, rows top to
// bottom. (left, top) place its top-left pixel relative to the pen position on the baseline: x + left,
// baseline - top. `advance` is the whole-pixel step to the next glyph.
struct GlyphBitmap {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t advance = 0;
    std::vector<uint8_t> coverage;
};

// A glyph of a laid-out text: its image and the pen offset from the start of the text.
struct PlacedGlyph {
    int32_t x = 0;
    const GlyphBitmap* glyph = nullptr;
};

// A font as drawing code selects it: a face name, a GDI height and a weight. A positive height is the cell
// height (ascent + descent) in pixels, a negative one the character (em) height; zero means 16 (cell).
// Heights beyond 2048 pixels either way make an unavailable font.
//
// The face is found with fontconfig: "Arial" and "MS Shell Dlg" resolve to Liberation Sans (same metrics),
// the Chinese faces "宋体"/"SimSun" and "微软雅黑"/"Microsoft YaHei" to WenQuanYi Micro Hei, other names to
// fontconfig's best match. Any character the face lacks is drawn from WenQuanYi Micro Hei. Glyphs are
// rendered by FreeType in 8-bit grey, hinted lightly, with whole-pixel advances and no kerning, as GDI
// places text.
//
// Resolved faces and rendered glyphs are cached for the life of the process and shared by every Font
// object of the same face, height and weight, so a Font is cheap to make and to copy and drawing the same
// text on every redraw renders nothing again. When no font file can be found or loaded the font is
// unavailable: it measures every text as 0 x 0 and draws nothing, Problem() says why, and the first such
// failure of each face is kept for ReportFontProblems.
class Font {
public:
    // "Arial", cell height 16: the font of a new device context.
    Font();
    Font(const std::string& faceName, int32_t height, int32_t weight = FW_NORMAL);

    const std::string& FaceName() const { return m_faceName; }
    int32_t Height() const { return m_height; }
    int32_t Weight() const { return m_weight; }

    // Whether a font file was found and loaded for the face.
    bool IsAvailable() const;
    // The file and family that draw the face ("" when unavailable).
    std::string ResolvedFile() const;
    std::string ResolvedFamily() const;
    // The file of the face that draws characters this one lacks ("" when none was found).
    std::string FallbackFile() const;
    // Why the font is unavailable ("" when it is available).
    std::string Problem() const;
    // The file whose glyph draws the code point: the face's, the fallback's, or "" when neither has it.
    std::string FileForCodePoint(char32_t codePoint) const;

    FontMetrics GetMetrics() const;

    // The size of a single line of UTF-8 text: the sum of the advances by the cell height. A text that is
    // not valid UTF-8 draws U+FFFD for each bad byte. The empty text is 0 wide and a cell high.
    Size GetTextExtent(const std::string& utf8) const;

    // Lays a single line of UTF-8 text out from pen position 0; returns its width. The glyph pointers stay
    // valid for the life of the process.
    int32_t Layout(const std::string& utf8, std::vector<PlacedGlyph>& glyphs) const;

    friend bool operator==(const Font& a, const Font& b) {
        return a.m_faceName == b.m_faceName && a.m_height == b.m_height && a.m_weight == b.m_weight;
    }
    friend bool operator!=(const Font& a, const Font& b) { return !(a == b); }

private:
    std::string m_faceName;
    int32_t m_height = 16;
    int32_t m_weight = FW_NORMAL;
    std::shared_ptr<FontInstance> m_instance;
};

// Shows, through `messages`, each font problem found since the last call (a face without a usable font
// file, no font for the characters a face lacks), once per face; returns how many were shown. The core
// never shows anything itself: the application and the tools call this after drawing.
int ReportFontProblems(UserMessages& messages);

} // namespace gdi
