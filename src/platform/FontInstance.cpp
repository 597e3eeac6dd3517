/*
 * Opens a resolved font file with FreeType at a GDI-style height and renders glyphs from it on
 * demand. Open loads the main face, derives ascent, descent and em size from its OS/2 or hhea
 * metrics, and sets the FreeType size. When a fallback in a different file is given, Open loads it
 * at the same size. The shared FreeTypeLibrary is held so the library outlives both faces. FaceFor
 * and Glyph ask the main face first and the fallback second, both under one mutex, and Glyph
 * caches each code point's bitmap.
 */
#include "platform/FontInstance.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi {

// Both faces are released in the body, before m_library is destroyed as a member, so the library
// goes last when this object holds its final reference.
FontInstance::~FontInstance() {
    if (m_fallback != nullptr) {
        FT_Done_Face(m_fallback);
    }
    if (m_face != nullptr) {
        FT_Done_Face(m_face);
    }
}

void FontInstance::Open(std::shared_ptr<FreeTypeLibrary> library, const FaceFile& file,
                        const std::optional<FaceFile>& fallback, int32_t height) {
    m_library = std::move(library);
    // On failure m_face is set back to null so Available() reports false and the destructor skips
    // it. m_file stays default.
    if (FT_New_Face(m_library->library, file.path.c_str(), file.index, &m_face) != 0) {
        m_face = nullptr;
        m_problem = "FreeType cannot open " + file.path;
        return;
    }
    m_file = file;
    // The cell is usWinAscent + usWinDescent of the OS/2 table (GDI's tmHeight), else the hhea extent.
    const double unitsPerEm = m_face->units_per_EM > 0 ? m_face->units_per_EM : 2048.0;
    double ascentUnits = m_face->ascender;
    // FreeType's descender is negative below the baseline; negating it gives a positive distance.
    double descentUnits = -double(m_face->descender);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
    }
    // When both extents are missing, 0.9 and 0.2 of the em stand in, giving a cell of 1.1 em.
    if (ascentUnits + descentUnits <= 0) {
        ascentUnits = unitsPerEm * 0.9;
        descentUnits = unitsPerEm * 0.2;
    }
    const double cellUnits = ascentUnits + descentUnits;
    double em = 0.0;
    // Example: height 16 with 2048 units, win ascent 1854 and win descent 434 gives a cell of 2288
    // and em = 16*2048/2288 ≈ 14.32. Ascent is lround(12.96) = 13 and descent is 3. Descent is
    // taken as the remainder so ascent plus descent equals the requested height exactly.
    if (height > 0) {
        em = double(height) * unitsPerEm / cellUnits;
        m_metrics.ascent = int32_t(std::lround(ascentUnits * em / unitsPerEm));
        m_metrics.height = height;
        m_metrics.descent = height - m_metrics.ascent;
    } else {
        // A negative height is the em itself: -12 gives em 12. Ascent and descent are rounded
        // separately, so the cell height may differ by one from the exact value. A height of 0
        // yields em 0, which fails at the sizing step.
        em = -double(height);
        m_metrics.ascent = int32_t(std::lround(ascentUnits * em / unitsPerEm));
        m_metrics.descent = int32_t(std::lround(descentUnits * em / unitsPerEm));
        m_metrics.height = m_metrics.ascent + m_metrics.descent;
    }
    m_metrics.emPixels = int32_t(std::lround(em));
    // The size is in 26.6 fixed point: em 14.32 gives lround(916.5) = 917. At 72 dpi one point is
    // one pixel, so this sets the pixel em.
    const FT_F26Dot6 size = FT_F26Dot6(std::lround(em * 64.0));
    if (size <= 0 || FT_Set_Char_Size(m_face, 0, size, 72, 72) != 0) {
        FT_Done_Face(m_face);
        m_face = nullptr;
        m_metrics = {};
        m_problem = "FreeType cannot size " + file.path;
        return;
    }
    // A fallback in the same file as the main face is skipped. A fallback that fails to open or
    // size is dropped silently, leaving FallbackPath() empty.
    if (fallback && fallback->path != file.path) {
        if (FT_New_Face(m_library->library, fallback->path.c_str(), fallback->index, &m_fallback) == 0 &&
            FT_Set_Char_Size(m_fallback, 0, size, 72, 72) == 0) {
            m_fallbackFile = *fallback;
        } else if (m_fallback != nullptr) {
            FT_Done_Face(m_fallback);
            m_fallback = nullptr;
        }
    }
}

int FontInstance::FaceFor(char32_t codePoint) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_face == nullptr) {
        return 0;
    }
    // Glyph index 0 is FreeType's "not in this face".
    if (FT_Get_Char_Index(m_face, codePoint) != 0) {
        return 1;
    }
    if (m_fallback != nullptr && FT_Get_Char_Index(m_fallback, codePoint) != 0) {
        return 2;
    }
    return 0;
}

const GlyphBitmap& FontInstance::Glyph(char32_t codePoint) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Cached entries include empty ones from control characters and failed loads, so failures are
    // not retried.
    const auto found = m_glyphs.find(codePoint);
    if (found != m_glyphs.end()) {
        return found->second;
    }
    // The entry is inserted before rendering, so it keeps its zero defaults if any later step
    // fails. unordered_map nodes keep returned references valid across rehashing.
    GlyphBitmap& glyph = m_glyphs[codePoint];
    if (codePoint < 0x20) {
        return glyph; // control characters take no room and draw nothing
    }
    // When neither face has the code point, index stays 0 and the main face's glyph 0 (its
    // missing-glyph box) is loaded.
    FT_Face face = m_face;
    FT_UInt index = FT_Get_Char_Index(m_face, codePoint);
    if (index == 0 && m_fallback != nullptr) {
        const FT_UInt fallbackIndex = FT_Get_Char_Index(m_fallback, codePoint);
        if (fallbackIndex != 0) {
            face = m_fallback;
            index = fallbackIndex;
        }
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) {
        return glyph;
    }
    FT_GlyphSlot slot = face->glyph;
    // The advance is in 26.6 units; adding 32 before the shift rounds to the nearest pixel, so 600
    // (9.375 px) becomes 9.
    glyph.advance = int32_t((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return glyph;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit gray bitmaps are copied. Empty ones, such as a space, keep their advance but get
    // no coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) {
        return glyph;
    }
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int32_t(bitmap.width);
    glyph.height = int32_t(bitmap.rows);
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
    for (int32_t row = 0; row < glyph.height; ++row) {
        // The pitch can exceed the width through padding, so rows are copied one by one into
        // tightly packed coverage of `width` bytes each.
        const unsigned char* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        std::copy(source, source + glyph.width, glyph.coverage.begin() + ptrdiff_t(row) * glyph.width);
    }
    return glyph;
}

} // namespace gdi
