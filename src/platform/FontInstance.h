#pragma once

#include "platform/Font.h"
#include "platform/FontFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace gdi {

// The FreeType library, shared by every face so it is freed only after the last face.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() = default;
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    ~FreeTypeLibrary() {
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

// A face resolved to a file and opened at one size, with the face that draws what it lacks and the cache
// of its rendered glyphs. Shared by every Font of the same face name, height and weight; lives as long as
// the process (or the last Font holding it). Safe to use from several threads.
class FontInstance {
public:
    FontInstance() = default;
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;
    ~FontInstance();

    bool Available() const { return m_face != nullptr; }
    const FontMetrics& Metrics() const { return m_metrics; }
    const std::string& Problem() const { return m_problem; }
    const FaceFile& File() const { return m_file; }
    const std::string& FallbackPath() const { return m_fallbackFile.path; }

    // Opens the face and sizes it to the GDI height (positive: the cell, negative: the em); records the
    // problem when it cannot. The fallback face is opened at the same size when it is another file.
    void Open(std::shared_ptr<FreeTypeLibrary> library, const FaceFile& file,
              const std::optional<FaceFile>& fallback, int32_t height);

    void SetProblem(const std::string& problem) { m_problem = problem; }

    // Which face draws the code point: 0 none, 1 the face, 2 the fallback.
    int FaceFor(char32_t codePoint);

    // The glyph of the code point, rendered on first use: from the face, else the fallback, else the face's
    // missing-glyph box. Control characters take no room. The reference stays valid for the object's life.
    const GlyphBitmap& Glyph(char32_t codePoint);

private:
    std::shared_ptr<FreeTypeLibrary> m_library;
    FT_Face m_face = nullptr;
    FT_Face m_fallback = nullptr;
    FaceFile m_file;
    FaceFile m_fallbackFile;
    FontMetrics m_metrics;
    std::string m_problem;
    std::mutex m_mutex;
    std::unordered_map<char32_t, GlyphBitmap> m_glyphs; // node-based: references stay valid
};

} // namespace gdi
