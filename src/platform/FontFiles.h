#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <optional>
#include <string>

namespace gdi {

// The family that draws the Chinese faces and every character another face lacks.
constexpr const char* kFallbackFamily = "WenQuanYi Micro Hei";

// A font file as fontconfig names it: its path, the face's index inside it and the face's family.
struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
};

// The family fontconfig is asked for a face name: the Windows faces map to the metric-compatible or the
// Chinese faces we ship ("Arial" to Liberation Sans, "宋体" to WenQuanYi Micro Hei), other names to
// themselves. Names compare without regard to ASCII case.
std::string FamilyFor(const std::string& faceName);

// Fontconfig's configuration and fonts, loaded once per object, and the lookup of font files in them.
class FontFiles {
public:
    FontFiles();
    ~FontFiles();
    FontFiles(const FontFiles&) = delete;
    FontFiles& operator=(const FontFiles&) = delete;

    // Whether the configuration loaded; without it no file is ever found.
    bool Loaded() const { return m_config != nullptr; }

    // The scalable font file fontconfig matches for the family and weight (1..1000, as the platform numbers
    // weights). With `exact` only a font of that family counts (fontconfig otherwise substitutes its default
    // face). Without a file, `problem` says why.
    std::optional<FaceFile> Resolve(const std::string& family, int32_t weight, bool exact,
                                    std::string& problem) const;

private:
    FcConfig* m_config = nullptr;
};

} // namespace gdi
