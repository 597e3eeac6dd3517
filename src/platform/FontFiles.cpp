/*
 * Turns a requested face name into a font file through fontconfig. FamilyFor maps a face name to
 * the family to ask for. FontFiles::Resolve builds a pattern of family, weight and scalability,
 * and lets the configuration and then the defaults fill it in. It takes fontconfig's best match
 * and reads that match's file, face index and first family. The FcConfig loaded by the constructor
 * serves every Resolve call and is destroyed with the object. With `exact` set, a match whose
 * families do not include the requested name (ASCII case ignored) is refused rather than accepted
 * as a substitute.
 */
#include "platform/FontFiles.h"

#include <algorithm>
#include <map>
#include <vector>

namespace gdi {

namespace {

// Every family name of a fontconfig pattern.
std::vector<std::string> FamiliesOf(FcPattern* pattern) {
    // Families come back in the pattern's order. The index rises until FcPatternGetString stops
    // matching, so a pattern without FC_FAMILY gives an empty vector.
    std::vector<std::string> families;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        families.emplace_back(reinterpret_cast<const char*>(value));
    }
    return families;
}

// Only A to Z are folded. Bytes of multibyte UTF-8 names pass unchanged, so non-ASCII keys in the
// alias table match only byte for byte.
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

std::string FamilyFor(const std::string& faceName) {
    static const std::map<std::string, std::string> kAliases = {
        {"arial", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"宋体", kFallbackFamily},
        {"新宋体", kFallbackFamily},
        {"simsun", kFallbackFamily},
        {"微软雅黑", kFallbackFamily},
        {"microsoft yahei", kFallbackFamily},
        {"黑体", kFallbackFamily},
        {"simhei", kFallbackFamily},
    };
    // The lookup key is lowercased, so "Arial" and "ARIAL" both find "arial". An unlisted name is
    // returned with its original case.
    const auto it = kAliases.find(AsciiLower(faceName));
    return it != kAliases.end() ? it->second : faceName;
}

// FcInitLoadConfigAndFonts may return null. The failure is not reported here: Loaded() and Resolve
// check m_config.
FontFiles::FontFiles() : m_config(FcInitLoadConfigAndFonts()) {}

FontFiles::~FontFiles() {
    if (m_config != nullptr) {
        FcConfigDestroy(m_config);
    }
}

std::optional<FaceFile> FontFiles::Resolve(const std::string& family, int32_t weight, bool exact,
                                           std::string& problem) const {
    if (m_config == nullptr) {
        problem = "fontconfig cannot load its configuration";
        return std::nullopt;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        problem = "fontconfig is out of memory";
        return std::nullopt;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The weight is clamped before FcWeightFromOpenType converts it to fontconfig's scale, so 0
    // becomes 1 and 1200 becomes 1000.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Substitution must precede FcFontMatch: configuration rules first, then defaults for the
    // fields still unset.
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(m_config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        problem = "fontconfig finds no font at all";
        return std::nullopt;
    }
    FaceFile file;
    FcChar8* path = nullptr;
    int index = 0;
    // Families, path and index are copied out before the match is destroyed below, because the
    // strings fontconfig hands back point into the match pattern.
    const std::vector<std::string> families = FamiliesOf(match);
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        file.path = reinterpret_cast<const char*>(path);
    }
    // A match without FC_INDEX keeps face index 0.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
        file.index = index;
    }
    FcPatternDestroy(match);
    if (file.path.empty()) {
        problem = "fontconfig finds no font file";
        return std::nullopt;
    }
    // This is the match's own first family, which can differ from the requested name when `exact`
    // is false.
    file.family = families.empty() ? std::string() : families.front();
    // For example, asking exactly for "Arial" when only another family matches finds no "arial"
    // among the families, so the result is nullopt with "fontconfig has no Arial".
    if (exact) {
        const std::string wanted = AsciiLower(family);
        const bool same = std::any_of(families.begin(), families.end(),
                                      [&](const std::string& f) { return AsciiLower(f) == wanted; });
        if (!same) {
            problem = "fontconfig has no " + family;
            return std::nullopt;
        }
    }
    return file;
}

} // namespace gdi
